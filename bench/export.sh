#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long `velmora-cli export` takes on the 200 MB packet against `velmora-cli check` on the
# same packet (target: at most 2x), and its peak memory on the 20 MB and the 200 MB packet
# (flat: the same, within a few MiB). Each round runs both, the order swapped from one round to
# the next; the export writes into a fresh folder each time (mbox by default, FORMAT=maildir).
#   bench/export.sh            # RUNS=5 rounds; the packets as run.sh makes them
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
DATA=$HERE/data
RUNS=${RUNS:-5}
FORMAT=${FORMAT:-mbox}
CLI=${VELMORA_CLI:-$ROOT/build-bench/src/cli/velmora-cli}
BIG=$DATA/big/bench.999
SMALL=$DATA/small/bench.999
OUT=$(mktemp -d "${TMPDIR:-/tmp}/velmora-export-bench-XXXXXX")
trap 'rm -rf "$OUT"' EXIT

if [[ ! -x $CLI ]]; then
    cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_GUI=OFF \
        -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$ROOT/build-bench" -j2 --target velmora-cli >/dev/null
fi
for packet in "$BIG" "$SMALL"; do
    [[ -f $packet ]] || { echo "no $packet: run bench/run.sh once to make the packets" >&2; exit 1; }
done

# "wall user+system peak-KiB" of one run.
measure() {
    /usr/bin/time -f "%e %U %S %M" -o "$OUT/time" "$@" >/dev/null
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$OUT/time"
}
check() { measure "$CLI" check "$1"; }
export_() { rm -rf "$OUT/mail"; measure "$CLI" export --quiet --json "--$FORMAT" "$OUT/mail" "$1"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$OUT/check" && : >"$OUT/export"
for ((round = 1; round <= RUNS; round++)); do
    if ((round % 2)); then
        check "$BIG" >>"$OUT/check"; export_ "$BIG" >>"$OUT/export"
    else
        export_ "$BIG" >>"$OUT/export"; check "$BIG" >>"$OUT/check"
    fi
    echo "round $round of $RUNS" >&2
done
small=$(export_ "$SMALL")

check_wall=$(cut -d' ' -f1 "$OUT/check" | median)
export_wall=$(cut -d' ' -f1 "$OUT/export" | median)
check_cpu=$(cut -d' ' -f2 "$OUT/check" | median)
export_cpu=$(cut -d' ' -f2 "$OUT/export" | median)
big_peak=$(cut -d' ' -f3 "$OUT/export" | median)
small_peak=$(cut -d' ' -f3 <<<"$small")
echo "check 200 MB:        ${check_wall} s wall, ${check_cpu} s CPU"
echo "export ($FORMAT) 200 MB: ${export_wall} s wall, ${export_cpu} s CPU"
echo "export peak memory:  $((small_peak / 1024)) MiB (20 MB), $((big_peak / 1024)) MiB (200 MB)"
awk -v e="$export_wall" -v c="$check_wall" -v l="$load_before" -v n="$(cut -d' ' -f1-3 /proc/loadavg)" \
    'BEGIN { printf "export / check: %.2fx wall; load %s before, %s after\n", e / c, l, n }'

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Scale: velmora-cli merge and purge on a packet of 1 GiB of texts (the format allows up to
# 2 GiB) against the same on the 200 MB packet of run.sh, rounds alternating, with each run's
# wall time, CPU time and peak resident set. Run by hand on a quiet machine, after run.sh has
# made its packets; the 1 GiB packet is made once (several minutes) into data/huge.
#   VELMORA_CLI=build/src/cli/velmora-cli bench/huge.sh      (RUNS=3 by default)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
DATA=$HERE/data
CLI=${VELMORA_CLI:-$HERE/../build-bench/src/cli/velmora-cli}
RUNS=${RUNS:-3}
KEEP_DAYS=${KEEP_DAYS:-60}
TODAY=2025-06-30
BIG=$DATA/big/bench.999
HUGE=$DATA/huge/bench.999
SRC=$DATA/src/bench.mo1
WORK=$DATA/run-huge

[[ -f $BIG && -f $SRC ]] || { echo "run bench/run.sh first: it makes $BIG and $SRC" >&2; exit 1; }
if [[ ! -f $HUGE ]]; then
    mkdir -p "$(dirname "$HUGE")"
    echo "# writing $HUGE" >&2
    python3 "$HERE/make_packets.py" --out "$HUGE" --dat-mb 1024 --seed 4 --today "$TODAY" >&2
fi

FLOOR=$DATA/floor   # reads the inputs once, writes the result's bytes once, fsyncs (floor.c)
if [[ ! -x $FLOOR || $HERE/floor.c -nt $FLOOR ]]; then cc -O2 -o "$FLOOR" "$HERE/floor.c"; fi

rm -rf "$WORK" && mkdir -p "$WORK/tmp"
export TMPDIR=$WORK/tmp
one() { # label command...: prints label wall cpu peak-KiB
    local label=$1; shift
    sync
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/time.txt" "$@" >/dev/null
    read -r wall user sys peak <"$WORK/time.txt"
    echo "$label $wall $(awk "BEGIN {print $user + $sys}") $peak"
}
for ((i = 1; i <= RUNS; i++)); do
    for size in 200 1024; do
        packet=$BIG; [[ $size == 1024 ]] && packet=$HUGE
        cp "$packet" "$WORK/bench.999" && cp "$SRC" "$WORK/bench.mo1"
        one "merge-$size" "$CLI" merge --quiet "$WORK/bench.999" "$WORK/bench.mo1"
        merged=$(stat -c %s "$WORK/bench.999")
        # A clean cp + fsync of the destination, and the merge's floor, each after a sync.
        one "cp-$size" sh -c "cp '$packet' '$WORK/copy.999' && sync '$WORK/copy.999'"
        rm -f "$WORK/copy.999"
        one "floor-$size" "$FLOOR" "$WORK/floor.999" "$merged" "$packet" "$SRC"
        rm -f "$WORK/floor.999"
        unzip -tqq "$WORK/bench.999" >/dev/null && "$CLI" check "$WORK/bench.999" >/dev/null
        cp "$packet" "$WORK/bench.999"
        one "purge-$size" "$CLI" purge --yes --quiet --today "$TODAY" "$WORK/bench.999" "$KEEP_DAYS"
        unzip -tqq "$WORK/bench.999" >/dev/null && "$CLI" check "$WORK/bench.999" >/dev/null
    done
done >"$WORK/runs.txt"
python3 - "$WORK/runs.txt" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    label, wall, cpu, peak = line.split()
    runs.setdefault(label, []).append((float(wall), float(cpu), int(peak)))
for what in ("merge", "purge"):
    m = {s: [statistics.median(x[i] for x in runs[f"{what}-{s}"]) for i in range(2)] +
         [max(x[2] for x in runs[f"{what}-{s}"]) / 1024] for s in ("200", "1024")}
    ratio = m["1024"][0] / m["200"][0]
    print(f"{what}: 200 MB {m['200'][0]:.2f} s (CPU {m['200'][1]:.2f}), 1 GiB {m['1024'][0]:.2f} s "
          f"(CPU {m['1024'][1]:.2f}); ratio {ratio:.2f} (target <= 5.5: {'ok' if ratio <= 5.5 else 'MISSED'}); "
          f"peak {m['200'][2]:.1f} / {m['1024'][2]:.1f} MiB (target <= 64: {'ok' if m['1024'][2] <= 64 else 'MISSED'})")
for s in ("200", "1024"):
    cp = statistics.median(x[0] for x in runs[f"cp-{s}"])
    floor = statistics.median(x[0] for x in runs[f"floor-{s}"])
    merge = statistics.median(x[0] for x in runs[f"merge-{s}"])
    print(f"{s} MB: clean cp + fsync {cp:.2f} s, merge floor {floor:.2f} s; "
          f"merge {merge / cp:.1f} x cp, {merge / floor:.1f} x floor")
PY

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The merge of a source that half overlaps the destination, against one that does not: both
# 20 MB sources into the same 200 MB destination, in alternating rounds, and the peak memory of
# the overlapping merge into the 20 MB and the 200 MB destination. Needs the packets and the
# binary bench/run.sh makes (run it once first). See bench/README.md.
#
#   bench/overlap.sh            5 alternating rounds (RUNS=7 for more)
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
DATA=$HERE/data
WORK=$DATA/overlap
RUNS=${RUNS:-5}
CLI=${VELMORA_CLI:-${BUILD_DIR:-$ROOT/build-bench}/src/cli/velmora-cli}
BIG=$DATA/big/bench.999
SMALL=$DATA/small/bench.999
SRC=$DATA/src/bench.mo1
TODAY=2025-06-30
log() { echo "# $*" >&2; }
for f in "$BIG" "$SMALL" "$SRC" "$CLI"; do
    [[ -e $f ]] || { echo "missing $f: run bench/run.sh first" >&2; exit 1; }
done

rm -rf "$WORK"
mkdir -p "$WORK"/{half,tmp,run,dest,small}
export TMPDIR=$WORK/tmp
# The newer half of the source (its dates spread evenly over 90 days), merged into the big
# destination: the whole source then overlaps it by half. The small destination, another
# packet of the same id, is a source that overlaps nothing.
cp "$SRC" "$WORK/half/bench.mo1"
"$CLI" purge --yes --today "$TODAY" "$WORK/half/bench.mo1" 45 >/dev/null
prepare_dest() { # destination-archive output (named bench.999: the packet id is the name's)
    cp "$1" "$2"
    "$CLI" merge "$2" "$WORK/half/bench.mo1" >/dev/null
}
prepare_dest "$BIG" "$WORK/dest/bench.999"
cp "$SRC" "$WORK/run/bench.mo1"
cp "$SMALL" "$WORK/run/bench.mo2"
left=$("$CLI" merge --dry-run --json "$WORK/dest/bench.999" "$WORK/run/bench.mo1" |
    python3 -c 'import json,sys; s=json.load(sys.stdin)["sources"][0]; print(s["left_out"], s["added"])')
log "the overlapping source: left out, added = $left"

OVER="'$CLI' merge '$WORK/run/bench.999' '$WORK/run/bench.mo1' >/dev/null"
NONE="'$CLI' merge '$WORK/run/bench.999' '$WORK/run/bench.mo2' >/dev/null"
PREP="cp '$WORK/dest/bench.999' '$WORK/run/bench.999'"
for ((i = 1; i <= RUNS; i++)); do
    log "round $i of $RUNS"
    if (( i % 2 )); then a=("none" "$NONE" "half" "$OVER"); else a=("half" "$OVER" "none" "$NONE"); fi
    hyperfine --runs 1 --style none --export-json "$WORK/round-$i.json" -n "${a[0]}" -n "${a[2]}" \
        --prepare "$PREP" --prepare "$PREP" "${a[1]}" "${a[3]}" >/dev/null
done

peak() {
    /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null || { echo "failed: $*" >&2; return 1; }
    awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt"
}
prepare_dest "$SMALL" "$WORK/small/bench.999"
cp "$WORK/small/bench.999" "$WORK/run/bench.999"
mem_small=$(peak "$CLI" merge "$WORK/run/bench.999" "$WORK/run/bench.mo1")
cp "$WORK/dest/bench.999" "$WORK/run/bench.999"
mem_big=$(peak "$CLI" merge "$WORK/run/bench.999" "$WORK/run/bench.mo1")

python3 - "$WORK" "$RUNS" "$mem_small" "$mem_big" "$(cut -d' ' -f1-3 /proc/loadavg)" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
t = {"none": ([], []), "half": ([], [])}
for i in range(1, runs + 1):
    for r in json.load(open(f"{work}/round-{i}.json"))["results"]:
        t[r["command"]][0].append(r["mean"])
        t[r["command"]][1].append(r["user"] + r["system"])
med = {k: (statistics.median(v[0]), statistics.median(v[1])) for k, v in t.items()}
ratio = med["half"][0] / med["none"][0]
print(f"merge, no overlap    {med['none'][0]:6.2f} s wall  {med['none'][1]:6.2f} s CPU  "
      f"(range {min(t['none'][0]):.2f}-{max(t['none'][0]):.2f} s)")
print(f"merge, half overlap  {med['half'][0]:6.2f} s wall  {med['half'][1]:6.2f} s CPU  "
      f"(range {min(t['half'][0]):.2f}-{max(t['half'][0]):.2f} s)  "
      f"ratio {ratio:.2f} (target <= 2: {'ok' if ratio <= 2 else 'MISSED'})")
small, big = int(sys.argv[3]) / 1024, int(sys.argv[4]) / 1024
print(f"memory, half overlap: 20 MB {small:.1f} MiB, 200 MB {big:.1f} MiB, {big - small:.1f} MiB "
      f"apart (target <= 8: {'ok' if big - small <= 8 else 'MISSED'}); load {sys.argv[5]}")
PY

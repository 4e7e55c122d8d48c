#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The purge of a packet a host wrote against the purge of the same packet right after a merge
# (its texts then no longer lie in the .fti's order), for one binary or two side by side, in
# alternating rounds: wall and CPU time (median), seconds per 100 MB of texts, and the results
# passed through `unzip -t` and `velmora-cli check`. Uses the packets of run.sh (run it once
# first). Run by hand, on a quiet machine.
#   VELMORA_CLI=new/velmora-cli [VELMORA_BASE=old/velmora-cli] [RUNS=5] bench/after_merge.sh
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
DATA=$HERE/data
WORK=$DATA/after-merge
RUNS=${RUNS:-5}
KEEP_DAYS=${KEEP_DAYS:-60}
TODAY=2025-06-30
BIG=$DATA/big/bench.999
SRC=$DATA/src/bench.mo1
CLI=${VELMORA_CLI:-$HERE/../build-bench/src/cli/velmora-cli}
[[ -f $BIG && -f $SRC ]] || { echo "run bench/run.sh once first: it writes the packets" >&2; exit 1; }
binaries=(new "$CLI")
[[ -n ${VELMORA_BASE:-} ]] && binaries+=(base "$VELMORA_BASE")

rm -rf "$WORK"
mkdir -p "$WORK"/{merged,tmp}
export TMPDIR=$WORK/tmp
# The merged packet, made once by the first binary: every binary purges the same bytes.
cp "$BIG" "$SRC" "$WORK/merged/"
"$CLI" merge "$WORK/merged/bench.999" "$WORK/merged/bench.mo1" >/dev/null
texts() { python3 -c "import sys, zipfile
print(next(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()
           if i.filename.lower() == 'bench.dat'))" "$1"; }
host_bytes=$(texts "$BIG")
merged_bytes=$(texts "$WORK/merged/bench.999")

cmds=()
for ((b = 0; b < ${#binaries[@]}; b += 2)); do
    name=${binaries[b]} bin=${binaries[b + 1]}
    for packet in host merged; do
        source=$BIG; [[ $packet == merged ]] && source=$WORK/merged/bench.999
        dir=$WORK/$name-$packet
        mkdir -p "$dir"
        cmds+=("$name-$packet" "cp '$source' '$dir/bench.999' && sync"
               "'$bin' purge --yes --today $TODAY '$dir/bench.999' $KEEP_DAYS >/dev/null")
    done
done
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 1; i <= RUNS; i++)); do
    echo "# round $i of $RUNS" >&2
    order=()
    for ((c = 0; c < ${#cmds[@]}; c += 3)); do order+=("$c"); done
    (( i % 2 )) || order=($(printf '%s\n' "${order[@]}" | tac))
    for c in "${order[@]}"; do
        hyperfine --runs 1 --style none --export-json "$WORK/${cmds[c]}-$i.json" \
            -n "${cmds[c]}" --prepare "${cmds[c + 1]}" "${cmds[c + 2]}" >/dev/null
    done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
for ((c = 0; c < ${#cmds[@]}; c += 3)); do
    result=$WORK/${cmds[c]}/bench.999
    unzip -tqq "$result" >/dev/null || { echo "${cmds[c]}: unzip -t fails" >&2; exit 1; }
    "${binaries[1]}" check "$result" >/dev/null || { echo "${cmds[c]}: check fails" >&2; exit 1; }
done
echo "# every result passes unzip -t and velmora-cli check" >&2

python3 - "$WORK" "$RUNS" "$host_bytes" "$merged_bytes" "${cmds[@]}" <<EOF
import json, statistics, sys
work, runs, host, merged = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
names = sys.argv[5::3]
per = {}
for name in names:
    wall, cpu = [], []
    for i in range(1, runs + 1):
        r = json.load(open(f"{work}/{name}-{i}.json"))["results"][0]
        wall.append(r["mean"]); cpu.append(r["user"] + r["system"])
    w, c = statistics.median(wall), statistics.median(cpu)
    size = merged if name.endswith("merged") else host
    per[name] = w / size * 1e8
    print(f"{name:<14} wall {w:5.2f} s ({min(wall):.2f}-{max(wall):.2f})  CPU {c:5.2f} s  "
          f"{per[name]:.3f} s per 100 MB of texts ({size / 1e6:.0f} MB)")
for b in sorted({n.rsplit('-', 1)[0] for n in names}):
    print(f"{b}: purge after a merge / purge of the host's packet, per MB: "
          f"{per[b + '-merged'] / per[b + '-host']:.2f}")
print(f"medians of {runs} rounds; load $load_before -> $load_after on $(nproc) cores")
EOF

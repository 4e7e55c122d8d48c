#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Archive sizes against zip -6 over packets from 20 KB to 200 MB of texts: each packet is
# merged with a source of a tenth of its size and purged, and each result is set beside the
# same files packed by `zip -q -j -6`. Also lists every member that came out bigger than its
# file (a member deflate did not shrink must be stored), and every member more than 2 % bigger
# than zip's. STYLES picks the kinds of text (make_packets.py --style; all of them by
# default). Then merges of three and four packets of 140 to 750 KB of texts in all (JOINED),
# where the joins of the packets' streams show most. Sizes only: no timing.
#   VELMORA_CLI=build/src/cli/velmora-cli [STYLES="prose short"] [JOINED="0.14 0.75"] bench/sizes.sh [MB ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
CLI=${VELMORA_CLI:-$here/../build/src/cli/velmora-cli}
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(0.02 0.06 0.2 2 20 200)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

larger_than_stored() { # archive: members whose compressed size exceeds their size
    python3 - "$1" <<'PY'
import sys, zipfile
bad = [f"{i.filename} {i.compress_size}>{i.file_size}"
       for i in zipfile.ZipFile(sys.argv[1]).infolist() if i.compress_size > i.file_size]
print(" ".join(bad) if bad else "none")
PY
}

worse_members() { # ours reference: members more than 2 % bigger than zip's
    python3 - "$1" "$2" <<'PY'
import sys, zipfile
ref = {i.filename.lower(): i.compress_size for i in zipfile.ZipFile(sys.argv[2]).infolist()}
bad = [f"{i.filename} {i.compress_size / ref[i.filename.lower()]:.3f}"
       for i in zipfile.ZipFile(sys.argv[1]).infolist()
       if i.compress_size > 1.02 * ref.get(i.filename.lower(), i.compress_size)]
print(" ".join(bad) if bad else "-")
PY
}

ratio() { # ours reference
    python3 -c "import os, sys; print(f'{os.path.getsize(sys.argv[1]) / os.path.getsize(sys.argv[2]):.4f}')" "$1" "$2"
}

read -r -a styles <<<"${STYLES:-prose short ansi seenby uue narrow mixed}"
printf '%-7s %-8s %-6s %12s %12s %7s  %-18s %s\n' "style" "texts" "run" "velmora" "zip -6" \
    "ratio" "bigger than stored" "members > 1.02 x zip's"
for style in "${styles[@]}"; do
for mb in "${sizes[@]}"; do
    d=$work/$style-$mb
    mkdir -p "$d/run"
    src_mb=$(python3 -c "print(max(0.002, $mb / 10))")
    # A small packet carries few areas, as a small system's do.
    areas=$(python3 -c "print(10 if $mb < 1 else 50 if $mb < 10 else 200)")
    python3 "$here/make_packets.py" --out "$d/bench.999" --dat-mb "$mb" --areas "$areas" \
        --style "$style" --seed 1 >/dev/null
    python3 "$here/make_packets.py" --out "$d/bench.mo1" --id bench --dat-mb "$src_mb" \
        --areas "$areas" --style "$style" --seed 3 >/dev/null
    for run in merge purge; do
        cp "$d/bench.999" "$d/run/bench.999"
        if [[ $run == merge ]]; then
            cp "$d/bench.mo1" "$d/run/bench.mo1"
            "$CLI" merge --quiet "$d/run/bench.999" "$d/run/bench.mo1" >/dev/null
        else
            "$CLI" purge --yes --quiet --today 2025-06-30 "$d/run/bench.999" 60 >/dev/null
        fi
        rm -rf "$d/x" "$d/ref.zip" && mkdir "$d/x"
        unzip -qq -d "$d/x" "$d/run/bench.999"
        (cd "$d/x" && zip -q -j -6 "$d/ref.zip" ./*)
        printf '%-7s %-8s %-6s %12d %12d %7s  %-18s %s\n' "$style" "$mb MB" "$run" \
            "$(stat -c %s "$d/run/bench.999")" "$(stat -c %s "$d/ref.zip")" \
            "$(ratio "$d/run/bench.999" "$d/ref.zip")" "$(larger_than_stored "$d/run/bench.999")" \
            "$(worse_members "$d/run/bench.999" "$d/ref.zip")"
    done
    rm -rf "$d"
done
done

# Merges of three and four packets: the destination and two or three sources, each a share of
# the merged packet's texts (JOINED sizes in MB, 140 to 750 KB by default), merged one after
# the other into the destination, set beside zip -6 of the merged files. Each source joined to
# the destination's stream costs what a fresh start of the dictionary costs, so these are where
# joins show most.
read -r -a joined <<<"${JOINED:-0.14 0.3 0.5 0.75}"
for style in "${styles[@]}"; do
for mb in "${joined[@]}"; do
for packets in 3 4; do
    d=$work/$style-$mb-$packets
    mkdir -p "$d/run"
    share=$(python3 -c "print($mb / $packets)")
    python3 "$here/make_packets.py" --out "$d/run/bench.999" --dat-mb "$share" --areas 10 \
        --style "$style" --seed 1 >/dev/null
    sources=()
    for ((s = 1; s < packets; s++)); do
        python3 "$here/make_packets.py" --out "$d/run/bench.mo$s" --id bench --dat-mb "$share" \
            --areas 10 --style "$style" --seed $((s + 2)) >/dev/null
        sources+=("$d/run/bench.mo$s")
    done
    "$CLI" merge --quiet "$d/run/bench.999" "${sources[@]}" >/dev/null
    rm -rf "$d/x" "$d/ref.zip" && mkdir "$d/x"
    unzip -qq -d "$d/x" "$d/run/bench.999"
    (cd "$d/x" && zip -q -j -6 "$d/ref.zip" ./*)
    unzip -tqq "$d/run/bench.999" >/dev/null || echo "$style $mb MB $packets: unzip -t fails" >&2
    "$CLI" check "$d/run/bench.999" >/dev/null || echo "$style $mb MB $packets: check fails" >&2
    printf '%-7s %-8s %-6s %12d %12d %7s  %-18s %s\n' "$style" "$mb MB" "${packets}-way" \
        "$(stat -c %s "$d/run/bench.999")" "$(stat -c %s "$d/ref.zip")" \
        "$(ratio "$d/run/bench.999" "$d/ref.zip")" "$(larger_than_stored "$d/run/bench.999")" \
        "$(worse_members "$d/run/bench.999" "$d/ref.zip")"
    rm -rf "$d"
done
done
done

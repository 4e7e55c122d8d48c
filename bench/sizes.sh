#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Archive sizes against zip -6 over packets from 20 KB to 200 MB of texts: each packet is
# merged with a source of a tenth of its size and purged, and each result is set beside the
# same files packed by `zip -q -j -6`. Also lists every member that came out bigger than its
# file (a member deflate did not shrink must be stored). Sizes only: no timing.
#   VELMORA_CLI=build/src/cli/velmora-cli bench/sizes.sh [MB ...]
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

ratio() { # ours reference
    python3 -c "import os, sys; print(f'{os.path.getsize(sys.argv[1]) / os.path.getsize(sys.argv[2]):.4f}')" "$1" "$2"
}

printf '%-8s %-6s %12s %12s %7s  %s\n' "texts" "run" "velmora" "zip -6" "ratio" "bigger than stored"
for mb in "${sizes[@]}"; do
    d=$work/$mb
    mkdir -p "$d/run"
    src_mb=$(python3 -c "print(max(0.002, $mb / 10))")
    # A small packet carries few areas, as a small system's do.
    areas=$(python3 -c "print(10 if $mb < 1 else 50 if $mb < 10 else 200)")
    python3 "$here/make_packets.py" --out "$d/bench.999" --dat-mb "$mb" --areas "$areas" \
        --seed 1 >/dev/null
    python3 "$here/make_packets.py" --out "$d/bench.mo1" --id bench --dat-mb "$src_mb" \
        --areas "$areas" --seed 3 >/dev/null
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
        printf '%-8s %-6s %12d %12d %7s  %s\n' "$mb MB" "$run" "$(stat -c %s "$d/run/bench.999")" \
            "$(stat -c %s "$d/ref.zip")" "$(ratio "$d/run/bench.999" "$d/ref.zip")" \
            "$(larger_than_stored "$d/run/bench.999")"
    done
    rm -rf "$d"
done

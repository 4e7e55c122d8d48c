#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How the work grows with the number of members: a small packet carrying N tiny extra files,
# as the destination and as the source, through velmora-cli check and merge. One run each,
# wall time and peak memory. Run by hand; see bench/README.md.
#
#   bench/many_members.sh                    N = 2500 5000 10000 20000
#   COUNTS="20000" bench/many_members.sh
#
# Environment: COUNTS, VELMORA_CLI (the binary to measure; default build/src/cli/velmora-cli),
# TMPDIR (where velmora-cli makes its scratch folder: a tmpfs takes the disk out of it).
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
CLI=${VELMORA_CLI:-$ROOT/build/src/cli/velmora-cli}
COUNTS=${COUNTS:-"2500 5000 10000 20000"}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

[[ -x $CLI ]] || { echo "no velmora-cli at $CLI" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

# Two small packets of the one packet id, written once.
python3 "$HERE/make_packets.py" --out "$WORK/base/bench.999" --dat-mb 0.2 --seed 1 >/dev/null
python3 "$HERE/make_packets.py" --out "$WORK/base/bench.mo1" --dat-mb 0.2 --seed 3 >/dev/null

# A copy of the archive with n extra members of a few bytes each.
with_members() {
    python3 - "$1" "$2" "$3" <<'PY'
import shutil, sys, zipfile
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
shutil.copyfile(src, dst)
with zipfile.ZipFile(dst, "a", zipfile.ZIP_DEFLATED) as z:
    for i in range(n):
        z.writestr("extra%05d.txt" % i, "member %d\r\n" % i)
PY
}

# One run: prints wall seconds, CPU seconds (user + system), peak MiB and the exit status.
measure() {
    local status=0
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" >/dev/null 2>&1 || status=$?
    # time puts "Command exited with non-zero status N" first when the command fails
    read -r seconds user system kib < <(tail -n 1 "$WORK/time")
    awk -v s="$seconds" -v c="$(awk -v u="$user" -v y="$system" 'BEGIN { print u + y }')" \
        -v k="$kib" -v e="$status" \
        'BEGIN { printf "%7.2f s %6.2f s %5.1f MiB %d", s, c, k / 1024, e }'
}

echo "scratch folder: ${TMPDIR:-/tmp}"
printf "%8s | %-32s | %-32s\n" members "check DEST: wall, CPU, peak, exit" \
    "merge SRC into DEST: the same"
for n in $COUNTS; do
    mkdir -p "$WORK/$n"
    with_members "$WORK/base/bench.999" "$WORK/$n/bench.999" "$n"
    with_members "$WORK/base/bench.mo1" "$WORK/$n/bench.mo1" "$n"
    check=$(measure "$CLI" check "$WORK/$n/bench.999")
    merge=$(measure "$CLI" merge "$WORK/$n/bench.999" "$WORK/$n/bench.mo1")
    printf "%8s | %-32s | %-32s\n" "$n" "$check" "$merge"
    # The merged archive must hold every member of both, and pass unzip -t and check.
    unzip -tqq "$WORK/$n/bench.999" >/dev/null || echo "    $n: unzip -t fails on the merge" >&2
    "$CLI" check "$WORK/$n/bench.999" >/dev/null || echo "    $n: velmora-cli check fails" >&2
    if [[ $n == 20000 ]]; then
        peak=$(awk '{print $5}' <<<"$merge")
        printf "%8s   merge peak %s MiB (target <= 45 MiB: %s)\n" "" "$peak" \
            "$(awk -v p="$peak" 'BEGIN { print (p <= 45 ? "ok" : "MISSED") }')"
    fi
done

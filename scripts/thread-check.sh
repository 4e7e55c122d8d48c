#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ThreadSanitizer on what starts threads: builds velmora-cli and the tests with
# -fsanitize=thread (no window: Qt's own libraries are not built for it), runs the codec's, the
# archive's, the export's, the drivers' and the robustness tests (the fault walk among them),
# then a real merge, purge and export of generated packets big enough for every thread the
# program starts (the walk ahead, the piece deflaters, the write behind, the texts check, the
# export's areas). Any race fails it.
#   scripts/thread-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-tsan}"
scripts/setup.sh "$build" -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=thread -DVELMORA_BUILD_GUI=OFF
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp ${TSAN_OPTIONS:-}"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
(cd "$build" && ctest --output-on-failure -j"$jobs" -L '^(deflate|zip|export|app|robustness)$')

# A merge into a packet another program wrote, a second one into the packet as it came out,
# and a purge of that: texts of about 24 MB, so past every size from which a thread helps.
cli="$build/src/cli/velmora-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
today=2025-06-30
mkdir -p "$work/dest" "$work/src" "$work/src2"
python3 bench/make_packets.py --out "$work/dest/kestrove.999" --dat-mb 16 --seed 1 --today "$today"
python3 bench/make_packets.py --out "$work/src/kestrove.mo1" --dat-mb 4 --seed 2 --today "$today"
python3 bench/make_packets.py --out "$work/src2/kestrove.mo2" --dat-mb 4 --seed 3 --today "$today"
export TMPDIR="$work"
"$cli" merge "$work/dest/kestrove.999" "$work/src/kestrove.mo1" >/dev/null
"$cli" merge "$work/dest/kestrove.999" "$work/src2/kestrove.mo2" >/dev/null
"$cli" purge --yes --today "$today" "$work/dest/kestrove.999" 60 >/dev/null
"$cli" check "$work/dest/kestrove.999" >/dev/null
"$cli" export --quiet --mbox "$work/mbox" "$work/dest/kestrove.999" >/dev/null
"$cli" export --quiet --maildir "$work/maildir" "$work/dest/kestrove.999" >/dev/null
unzip -tqq "$work/dest/kestrove.999" >/dev/null
echo "thread check: no race found"

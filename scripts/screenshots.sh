#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures of the window, in English and Italian, from the real program in
# a virtual X server, on a sample work directory. They are drawn at twice the window's size
# (786 x 674), as wide as software centres want the screenshot the metainfo names.
#   scripts/screenshots.sh [PATH_TO_VELMORA]
set -euo pipefail
cd "$(dirname "$0")/.."
here="$PWD"
program="$(realpath "${1:-build/src/gui/velmora}")"
work=/home/renee/bluewave
made_work=no
if [ ! -d "$work" ]; then mkdir -p "$work"; made_work=yes; fi
folder="$(mktemp -d)"
cleanup() {
  rm -rf "$folder"
  if [ "$made_work" = yes ]; then rm -rf /home/renee; fi
}
trap cleanup EXIT
for name in kestrove.999 kestrove.mo1 kestrove.tu1; do
  [ -e "$work/$name" ] || : > "$work/$name"
done
for language in Inglese:en Italiano:it; do
  printf '[Velmora]\nLingua=%s\nPercorso=%s\nDestinazione=kestrove.999\n' "${language%%:*}" "$work" \
    > "$folder/Velmora.ini"
  cp "$program" "$folder/velmora"
  (cd "$folder" && env -u QT_QPA_PLATFORM QT_SCALE_FACTOR=2 VELMORA_SMOKE_EXIT_MS=1500 \
    VELMORA_SMOKE_SHOT="$here/docs/velmora-${language##*:}.png" \
    xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1280x1024x24" ./velmora > /dev/null)
  echo "docs/velmora-${language##*:}.png"
done

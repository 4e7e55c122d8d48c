#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when po/velmora.pot is not what scripts/extract-texts.sh makes of the sources now: a
# text added, changed or dropped without the template extracted anew ("make pot" in a build).
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
scripts/extract-texts.sh "$fresh"
if ! diff -u <(grep -v '^"POT-Creation-Date:' po/velmora.pot) \
             <(grep -v '^"POT-Creation-Date:' "$fresh"); then
  echo "po/velmora.pot is out of date: run 'cmake --build BUILD --target pot', then msgmerge" \
       "each po/CODE.po (po/README.md)"
  exit 1
fi
echo "po/velmora.pot holds every marked text of src/"

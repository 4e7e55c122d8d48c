#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a catalogue lacks a text: every language of LINGUAS must have its CODE.po, which
# msgfmt --check accepts, and which gives every text of the template a translation that is
# neither empty nor fuzzy (msgcmp counts both as missing).
#   scripts/check-catalogues.sh [PO_FOLDER]      (default: po)
set -euo pipefail
po="${1:-$(dirname "$0")/../po}"
status=0
codes=$(grep -v '^#' "$po/LINGUAS" | tr -s ' \t' '\n' | grep . || true)
[ -n "$codes" ] || { echo "$po/LINGUAS lists no language"; exit 1; }
for code in $codes; do
  file="$po/$code.po"
  if [ ! -f "$file" ]; then
    echo "$file: missing, though LINGUAS lists $code"; status=1; continue
  fi
  msgfmt --check --output-file=/dev/null "$file" || { echo "$file: refused by msgfmt --check"; status=1; }
  if ! msgcmp "$file" "$po/velmora.pot"; then
    echo "$file: texts of velmora.pot without a translation (empty or fuzzy ones count as none)"
    status=1
  fi
done
[ "$status" = 0 ] && echo "every catalogue of LINGUAS translates all $(grep -c '^msgid ' "$po/velmora.pot") texts of the template"
exit "$status"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Collects every text marked N_("...") or NC_("context", "...") in src/ into a gettext template:
#   scripts/extract-texts.sh [OUT]      (default: po/velmora.pot)
# The template's references name the file without its line, so that moving code about does not
# change it; the files are read in one fixed order.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-po/velmora.pot}"
version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
bugs=$(sed -n 's/^set(VELMORA_BUG_REPORT_ADDRESS \([^ )]*\)).*/\1/p' cmake/Release.cmake)
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  xgettext --files-from=- --output="$out" --language=C++ --from-code=UTF-8 \
    --keyword=N_ --keyword=NC_:1c,2 --add-comments=TRANSLATORS: --add-location=file \
    --package-name=Velmora --package-version="$version" --msgid-bugs-address="$bugs" \
    --copyright-holder="Velmora developers"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogue check catches what it should: copies of po/ with one text untranslated, one
# fuzzy, a text of the template missing from the .po, a language of LINGUAS without its file,
# and a .po that msgfmt refuses, each must fail it; the copy as it is must pass.
set -uo pipefail
root="$1"
check="$root/scripts/check-catalogues.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
fresh() { rm -rf "$work/po"; cp -r "$root/po" "$work/po"; }
expect() {  # expect pass|fail what
  local got=pass
  bash "$check" "$work/po" >"$work/out" 2>&1 || got=fail
  [ "$1" = fail ] && sed -n 1p "$work/out" | sed "s/^/    /"
  if [ "$got" != "$1" ]; then echo "FAIL: $2: the check said $got"; cat "$work/out"; fail=1
  else echo "ok: $2 ($got)"; fi
}
fresh; expect pass "po/ as it is"
fresh; python3 - "$work/po/it.po" <<'PY'
import sys, re
p = sys.argv[1]; s = open(p).read()
s = s.replace('msgstr "Esci"', 'msgstr ""', 1)
open(p, 'w').write(s)
PY
expect fail "a text left untranslated"
fresh; python3 - "$work/po/it.po" <<'PY'
import sys
p = sys.argv[1]; s = open(p).read()
s = s.replace('msgid "Exit"\n', '#, fuzzy\nmsgid "Exit"\n', 1)
open(p, 'w').write(s)
PY
expect fail "a fuzzy translation"
fresh; printf '\nmsgid "A text just added"\nmsgstr ""\n' >>"$work/po/velmora.pot"
expect fail "a text of the template the catalogue lacks"
fresh; echo "de" >>"$work/po/LINGUAS"
expect fail "a language of LINGUAS without its .po"
fresh; printf '\nmsgid "Packet %%d"\nmsgstr "Pacchetto %%s"\n' >>"$work/po/it.po"
printf '\n#, c-format\nmsgid "Packet %%d"\nmsgstr ""\n' >>"$work/po/velmora.pot"
python3 - "$work/po/it.po" <<'PY'
import sys
p = sys.argv[1]; s = open(p).read()
s = s.replace('\nmsgid "Packet %d"', '\n#, c-format\nmsgid "Packet %d"')
open(p, 'w').write(s)
PY
expect fail "a translation msgfmt --check refuses"
exit "$fail"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora --help and --version answer with no window system at all, in the locale's language,
# and say where the settings and the work areas are (beside a copy in its build tree).
#   window-help.sh VELMORA_BINARY
set -uo pipefail
velmora=$(realpath "$1")
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# No display, no Qt platform: Qt would abort if it were started.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANGUAGE= LC_ALL= LC_MESSAGES= "$@"; }

out=$(run LANG=C.UTF-8 "$velmora" --help 2>&1)
status=$?
((status == 0)) || fail "--help exits $status: $out"
[[ $out == "usage: velmora [--help | --version]"* ]] || fail "--help says: $out"
[[ $out == *"Settings: $(dirname "$velmora")/Velmora.ini"* ]] || fail "no settings place: $out"
[[ $out == *"Work areas: $(dirname "$velmora")"* ]] || fail "no work areas: $out"

out=$(run LANG=it_IT.UTF-8 "$velmora" -h 2>&1)
[[ $out == "uso: velmora [--help | --version]"* ]] || fail "LANG=it_IT.UTF-8 --help says: $out"

out=$(run LANG=C.UTF-8 "$velmora" --version 2>&1)
[[ $out == "velmora (Velmora) "* ]] || fail "--version says: $out"
[[ $out == *$'\nCopyright (C) '[0-9][0-9][0-9][0-9]$' Velmora developers\nLicense GPLv3+'* ]] ||
    fail "--version has no copyright and licence: $out"
out=$(run LANG=C.UTF-8 "$velmora" --help 2>&1)
[[ $out == *$'\nReport bugs to: '* ]] || fail "--help has no bug-report line: $out"

# A command line the window does not take is a usage error, told without a window system:
# Qt would abort (status 134) if it were started. Qt's own options still pass to Qt.
for args in "--bogus" "-x" "packet.999" "-- packet.999" "-platform offscreen --bogus"; do
    # shellcheck disable=SC2086
    err=$(run LANG=C.UTF-8 "$velmora" $args 2>&1 >/dev/null)
    status=$?
    ((status == 2)) || fail "velmora $args exits $status: $err"
    [[ $err == *"usage: velmora [--help | --version]"* ]] || fail "velmora $args says: $err"
done
err=$(run LANG=it_IT.UTF-8 "$velmora" --bogus 2>&1 >/dev/null)
[[ $err == "velmora: opzione sconosciuta --bogus"$'\n'"uso: velmora"* ]] ||
    fail "LANG=it_IT.UTF-8 velmora --bogus says: $err"

# LANGUAGE chooses first, under the C locale too.
err=$(run LANGUAGE=it LANG=C.UTF-8 "$velmora" --bogus 2>&1 >/dev/null)
[[ $err == "velmora: opzione sconosciuta --bogus"$'\n'"uso: velmora"* ]] ||
    fail "LANGUAGE=it velmora --bogus says: $err"
out=$(run LANGUAGE=fr:it LANG=en_US.UTF-8 "$velmora" --help 2>&1)
[[ $out == "uso: velmora [--help | --version]"* && $out == *"Segnalare i bug a: "* ]] ||
    fail "LANGUAGE=fr:it --help says: $out"

err=$(run LANG=C.UTF-8 "$velmora" --help 2>&1 >/dev/full)
status=$?
((status == 1)) || fail "--help to /dev/full exits $status"
[[ $err == *"cannot write to standard output"* ]] || fail "--help to /dev/full says: $err"

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "window help: ok"

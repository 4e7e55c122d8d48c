#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layer check itself: on a copy of the source tree it passes as the tree stands, and
# each include planted against the layers makes it fail, naming the file and the line.
#   check-layers-test.sh PROJECT_SOURCE_DIR
set -euo pipefail
root=$(realpath "$1")
check="$root/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A real copy, whatever links lead to the tree: the cases below edit it.
fresh_copy() {
    rm -rf "$work/src"
    mkdir "$work/src"
    cp -R "$root/src/." "$work/src/"
}

# expect_offence FILE LINE_TO_ADD REASON: the line added at the end of src/FILE (after a line
# break, in case the file lacks its last one) is reported at that line, with the reason.
expect_offence() {
    local file=$1 add=$2 reason=$3 out
    fresh_copy
    printf '\n%s\n' "$add" >>"$work/src/$file"
    local want
    want="src/$file:$(wc -l <"$work/src/$file"): $reason"
    if out=$(bash "$check" "$work/src" 2>&1); then
        echo "FAIL: $file with '$add' passes"
        failures=$((failures + 1))
    elif [[ $out != *"$want"* ]]; then
        echo "FAIL: $file with '$add': wanted '$want', got:"
        echo "$out"
        failures=$((failures + 1))
    fi
}

fresh_copy
if ! out=$(bash "$check" "$work/src" 2>&1); then
    echo "FAIL: the unchanged tree does not pass:"
    echo "$out"
    failures=$((failures + 1))
fi

expect_offence packet/Status.h '#include "staging/Wildcard.h"' \
    "packet includes staging/Wildcard.h from staging, a layer above it"
expect_offence packet/Status.h '#include <app/Texts.h>' \
    "packet includes app/Texts.h from app, a layer above it"
expect_offence staging/Wildcard.cpp '  #  include "app/Texts.h"  // spaced' \
    "staging includes app/Texts.h from app, a layer above it"
expect_offence merge/MergePass.cpp '#include "purge/KeepDays.h"' \
    "merge includes purge/KeepDays.h from its sibling purge"
expect_offence purge/KeepDays.h '#include "merge/MergePass.h"' \
    "purge includes merge/MergePass.h from its sibling merge"
expect_offence app/Settings.cpp '#include "cli/CliSession.h"' \
    "app includes cli/CliSession.h from cli, a layer above it"
expect_offence cli/main.cpp '#include "gui/Gauge.h"' \
    "cli includes gui/Gauge.h from its sibling gui"
expect_offence gui/Gauge.h '#include "cli/CliSession.h"' \
    "gui includes cli/CliSession.h from its sibling cli"
expect_offence app/Texts.cpp '#include <QString>' "Qt outside the window (QString)"
expect_offence packet/Status.h '#include <QtCore/QString>' "Qt outside the window (QtCore)"
expect_offence staging/Wildcard.h '#include "utility/Strings.h"' \
    "includes utility/Strings.h from utility, a folder with no layer"

# A folder the table does not know.
fresh_copy
mkdir "$work/src/extra"
touch "$work/src/extra/Thing.h"
if out=$(bash "$check" "$work/src" 2>&1) || [[ $out != *"src/extra/Thing.h:1: folder extra has no layer"* ]]; then
    echo "FAIL: a folder without a layer: $out"
    failures=$((failures + 1))
fi

# An allowed crossing passes while its include is there, and fails once the include is gone,
# so that the entry must leave the list too. Tried on a copy of the check with one entry.
allowing="$work/check-allowing.sh"
sed 's|^declare -A allowed=()|declare -A allowed=(["packet/Status.h staging/Wildcard.h"]=1)|' \
    "$check" >"$allowing"
fresh_copy
printf '\n#include "staging/Wildcard.h"\n' >>"$work/src/packet/Status.h"
if ! out=$(bash "$allowing" "$work/src" 2>&1); then
    echo "FAIL: an allowed crossing is reported: $out"
    failures=$((failures + 1))
fi
fresh_copy
if out=$(bash "$allowing" "$work/src" 2>&1) ||
    [[ $out != *"src/packet/Status.h:1: no longer includes staging/Wildcard.h"* ]]; then
    echo "FAIL: an allowed crossing whose include is gone is not reported: $out"
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "layer check: all cases pass"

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
    if out=$(bash "$check" "$work/src" "$root/cmake/Layers.cmake" 2>&1); then
        echo "FAIL: $file with '$add' passes"
        failures=$((failures + 1))
    elif [[ $out != *"$want"* ]]; then
        echo "FAIL: $file with '$add': wanted '$want', got:"
        echo "$out"
        failures=$((failures + 1))
    fi
}

fresh_copy
if ! out=$(bash "$check" "$work/src" "$root/cmake/Layers.cmake" 2>&1); then
    echo "FAIL: the unchanged tree does not pass:"
    echo "$out"
    failures=$((failures + 1))
fi
# It shows the layers it holds the tree to: the steps, then each layer's arrows.
for want in "layers: version, base -> packet -> deflate -> zip -> staging -> merge, purge, export -> app -> gui, cli" \
    "  zip -> deflate" "  app -> merge, purge, export"; do
    if [[ $out != *"$want"* ]]; then
        echo "FAIL: the check does not print '$want'; it printed:"
        echo "$out"
        failures=$((failures + 1))
    fi
done

# Upward and sideways.
expect_offence base/Status.h '#include "packet/RecordIo.h"' \
    "base includes packet/RecordIo.h from packet, a layer above it"
expect_offence packet/RecordIo.h '#include <zip/ArchiveEntries.h>' \
    "packet includes zip/ArchiveEntries.h from zip, a layer above it"
expect_offence packet/RecordIo.h '#include "deflate/DeflateJoint.h"' \
    "packet includes deflate/DeflateJoint.h from deflate, a layer above it"
expect_offence deflate/DeflateJoint.h '#include "zip/ArchiveReader.h"' \
    "deflate includes zip/ArchiveReader.h from zip, a layer above it"
expect_offence zip/ArchiveEntries.h '  #  include "staging/WorkAreas.h"  // spaced' \
    "zip includes staging/WorkAreas.h from staging, a layer above it"
expect_offence staging/WorkAreas.cpp '#include "app/Texts.h"' \
    "staging includes app/Texts.h from app, a layer above it"
expect_offence merge/MergePass.cpp '#include "purge/KeepDays.h"' \
    "merge includes purge/KeepDays.h from its sibling purge"
expect_offence purge/KeepDays.h '#include "merge/MergePass.h"' \
    "purge includes merge/MergePass.h from its sibling merge"
expect_offence app/Settings.cpp '#include "cli/CliSession.h"' \
    "app includes cli/CliSession.h from cli, a layer above it"
expect_offence cli/main.cpp '#include "gui/Gauge.h"' \
    "cli includes gui/Gauge.h from its sibling gui"
expect_offence gui/Gauge.h '#include "cli/CommandLine.h"' \
    "gui includes cli/CommandLine.h from its sibling cli"
# The front ends reach the core through app/ and base/ only.
expect_offence cli/InfoReport.cpp '#include "packet/PacketInfo.h"' \
    "cli includes packet/PacketInfo.h from packet; it may include only app/ base/ version/"
expect_offence cli/CommandLine.h '#include <staging/RunLock.h>' \
    "cli includes staging/RunLock.h from staging; it may include only app/ base/ version/"
expect_offence gui/Gauge.h '#include "zip/ArchiveEntries.h"' \
    "gui includes zip/ArchiveEntries.h from zip; it may include only app/ base/ version/"
# libzip in zip/ alone, zlib and libdeflate in deflate/ alone; Qt in gui/ alone.
expect_offence staging/WorkAreas.cpp '#include <zip.h>' "staging includes <zip.h>, which belongs to zip/ alone"
expect_offence deflate/DeflateJoint.cpp '#include <zip.h>' "deflate includes <zip.h>, which belongs to zip/ alone"
expect_offence zip/ArchiveReader.cpp '#include <zlib.h>' "zip includes <zlib.h>, which belongs to deflate/ alone"
expect_offence cli/InfoReport.h '#include <zlib.h>' "cli includes <zlib.h>, which belongs to deflate/ alone"
expect_offence base/InputFile.cpp '#include <libdeflate.h>' \
    "base includes <libdeflate.h>, which belongs to deflate/ alone"
expect_offence app/Texts.cpp '#include <QString>' "app includes <QString>, which belongs to gui/ alone"
expect_offence base/Status.h '#include <QtCore/QString>' \
    "base includes <QtCore/QString>, which belongs to gui/ alone"
expect_offence zip/ArchiveEntries.h '#include "utility/Strings.h"' \
    "includes utility/Strings.h from utility, a folder with no layer"

# A folder the layer list does not know; once listed, it is held to its place in the list.
fresh_copy
mkdir "$work/src/extra"
touch "$work/src/extra/Thing.h"
if out=$(bash "$check" "$work/src" "$root/cmake/Layers.cmake" 2>&1) ||
    [[ $out != *"src/extra/Thing.h:1: folder extra has no layer"* ]]; then
    echo "FAIL: a folder without a layer: $out"
    failures=$((failures + 1))
fi
layers="$work/Layers.cmake"
{ cat "$root/cmake/Layers.cmake"; echo 'velmora_layer(extra LINKS base)'; } >"$layers"
printf '#include "base/Status.h"\n' >"$work/src/extra/Thing.h"
if ! out=$(bash "$check" "$work/src" "$layers" 2>&1); then
    echo "FAIL: a listed layer including from below is reported: $out"
    failures=$((failures + 1))
fi
printf '#include "packet/RecordIo.h"\n' >>"$work/src/extra/Thing.h"
if out=$(bash "$check" "$work/src" "$layers" 2>&1) ||
    [[ $out != *"src/extra/Thing.h:2: extra includes packet/RecordIo.h from its sibling packet"* ]]; then
    echo "FAIL: a listed layer's sibling include: $out"
    failures=$((failures + 1))
fi

# An allowed crossing passes while its include is there, and fails once the include is gone,
# so that the entry must leave the list too. Tried on a copy of the check with one entry.
allowing="$work/check-allowing.sh"
sed 's|^declare -A allowed=(|&["base/Status.h packet/RecordIo.h"]=1 |' "$check" >"$allowing"
fresh_copy
printf '\n#include "packet/RecordIo.h"\n' >>"$work/src/base/Status.h"
if ! out=$(bash "$allowing" "$work/src" "$root/cmake/Layers.cmake" 2>&1); then
    echo "FAIL: an allowed crossing is reported: $out"
    failures=$((failures + 1))
fi
fresh_copy
if out=$(bash "$allowing" "$work/src" "$root/cmake/Layers.cmake" 2>&1) ||
    [[ $out != *"src/base/Status.h:1: no longer includes packet/RecordIo.h"* ]]; then
    echo "FAIL: an allowed crossing whose include is gone is not reported: $out"
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "layer check: all cases pass"

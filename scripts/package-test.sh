#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as Debian does (dpkg-buildpackage, debian/), twice from copies of
# the tree in two folders, and checks that both builds give the same bytes; runs lintian and
# appstreamcli on it; then tries it as a user would: installs it with apt-get, runs the
# installed programs, validates the desktop entry, finds the manual pages, the icons and the
# bash completion, removes the package and checks that nothing of it is left behind. Needs
# root (CI runs as root); leaves the machine's packages as it found them, but for what it
# installs to build and check (debian/control's Build-Depends, lintian, appstream).
#   scripts/package-test.sh [OUT_DIR]
# OUT_DIR (default build-deb) receives the package files: the .deb, its -dbgsym, the
# .buildinfo and the .changes.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-build-deb}")

fail() {
    echo "package test: FAIL: $*" >&2
    exit 1
}
step() { echo "== $*"; }

[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs and removes a package)"
if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "installed"; then
    fail "a velmora package is installed already; remove it first"
fi
# debian/control's Build-Depends (debhelper-compat is debhelper's), and the tools of the test.
mapfile -t build_depends < <(
    sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed 's/^Build-Depends://; /^[A-Z]/d' |
        tr ',' '\n' | sed 's/(.*)//; s/^ *//; s/ *$//; s/^debhelper-compat$/debhelper/; /^$/d')
scripts/install-packages.sh build-essential fakeroot "${build_depends[@]}" lintian appstream \
    binutils desktop-file-utils man-db bash-completion python3

version=$(dpkg-parsechangelog -S Version)
project=$(sed -n 's/^project(Velmora VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ "$version" = "$project" ] || fail "debian/changelog is at $version, CMakeLists.txt at $project"
arch=$(dpkg --print-architecture)
deb=velmora_${version}_${arch}.deb
dbgsym=velmora-dbgsym_${version}_${arch}.deb

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree as checked out (tracked files and new ones not ignored), without any build folder,
# so that the checkout stays clean and the package's ../ is a folder of our own.
copy_tree() {
    mkdir -p "$1"
    if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$top" ls-files -z --cached --others --exclude-standard |
            tar -C "$top" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$1" -xf -
    else
        tar -C "$top" --exclude='./build*' --exclude=./obj-\* -cf - . | tar -C "$1" -xf -
    fi
}

# Each build in a folder of its own name: the package must not depend on where it was built.
for run in 1 2; do
    tree="$work/build$run/velmora-$version"
    step "building the package ($run of 2) in $tree"
    copy_tree "$tree"
    (cd "$tree" && dpkg-buildpackage -us -uc -b -J"$(nproc)") >"$work/build$run.log" 2>&1 ||
        { tail -n 60 "$work/build$run.log"; fail "dpkg-buildpackage (log above)"; }
    [ -f "$work/build$run/$deb" ] || fail "dpkg-buildpackage did not write $deb"
    [ -f "$work/build$run/$dbgsym" ] || fail "dpkg-buildpackage did not write $dbgsym"
done
rm -rf "$out"
mkdir -p "$out"
cp "$work/build1"/*.deb "$work/build1"/*.buildinfo "$work/build1"/*.changes "$out/"

step "the two builds give the same bytes"
for file in "$deb" "$dbgsym"; do
    if ! cmp "$work/build1/$file" "$work/build2/$file"; then
        for run in 1 2; do
            mkdir -p "$work/x$run"
            dpkg-deb -R "$work/build$run/$file" "$work/x$run/$file"
        done
        diff -r "$work/x1/$file" "$work/x2/$file" >&2 || true
        fail "$file differs between two builds of one tree"
    fi
done
echo "ok: $deb and $dbgsym"

step "lintian"
# Overrides live in debian/*.lintian-overrides, each with its reason.
lintian --fail-on error,warning --display-info "$out/velmora_${version}_${arch}.changes" ||
    fail "lintian"

step "what the package holds"
depends=$(dpkg-deb -f "$out/$deb" Depends)
for lib in libzip4 libdeflate0 libstdc++6 libc6 libqt6widgets6 qt6-qpa-plugins; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[[ $(dpkg-deb -f "$out/$deb" Recommends) == *qt6-translations-l10n* ]] ||
    fail "Recommends lacks qt6-translations-l10n"
[ "$(dpkg-deb -f "$out/$deb" Section)" = mail ] || fail "Section is not mail"
[ "$(dpkg-deb -f "$out/$deb" Version)" = "$version" ] || fail "Version is not $version"
dpkg-deb -x "$out/$deb" "$work/root"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.velmora.Velmora.metainfo.xml" ||
    fail "appstreamcli validate"
# Hardened (position independent, read-only relocations bound at start) and stripped, with
# no compiler notes left in.
for program in velmora velmora-cli; do
    elf="$work/root/usr/bin/$program"
    readelf -h "$elf" | grep -q 'Type: *DYN' || fail "$program is not position independent"
    readelf -l "$elf" | grep -q GNU_RELRO || fail "$program has no RELRO"
    readelf -d "$elf" | grep -q 'BIND_NOW' || fail "$program is not bound now"
    readelf -S "$elf" | grep -qE '\.(symtab|comment) ' && fail "$program is not stripped"
done

# What the file system holds where a package installs, caches that the desktop's triggers
# rebuild left out.
snapshot() {
    find /usr /etc /opt -xdev \
        \( -name mimeinfo.cache -o -name icon-theme.cache -o -name __pycache__ -prune \) \
        -o -print 2>/dev/null | LC_ALL=C sort
}
packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort; }

packages >"$work/packages.before"
snapshot >"$work/files.before"

step "installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$out/$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install"; }
dpkg -L velmora | grep -vx '/\.' | LC_ALL=C sort >"$work/package.files"
packages >"$work/packages.after"
comm -13 "$work/packages.before" "$work/packages.after" | grep -vx velmora >"$work/brought" || true

failures=0
check() {
    local what=$1
    shift
    if "$@" >"$work/check.log" 2>&1; then
        echo "ok: $what"
    else
        echo "FAIL: $what" >&2
        cat "$work/check.log" >&2
        failures=$((failures + 1))
    fi
}

# Everything dpkg installed is where it says.
while read -r path; do
    [ -e "$path" ] || { echo "FAIL: $path is listed but missing" >&2; failures=$((failures + 1)); }
done <"$work/package.files"

# A PNG's width and height, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8}'
}

check "velmora-cli --version" test "$(/usr/bin/velmora-cli --version)" = "velmora-cli (Velmora) $version"
check "velmora --version" test "$(/usr/bin/velmora --version)" = "velmora (Velmora) $version"
python3 bench/make_packets.py --out "$work/kestrove.999" --dat-mb 0.05 --areas 4 --seed 3 \
    --today 2026-06-30 --span 60 >/dev/null
check "velmora-cli check" test "$(velmora-cli check "$work/kestrove.999")" = ok
check "velmora-cli info" velmora-cli info "$work/kestrove.999"
cp "$work/kestrove.999" "$work/before.999"
check "velmora-cli purge --dry-run" velmora-cli purge --dry-run --today 2026-06-30 "$work/kestrove.999" 30
check "the dry run left the packet as it was" cmp "$work/kestrove.999" "$work/before.999"
check "velmora-cli purge" velmora-cli purge --yes --quiet --today 2026-06-30 "$work/kestrove.999" 30
check "the purged packet is sound" test "$(velmora-cli check "$work/kestrove.999")" = ok
check "desktop entry validates" desktop-file-validate /usr/share/applications/velmora.desktop
check "metainfo validates" appstreamcli validate --no-net /usr/share/metainfo/org.velmora.Velmora.metainfo.xml
for size in 48 64 128 256; do
    check "icon of ${size}x$size" test "$(png_size "/usr/share/icons/hicolor/${size}x$size/apps/velmora.png")" = "$size $size"
done
check "scalable icon" test -s /usr/share/icons/hicolor/scalable/apps/velmora.svg
for page in velmora velmora-cli; do
    check "man -w $page" test "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz"
    check "manual page $page shows the version" zgrep -q "Velmora $version" "/usr/share/man/man1/$page.1.gz"
done
check "copyright" grep -q '^License: GPL-3+$' /usr/share/doc/velmora/copyright
check "changelog" zgrep -q "^velmora ($version)" /usr/share/doc/velmora/changelog.gz
check "help files" test -s /usr/share/velmora/helpeng.html -a -s /usr/share/velmora/helpita.html
check "bash-completion loads the completion" bash -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion velmora-cli
    complete -p velmora-cli | grep -q _velmora_cli'

step "removing the package"
# shellcheck disable=SC2046
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq velmora $(cat "$work/brought") \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "installed" && fail "still installed"

while read -r path; do
    if [ -e "$path" ] && ! grep -qxF "$path" "$work/files.before"; then
        echo "FAIL: left behind: $path" >&2
        failures=$((failures + 1))
    fi
done <"$work/package.files"
snapshot >"$work/files.after"
if ! diff "$work/files.before" "$work/files.after" >"$work/files.diff"; then
    echo "FAIL: the file system differs from before the install:" >&2
    cat "$work/files.diff" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || fail "$failures check(s) failed"
echo "package test: ok ($deb, in $out)"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as Debian does: the upstream tarball from the tree
# (scripts/orig-tarball.sh, git archive without debian/), a 3.0 (quilt) source package from it
# and debian/, then velmora-cli and velmora from that source package twice, in two folders,
# once with the test suite and once with the nocheck profile, and checks that both give the
# same bytes. Runs lintian --pedantic on the source and binary packages and appstreamcli;
# builds and installs the tarball alone, without debian/; installs velmora-cli alone and
# counts what it brings (no Qt); installs both and tries the installed programs, runs the
# autopkgtest (debian/tests) on this machine, removes the packages and checks that nothing of
# them is left behind. Needs root (CI runs as root) and a git checkout; leaves the machine's
# packages as it found them, but for what it installs to build and check (debian/control's
# Build-Depends, lintian, appstream, autopkgtest).
#   scripts/package-test.sh [OUT_DIR]
# OUT_DIR (default build-deb) receives the source package and the package files: the .debs,
# their -dbgsym, the .buildinfo and the .changes.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-build-deb}")

fail() {
    echo "package test: FAIL: $*" >&2
    exit 1
}
step() { echo "== $*  ($(date +%T))"; }

[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs and removes packages)"
git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    fail "needs a git checkout: the upstream tarball is made with git archive"
for package in velmora velmora-cli; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed"; then
        fail "a $package package is installed already; remove it first"
    fi
done
# debian/control's Build-Depends (debhelper-compat is debhelper's; the profiles' marks and
# version constraints dropped), and the tools of the test.
mapfile -t build_depends < <(
    sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed 's/^Build-Depends://; /^[A-Z]/d' |
        tr ',' '\n' | sed 's/<[^>]*>//g; s/(.*)//; s/^ *//; s/ *$//; s/^debhelper-compat$/debhelper/; /^$/d')
scripts/install-packages.sh build-essential fakeroot "${build_depends[@]}" lintian appstream \
    autopkgtest binutils desktop-file-utils man-db bash-completion python3 xvfb xauth xz-utils

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
project=$(sed -n 's/^project(Velmora VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ "$upstream" = "$project" ] || fail "debian/changelog is at $version, CMakeLists.txt at $project"
[ "$upstream" != "$version" ] || fail "debian/changelog's $version has no Debian revision"
arch=$(dpkg --print-architecture)
packages=(velmora velmora-cli)
debs=()
for package in "${packages[@]}"; do
    debs+=("${package}_${version}_${arch}.deb" "${package}-dbgsym_${version}_${arch}.deb")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

step "the upstream tarball and the source package"
orig=$(scripts/orig-tarball.sh WORKTREE "$work/src")
tree="$work/src/velmora-$upstream"
tar -C "$work/src" -xf "$orig"
[ ! -e "$tree/debian" ] || fail "the upstream tarball holds debian/"
# debian/ as checked out (tracked files and new ones not ignored).
git ls-files -z --cached --others --exclude-standard -- debian |
    tar --null -T - -cf - | tar -C "$tree" -xf -
(cd "$work/src" && dpkg-source -b "velmora-$upstream") >"$work/source.log" 2>&1 ||
    fail "dpkg-source -b: $(cat "$work/source.log")"
rm -rf "$tree"
dsc="$work/src/velmora_${version}.dsc"
[ -f "$dsc" ] || fail "dpkg-source did not write $dsc"
[ "$(sed -n 's/^Format: //p' "$dsc")" = "3.0 (quilt)" ] || fail "the source package is not 3.0 (quilt)"

# Each build in a folder of its own name: the packages must not depend on where they were
# built, nor on whether the suite ran.
for run in 1 2; do
    tree="$work/build$run/velmora-$upstream"
    mkdir -p "$work/build$run"
    cp "$work/src"/velmora_* "$work/build$run/"
    dpkg-source -x "$dsc" "$tree" >/dev/null 2>&1
    if [ "$run" = 1 ]; then
        step "building the packages (1 of 2, with the test suite) in $tree"
        (cd "$tree" && dpkg-buildpackage -us -uc -J"$jobs") >"$work/build$run.log" 2>&1 ||
            { tail -n 80 "$work/build$run.log"; fail "dpkg-buildpackage (log above)"; }
        grep -q "100% tests passed" "$work/build$run.log" || fail "the build ran no test suite"
    else
        step "building the packages (2 of 2, nocheck) in $tree"
        (cd "$tree" && DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS=nocheck \
            dpkg-buildpackage -us -uc -b -J"$jobs") >"$work/build$run.log" 2>&1 ||
            { tail -n 80 "$work/build$run.log"; fail "dpkg-buildpackage (log above)"; }
    fi
    for file in "${debs[@]}"; do
        [ -f "$work/build$run/$file" ] || fail "dpkg-buildpackage did not write $file"
    done
done
rm -rf "$out"
mkdir -p "$out"
cp "$work/build1"/*.deb "$work/build1"/*.buildinfo "$work/build1"/*.changes "$work/build1"/*.dsc \
    "$work/build1"/*.debian.tar.* "$work/build1"/*.orig.tar.* "$out/"

step "the two builds give the same bytes"
for file in "${debs[@]}"; do
    if ! cmp "$work/build1/$file" "$work/build2/$file"; then
        for run in 1 2; do
            mkdir -p "$work/x$run"
            dpkg-deb -R "$work/build$run/$file" "$work/x$run/$file"
        done
        diff -r "$work/x1/$file" "$work/x2/$file" >&2 || true
        fail "$file differs between two builds"
    fi
done
echo "ok: ${debs[*]}"

step "lintian --pedantic"
# Overrides live in debian/*.lintian-overrides and debian/source/lintian-overrides, each with
# its reason.
lintian --pedantic --fail-on error,warning --display-info "$out/velmora_${version}_${arch}.changes" ||
    fail "lintian"

step "the upstream tarball alone configures, builds and installs"
mkdir -p "$work/upstream"
tar -C "$work/upstream" -xf "$orig"
(
    cd "$work/upstream/velmora-$upstream"
    cmake -S . -B build -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j"$jobs"
    DESTDIR="$work/upstream/root" cmake --install build
) >"$work/upstream.log" 2>&1 || { tail -n 40 "$work/upstream.log"; fail "the upstream build"; }
for file in bin/velmora bin/velmora-cli share/man/man1/velmora.1 share/man/man1/velmora-cli.1 \
    share/applications/org.velmora.Velmora.desktop share/metainfo/org.velmora.Velmora.metainfo.xml; do
    [ -s "$work/upstream/root/usr/$file" ] || fail "the upstream install lacks /usr/$file"
done
rm -rf "$work/upstream"
echo "ok: velmora-$upstream without debian/"

step "what the packages hold"
cli_deb="$out/velmora-cli_${version}_${arch}.deb"
window_deb="$out/velmora_${version}_${arch}.deb"
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
for lib in libzip4 libdeflate0 libstdc++6 libc6; do
    [[ $cli_depends == *"$lib"* ]] || fail "velmora-cli's Depends lacks $lib: $cli_depends"
done
[[ $cli_depends != *qt* ]] || fail "velmora-cli depends on Qt: $cli_depends"
# The catalogues hold the command line's texts too: they come with velmora-cli, which the
# window depends on, and with it alone.
cli_files=$(dpkg-deb -c "$cli_deb")
window_files=$(dpkg-deb -c "$window_deb")
for code in $(grep -v '^#' "$top/po/LINGUAS"); do
    mo="./usr/share/locale/$code/LC_MESSAGES/velmora.mo"
    [[ $cli_files == *" $mo"* ]] || fail "velmora-cli lacks $mo"
done
[[ $window_files != *velmora.mo* ]] || fail "velmora holds a catalogue too"
# What each package needs on a machine that has nothing yet: the closure of its Depends, as
# apt resolves it, whatever this machine has installed.
closure() {
    local names
    names=$(dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g' |
        grep -vx 'velmora-cli')
    # shellcheck disable=SC2086
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances $names 2>/dev/null | grep -v '^[ <]' | sort -u
}
closure_size() {
    # shellcheck disable=SC2046
    apt-cache show --no-all-versions $(cat "$1") 2>/dev/null |
        awk '/^Installed-Size:/ {kib += $2} END {printf "%.0f MiB", kib / 1024}'
}
closure "$cli_deb" >"$work/closure.cli"
closure "$window_deb" >"$work/closure.window"
if grep -iE '(^|-)qt|^libx11|^libgl|^libxcb' "$work/closure.cli"; then
    fail "velmora-cli would bring in a window system's packages (above)"
fi
echo "ok: velmora-cli needs $(wc -l <"$work/closure.cli") packages ($(closure_size "$work/closure.cli")," \
    "none of Qt or X); velmora $(wc -l <"$work/closure.window") ($(closure_size "$work/closure.window"))"
depends=$(dpkg-deb -f "$window_deb" Depends)
for lib in libzip4 libstdc++6 libc6 libqt6widgets6 qt6-qpa-plugins "velmora-cli (= $version)"; do
    [[ $depends == *"$lib"* ]] || fail "velmora's Depends lacks $lib: $depends"
done
[[ $(dpkg-deb -f "$window_deb" Recommends) == *qt6-translations-l10n* ]] ||
    fail "Recommends lacks qt6-translations-l10n"
for deb in "$cli_deb" "$window_deb"; do
    [ "$(dpkg-deb -f "$deb" Section)" = mail ] || fail "$deb: Section is not mail"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: Version is not $version"
done
dpkg-deb -x "$window_deb" "$work/root"
dpkg-deb -x "$cli_deb" "$work/root"
metainfo="$work/root/usr/share/metainfo/org.velmora.Velmora.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The screenshot a software centre shows is the README's own picture, at its size, and wide
# enough to be shown (624 pixels and more).
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8}'
}
read -r shot_width shot_height < <(png_size docs/velmora-en.png)
[ "$shot_width" -ge 624 ] || fail "docs/velmora-en.png is $shot_width pixels wide, under 624"
grep -q "<image type=\"source\" width=\"$shot_width\" height=\"$shot_height\">" "$metainfo" ||
    fail "the metainfo's screenshot is not docs/velmora-en.png's ${shot_width}x$shot_height"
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
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort; }

installed >"$work/packages.before"
snapshot >"$work/files.before"

step "installing velmora-cli alone"
(cd "$out" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends \
    "./velmora-cli_${version}_${arch}.deb") >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install velmora-cli"; }
installed >"$work/packages.cli"
comm -13 "$work/packages.before" "$work/packages.cli" >"$work/brought.cli" || true
if grep -iE 'qt|libx11|libgl|xcb' "$work/brought.cli"; then
    fail "velmora-cli brought in a window system's packages (above)"
fi
echo "ok: velmora-cli came with $(grep -vcx velmora-cli "$work/brought.cli") other package(s) on" \
    "this machine, none of Qt or X: $(tr '\n' ' ' <"$work/brought.cli")"

step "installing velmora"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$window_deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install velmora"; }
for package in "${packages[@]}"; do dpkg -L "$package"; done | grep -vx '/\.' | LC_ALL=C sort -u \
    >"$work/package.files"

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

check "velmora-cli --version" test "$(/usr/bin/velmora-cli --version | head -n 1)" = "velmora-cli (Velmora) $upstream"
check "velmora --version" test "$(/usr/bin/velmora --version | head -n 1)" = "velmora (Velmora) $upstream"
python3 bench/make_packets.py --out "$work/kestrove.999" --dat-mb 0.05 --areas 4 --seed 3 \
    --today 2026-06-30 --span 60 >/dev/null
check "velmora-cli check" test "$(velmora-cli check "$work/kestrove.999")" = ok
check "velmora-cli info" velmora-cli info "$work/kestrove.999"
cp "$work/kestrove.999" "$work/before.999"
check "velmora-cli purge --dry-run" velmora-cli purge --dry-run --today 2026-06-30 "$work/kestrove.999" 30
check "the dry run left the packet as it was" cmp "$work/kestrove.999" "$work/before.999"
check "velmora-cli purge" velmora-cli purge --yes --quiet --today 2026-06-30 "$work/kestrove.999" 30
check "the purged packet is sound" test "$(velmora-cli check "$work/kestrove.999")" = ok
check "desktop entry validates" desktop-file-validate /usr/share/applications/org.velmora.Velmora.desktop
check "metainfo validates" appstreamcli validate --no-net /usr/share/metainfo/org.velmora.Velmora.metainfo.xml
for size in 48 64 128 256; do
    check "icon of ${size}x$size" test "$(png_size "/usr/share/icons/hicolor/${size}x$size/apps/velmora.png")" = "$size $size"
done
check "scalable icon" test -s /usr/share/icons/hicolor/scalable/apps/velmora.svg
for page in velmora velmora-cli; do
    check "man -w $page" test "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz"
    check "manual page $page shows the version" zgrep -q "Velmora $upstream" "/usr/share/man/man1/$page.1.gz"
done
for package in "${packages[@]}"; do
    check "$package's copyright" grep -q '^License: GPL-3+$' "/usr/share/doc/$package/copyright"
    check "$package's Debian changelog" zgrep -q "^velmora ($version)" "/usr/share/doc/$package/changelog.Debian.gz"
    check "$package's upstream changelog" zgrep -q "^Velmora $upstream (" "/usr/share/doc/$package/changelog.gz"
done
check "help files" test -s /usr/share/velmora/helpeng.html -a -s /usr/share/velmora/helpita.html
check "bash-completion loads the completion" bash -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion velmora-cli
    complete -p velmora-cli | grep -q _velmora_cli'

step "autopkgtest (debian/tests) of the installed packages"
check "autopkgtest ... -- null" autopkgtest --output-dir "$work/autopkgtest" \
    "$cli_deb" "$window_deb" "$out/velmora_${version}.dsc" -- null
grep -E '^(command-line|window) ' "$work/autopkgtest/summary" 2>/dev/null || true

installed >"$work/packages.after"
comm -13 "$work/packages.before" "$work/packages.after" | grep -vxE 'velmora|velmora-cli' \
    >"$work/brought" || true

step "removing the packages"
# shellcheck disable=SC2046
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 "${packages[@]}" $(cat "$work/brought") \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed" &&
        fail "$package is still installed"
done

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
echo "package test: ok (${debs[*]}, in $out)"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and tries it as a user would: installs it with apt-get, runs the
# installed velmora-cli on a packet, validates the desktop entry, finds the manual page and the
# bash completion, removes the package and checks that nothing of it is left behind. Needs root
# (CI runs as root); leaves the machine's packages as it found them.
#   scripts/package-test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-package}")

fail() {
    echo "package test: FAIL: $*" >&2
    exit 1
}
step() { echo "== $*"; }

[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs and removes a package)"
if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "installed"; then
    fail "a velmora package is installed already; remove it first"
fi
scripts/install-packages.sh dpkg-dev desktop-file-utils man-db bash-completion python3

step "building the package in $build"
# A build folder of the suite is reused as it is configured; a new one is built without tests.
options=(-DCMAKE_INSTALL_PREFIX=/usr)
[ -f "$build/CMakeCache.txt" ] || options+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF)
cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/velmora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the build's cache"
deb="$build/velmora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack did not write $deb: $(ls "$build"/*.deb 2>/dev/null)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libzip4 libdeflate0 libstdc++6 libc6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = mail ] || fail "Section is not mail"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is not $version"

# What the file system holds where a package installs, caches that the desktop's triggers
# rebuild left out.
snapshot() {
    find /usr /etc /opt -xdev \
        \( -name mimeinfo.cache -o -name icon-theme.cache -o -name __pycache__ -prune \) \
        -o -print 2>/dev/null | LC_ALL=C sort
}
packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
packages >"$work/packages.before"
snapshot >"$work/files.before"

step "installing $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install"; }
dpkg -L velmora | LC_ALL=C sort >"$work/package.files"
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
check "man -w velmora-cli" test "$(man -w velmora-cli)" = /usr/share/man/man1/velmora-cli.1
check "manual page shows the version" grep -q "Velmora $version" /usr/share/man/man1/velmora-cli.1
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
echo "package test: ok ($(basename "$deb"))"

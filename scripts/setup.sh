#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Velmora needs (only those missing) and builds it.
#   scripts/setup.sh [--window] [BUILD_DIR] [extra cmake options...]
# --window builds the window alone, without the tests, and asks only for what that needs
# (scripts/run.sh). A build folder is configured when it is new or its options changed; else
# the build re-runs cmake by itself if a CMakeLists.txt changed.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the window and velmora-cli are built from (debian/control's Build-Depends, with the
# compiler), and what the window needs at run time.
build_packages=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libxcb1-dev
                libzip-dev zlib1g-dev libdeflate-dev librsvg2-bin gettext)
# The window's own build uses Ninja: its check that nothing changed takes a tenth of a second,
# make's several (it runs Qt's moc step each time).
window_packages=(ninja-build)
# What the tests use besides.
test_packages=(libgtest-dev nlohmann-json3-dev zip unzip xvfb xauth x11-utils dpkg-dev
               desktop-file-utils man-db bash-completion python3 openbox)

window=no
if [ "${1:-}" = --window ]; then
  window=yes
  shift
fi
build="${1:-build}"; shift || true
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "$@")
if [ "$window" = yes ]; then
  scripts/install-packages.sh "${build_packages[@]}" "${window_packages[@]}"
  options+=(-G Ninja -DBUILD_TESTING=OFF)
  target=(--target velmora)
else
  scripts/install-packages.sh "${build_packages[@]}" "${test_packages[@]}"
  target=()
fi

stamp="$build/.setup-options"
if [ ! -f "$build/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${options[*]}" ]; then
  cmake -S . -B "$build" "${options[@]}"
  printf '%s' "${options[*]}" > "$stamp"
fi
cmake --build "$build" -j"$(nproc)" "${target[@]}"

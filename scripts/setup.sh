#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Velmora needs (only those missing) and builds it.
#   scripts/setup.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libxcb1-dev libzip-dev
          zlib1g-dev libdeflate-dev libgtest-dev nlohmann-json3-dev zip unzip xvfb xauth x11-utils
          dpkg-dev desktop-file-utils man-db bash-completion python3 openbox)
scripts/install-packages.sh "${packages[@]}"

build="${1:-build}"; shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j"$(nproc)"

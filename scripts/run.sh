#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Velmora (installing what is missing) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/src/gui/velmora "$@"

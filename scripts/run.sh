#!/usr/bin/env bash
# Builds Velmora (installing what is missing) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/src/gui/velmora "$@"

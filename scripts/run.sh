#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the window (installing what is missing) in build-run, without the tests, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --window build-run
exec build-run/src/gui/velmora "$@"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs those of the given Debian packages that are missing (as root, or through sudo).
# One dpkg-query for them all, so that an up-to-date machine is told so at once.
#   scripts/install-packages.sh PACKAGE...
set -euo pipefail
declare -A installed=()
while read -r package status; do
  [ "$status" = "install ok installed" ] && installed[${package%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null || true)
missing=()
for p in "$@"; do
  [ -n "${installed[$p]+set}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

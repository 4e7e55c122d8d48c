#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the source folders include one way only: from their own folder and from the
# layers below, never from a layer above or from a sibling on the same layer. Qt belongs to
# the window alone. Each offence is printed as FILE:LINE: reason; the status is 1 if any.
#   scripts/check-layers.sh [SRC_DIR]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

# The layers, lowest first. The generated version header sits below everything.
declare -A layer=(
  [version]=0
  [packet]=1
  [staging]=2
  [merge]=3 [purge]=3        # siblings: neither includes the other
  [app]=4                    # the application layer; no Qt
  [gui]=5 [cli]=5            # the front ends; siblings too
)

# Known crossings, "FILE HEADER" with FILE under src/, each to be justified here. An entry
# whose include is gone fails the check too: delete it, so that the crossing cannot come back
# unnoticed.
declare -A allowed=()

declare -A seen=()
failures=0
offence() {
  echo "src/$1:$2: $3"
  failures=$((failures + 1))
}

# Every source file, so that a folder without a layer shows even if it includes nothing.
while IFS= read -r -d '' file; do
  file="${file#./}"
  [[ "$file" == */* ]] && folder="${file%/*}" || folder=.
  [[ -n "${layer[$folder]+set}" ]] ||
    offence "$file" 1 "folder $folder has no layer; add it to the table in ${0##*/}"
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) -print0 | sort -z)

while IFS=: read -r file line text; do
  file="${file#./}"
  [[ "$file" == */* ]] && folder="${file%/*}" || folder=.
  [[ -n "${layer[$folder]+set}" ]] || continue  # reported above
  # Ours, in quotes or, since src/ is on every include path, in angle brackets.
  header=
  if [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
    header="${BASH_REMATCH[1]}"
  elif [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+/[^\>]+)\> ]] &&
       [[ -d "${BASH_REMATCH[1]%%/*}" ]]; then
    header="${BASH_REMATCH[1]}"
  fi
  if [[ -n "$header" ]]; then
    [[ "$header" == */* ]] || continue  # beside the file itself
    to="${header%/*}"
    [[ "$to" == "$folder" ]] && continue
    if [[ -n "${allowed[$file $header]+set}" ]]; then
      seen["$file $header"]=1
    elif [[ -z "${layer[$to]+set}" ]]; then
      offence "$file" "$line" "includes $header from $to, a folder with no layer"
    elif ((layer[$to] > layer[$folder])); then
      offence "$file" "$line" "$folder includes $header from $to, a layer above it"
    elif ((layer[$to] == layer[$folder])); then
      offence "$file" "$line" "$folder includes $header from its sibling $to"
    fi
  elif [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*|qt[^>]*)[/\>] ]]; then
    [[ "$folder" == gui ]] || offence "$file" "$line" "Qt outside the window (${BASH_REMATCH[1]})"
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.in' \
           '^[[:space:]]*#[[:space:]]*include' . | sort -t: -k1,1 -k2,2n)

for entry in "${!allowed[@]}"; do
  [[ -n "${seen[$entry]+set}" ]] ||
    offence "${entry%% *}" 1 "no longer includes ${entry#* }: remove it from the allowed list"
done

if ((failures > 0)); then
  echo "$failures include(s) against the layers" >&2
  exit 1
fi

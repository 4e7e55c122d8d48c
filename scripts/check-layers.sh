#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the source folders include one way only, as cmake/Layers.cmake lists the
# layers: from their own folder and from the layers below, never from a layer above or from
# a sibling on the same step; a layer with ONLY includes no other layer than those; a system
# header that a layer names under HEADERS (libzip, zlib, libdeflate, Qt) is included by that
# layer alone. It prints the layers, lowest first, with what each links, then each offence as
# FILE:LINE: reason; the status is 1 if any.
#   scripts/check-layers.sh [SRC_DIR [LAYERS_FILE]]
set -euo pipefail
here=$(dirname "$0")
src="${1:-$here/../src}"
layers_file=$(realpath "${2:-$here/../cmake/Layers.cmake}")
cd "$src"

# The layer list: one "velmora_layer(NAME KEYWORD value... ...)" per line. A layer's step is
# one above the highest layer it links.
declare -A layer=() only=() owner=() links=()
order=()
while IFS= read -r text; do
  [[ "$text" =~ ^velmora_layer\(([^\)]*)\) ]] || continue
  read -r -a words <<<"${BASH_REMATCH[1]}"
  name=${words[0]} section= step=0 list=
  for word in "${words[@]:1}"; do
    case $word in
      LINKS | EXTERNAL | HEADERS | ONLY | KIND) section=$word ;;
      *)
        case $section in
          LINKS)
            [[ -n "${layer[$word]+set}" ]] || { echo "${layers_file##*/}: $name links $word, not listed above it" >&2; exit 2; }
            ((layer[$word] + 1 > step)) && step=$((layer[$word] + 1))
            links[$name]+="${links[$name]:+, }$word" ;;
          HEADERS) owner[$word]=$name ;;
          ONLY) list+=" $word/" ;;
        esac ;;
    esac
  done
  layer[$name]=$step
  order+=("$name")
  [[ -z "$list" ]] || only[$name]="$list "
done <"$layers_file"
((${#layer[@]} > 0)) || { echo "no layers in $layers_file" >&2; exit 2; }

# The layers as steps, siblings side by side, and each layer's arrows to what it links.
chain=
for ((step = 0; ; step++)); do
  names=
  for name in "${order[@]}"; do
    ((layer[$name] == step)) && [[ -n "${links[$name]:-}" || $step == 0 ]] && names+="${names:+, }$name"
  done
  [[ -n "$names" ]] || break
  chain+="${chain:+ -> }$names"
done
echo "layers: $chain"
for name in "${order[@]}"; do
  [[ -n "${links[$name]:-}" ]] && echo "  $name -> ${links[$name]}"
done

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

# Sets belongs to the layer whose HEADERS pattern matches a system header (its name or first
# folder), or to nothing. No subshell: it runs for every include.
owner_of() {
  local pattern
  belongs=
  for pattern in "${!owner[@]}"; do
    # shellcheck disable=SC2053  # the pattern is a glob on purpose
    if [[ "$1" == $pattern ]]; then
      belongs=${owner[$pattern]}
      return
    fi
  done
}

# Every source file, so that a folder without a layer shows even if it includes nothing.
while IFS= read -r -d '' file; do
  file="${file#./}"
  [[ "$file" == */* ]] && folder="${file%/*}" || folder=.
  [[ -n "${layer[$folder]+set}" ]] ||
    offence "$file" 1 "folder $folder has no layer; add it to ${layers_file##*/}"
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) -print0 | sort -z)

while IFS=: read -r file line text; do
  file="${file#./}"
  [[ "$file" == */* ]] && folder="${file%/*}" || folder=.
  [[ -n "${layer[$folder]+set}" ]] || continue  # reported above
  # Ours, in quotes or, since src/ is on every include path, in angle brackets.
  header= system=
  if [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
    header="${BASH_REMATCH[1]}"
  elif [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
    if [[ "${BASH_REMATCH[1]}" == */* && -d "${BASH_REMATCH[1]%%/*}" ]]; then
      header="${BASH_REMATCH[1]}"
    else
      system="${BASH_REMATCH[1]}"
    fi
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
    elif [[ -n "${only[$folder]+set}" && "${only[$folder]}" != *" $to/ "* ]]; then
      list=${only[$folder]# }
      offence "$file" "$line" "$folder includes $header from $to; it may include only ${list% }"
    fi
  elif [[ -n "$system" ]]; then
    owner_of "${system%%/*}"
    if [[ -n "$belongs" && "$belongs" != "$folder" ]]; then
      if [[ -n "${allowed[$file <$system>]+set}" ]]; then
        seen["$file <$system>"]=1
      else
        offence "$file" "$line" "$folder includes <$system>, which belongs to $belongs/ alone"
      fi
    fi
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

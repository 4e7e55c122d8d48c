#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (installing clang and libFuzzer if missing), writes the seed corpora
# and runs each target for the given time.
#   fuzz/run.sh [SECONDS] [TARGET...]        default: 60 seconds, every target
# Environment: FUZZ_BUILD (build folder, default build-fuzz), JOBS (parallel compiles).
# Each target keeps its corpus in $FUZZ_BUILD/corpus/TARGET between runs; a crash is saved
# under $FUZZ_BUILD/artifacts/ and makes the script fail after the other targets have run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"; shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(packet_check merge_pass message_filter message_age archive_extract deflate_walk catalogue)
build="${FUZZ_BUILD:-build-fuzz}"

packages=(clang libclang-rt-14-dev cmake make pkg-config libzip-dev zlib1g-dev libdeflate-dev)
scripts/install-packages.sh "${packages[@]}"

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"

# The targets' scratch folders, in memory where the system offers it; libFuzzer ends a run
# without the targets' own clean-up, so the whole folder goes when the script ends.
shm=/dev/shm; [ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
scratch="$(mktemp -d "$shm/velmora-fuzz-run.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

seeds="$build/seeds"
rm -rf "$seeds"
"$build/velmora-fuzz-seeds" "$seeds"
mkdir -p "$build/artifacts"

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  log="$build/$target.log"
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  status=0
  VELMORA_FUZZ_TMP="$scratch" "$build/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -dict=fuzz/packet.dict -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" "$seeds/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "   ${runs:-?} executions, no crash"
  else
    echo "   FAILED after ${runs:-?} executions (exit $status); the end of $log:"
    tail -n 40 "$log" | sed 's/^/   /'
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Crashes in: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi

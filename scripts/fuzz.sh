#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from its
# committed seed corpus. The targets work in memory; new inputs go to a
# scratch folder that is removed afterwards, so nothing is left behind but a
# crashing input, if any (build-fuzz/crash-*). Prints each target's speed.
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEX_BUILD_FUZZ=ON -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=OFF >/dev/null
cmake --build build-fuzz --target fuzzers -j "$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. scripts/fuzz-targets.sh
for entry in "${fuzz_targets[@]}"; do
  IFS=: read -r name seeds longest options <<<"$entry"
  target="${name}_fuzzer"
  mkdir -p "$work/$target"
  ASAN_OPTIONS="$ASAN_OPTIONS${fuzz_asan_options[$name]:+:${fuzz_asan_options[$name]}}" \
    build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len="${longest:-4096}" -timeout=20 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/crash- ${options:-} \
    "$work/$target" "fuzz/$seeds" >"$work/$target.log" 2>&1 || {
    cat "$work/$target.log" >&2
    echo "fuzz: $target failed" >&2
    exit 1
  }
  echo "fuzz: $target $(grep -o 'average_exec_per_sec: *[0-9]*' "$work/$target.log" |
    grep -o '[0-9]*$') inputs/s, $(grep -o 'number_of_executed_units: *[0-9]*' "$work/$target.log" |
    grep -o '[0-9]*$') inputs"
done

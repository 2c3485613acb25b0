#!/usr/bin/env bash
# Builds the Google Benchmark suite in a Release build and runs it, printing
# the median of a few repetitions of each benchmark. The README's speed table
# comes from this script. Usage: scripts/bench.sh [benchmark filter]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_BENCH=ON \
  -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=OFF >/dev/null
cmake --build build-bench --target tarvex_bench -j "$(nproc)" >/dev/null
build-bench/bench/tarvex_bench --benchmark_filter="${1:-.}" --benchmark_min_time=0.5 \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_median'

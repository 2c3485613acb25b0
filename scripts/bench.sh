#!/usr/bin/env bash
# Builds the Google Benchmark suites in a Release build and runs them,
# printing the median of a few repetitions of each benchmark, then the
# desktop program's run as a ratio to the bare run of the same conversion.
# The README's speed figures come from this script.
# Usage: scripts/bench.sh [benchmark filter]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_BENCH=ON \
  -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=ON >/dev/null
cmake --build build-bench --target tarvex_bench tarvex_dialog_bench -j "$(nproc)" >/dev/null
results=$(build-bench/bench/tarvex_bench --benchmark_filter="${1:-.}" --benchmark_min_time=0.5 \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_median')
echo "$results"
# Each benchmark's time per record, and as a multiple of copying the record's bytes.
awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^per_record=/) {
         v = substr($i, 12); unit = v; sub(/[0-9.]+/, "", unit); sub(/[a-z]+$/, "", v);
         ns = v * (unit == "us" ? 1000 : unit == "ms" ? 1000000 : 1); name = $1; sub(/_median$/, "", name);
         times[name] = ns; order[++n] = name } }
     END { base = times["BM_MemcpyBaseline"];
           for (k = 1; k <= n; ++k) printf "%-40s %8.1f ns per record%s\n", order[k], times[order[k]],
             (base > 0 ? sprintf("  (%.0fx memcpy)", times[order[k]] / base) : "") }' <<<"$results"

# The dialog against the bare run: the two in turn in each iteration, the
# median of the repetitions' ratios.
build-bench/bench/tarvex_dialog_bench --benchmark_filter=DialogOverBare --benchmark_min_time=1 \
  --benchmark_repetitions=9 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '_median' | grep -oE 'dialog_over_bare=[0-9.]+' |
  awk -F= '{printf "dialog run / bare run (18,000-record CSV -> 19, paired): %.2fx\n", $2}'

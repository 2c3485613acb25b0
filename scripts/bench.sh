#!/usr/bin/env bash
# Builds the Google Benchmark suites in a Release build and runs them,
# printing the fastest of nine samples of each benchmark, taken in three
# passes over the suite (on a shared machine other work only ever adds time,
# and a busy spell lasts seconds), then the desktop program's run as a ratio
# to the bare run of the same conversion.
# The speed figures of docs/engineering.md come from this script.
# Usage: scripts/bench.sh [benchmark filter]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_BENCH=ON \
  -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=ON >/dev/null
cmake --build build-bench --target tarvex_bench tarvex_dialog_bench -j "$(nproc)" >/dev/null
results=$(for pass in 1 2 3; do
  build-bench/bench/tarvex_bench --benchmark_filter="${1:-.}" --benchmark_min_time=0.2 \
    --benchmark_repetitions=3 2>/dev/null | grep -E '^BM_' | grep -vE '_(mean|median|stddev|cv) '
done)
# The scan's fastest rate.
awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^bytes_per_second=/) {
         v = substr($i, 18); unit = v; sub(/^[0-9.]+/, "", unit); sub(/[A-Za-z\/]+$/, "", v);
         gb = v / (unit ~ /^G/ ? 1 : unit ~ /^M/ ? 1024 : unit ~ /^k/ ? 1048576 : 1073741824);
         name = $1; if (!(name in best) || gb > best[name]) best[name] = gb } }
     END { for (name in best) printf "%-40s %8.2f GiB/s\n", name, best[name] }' <<<"$results"
# Each benchmark's fastest time per record, and as a multiple of copying the record's bytes.
awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^per_record=/) {
         v = substr($i, 12); unit = v; sub(/[0-9.]+/, "", unit); sub(/[a-z]+$/, "", v);
         ns = v * (unit == "us" ? 1000 : unit == "ms" ? 1000000 : 1); name = $1;
         if (!(name in times)) order[++n] = name;
         if (!(name in times) || ns < times[name]) times[name] = ns } }
     END { base = times["BM_MemcpyBaseline"];
           for (k = 1; k <= n; ++k) printf "%-40s %8.1f ns per record%s\n", order[k], times[order[k]],
             (base > 0 ? sprintf("  (%.0fx memcpy)", times[order[k]] / base) : "") }' <<<"$results"

# Workbooks against CSV: the same 18,000-record master read and written
# through each, as a multiple of the CSV's time per record.
awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^per_record=/) {
         v = substr($i, 12); unit = v; sub(/[0-9.]+/, "", unit); sub(/[a-z]+$/, "", v);
         ns = v * (unit == "us" ? 1000 : unit == "ms" ? 1000000 : 1);
         if (!($1 in t) || ns < t[$1]) t[$1] = ns } }
     END { split("Read Write", ways, " ");
           for (w = 1; w <= 2; ++w) { csv = t["BM_" ways[w] "Format/format:9"]; if (!csv) continue;
             printf "%-5s 18,000 records: XLSX %.1fx, ODS %.1fx the CSV (%.2f us per record)\n", ways[w],
               t["BM_" ways[w] "Format/format:20"] / csv, t["BM_" ways[w] "Format/format:21"] / csv, csv / 1000 } }' \
  <<<"$results"

# The dialog against the bare run: the two in turn in each iteration, the
# median of the repetitions' ratios.
build-bench/bench/tarvex_dialog_bench --benchmark_filter=DialogOverBare --benchmark_min_time=1 \
  --benchmark_repetitions=9 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '_median' | grep -oE 'dialog_over_bare=[0-9.]+' |
  awk -F= '{printf "dialog run / bare run (18,000-record CSV -> 19, paired): %.2fx\n", $2}'

#!/usr/bin/env bash
# Times the Google Benchmark suite of this tree against the same suite of an
# earlier commit, the two in turn (ROUNDS rounds, the fastest sample of each
# side), and prints each benchmark's time per record on both sides and their
# ratio. Turns taken in turn keep a busy neighbour from favouring one side.
#
# With --instructions, counts instead the instructions each conversion
# benchmark (BM_Convert) runs inside the conversion, under Valgrind's
# callgrind, one run per side: a figure no neighbour moves, where times on
# a shared machine move by ten per cent from run to run.
# Usage: scripts/bench-against.sh [--instructions] COMMIT [benchmark filter] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
instructions=0
if [ "${1:-}" = --instructions ]; then
  instructions=1
  shift
fi
commit="${1:?usage: scripts/bench-against.sh [--instructions] COMMIT [filter] [rounds]}"
filter="${2:-BM_Convert|BM_ReadRecords}"
rounds="${3:-5}"

if [ "$instructions" = 1 ]; then
  scripts/install-deps.sh valgrind
else
  scripts/install-deps.sh
fi
other="$(mktemp -d)"
trap 'git worktree remove --force "$other" >/dev/null 2>&1 || rm -rf "$other"' EXIT
git worktree add --detach "$other" "$commit" >/dev/null 2>&1
for tree in . "$other"; do
  cmake -S "$tree" -B "$tree/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_BENCH=ON \
    -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=OFF >/dev/null
  cmake --build "$tree/build-bench" --target tarvex_bench -j "$(nproc)" >/dev/null
done

if [ "$instructions" = 1 ]; then
  printf '%-40s %14s %14s %7s\n' "benchmark (instructions)" then now ratio
  for name in $(build-bench/bench/tarvex_bench --benchmark_list_tests --benchmark_filter="$filter" |
    grep '^BM_Convert'); do
    counts=()
    for bench in "$other/build-bench/bench/tarvex_bench" build-bench/bench/tarvex_bench; do
      out="$(mktemp)"
      valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='tarvex::RunConversion*' \
        "$bench" --benchmark_filter="^${name}\$" --benchmark_min_time=0 >/dev/null 2>&1
      counts+=("$(callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')")
      rm -f "$out"
    done
    awk -v n="$name" -v a="${counts[0]}" -v b="${counts[1]}" \
      'BEGIN { printf "%-40s %14d %14d %6.3fx\n", n, a, b, b / a }'
  done
  exit 0
fi

for ((r = 0; r < rounds; r++)); do
  for side in then now; do
    bench=build-bench/bench/tarvex_bench
    [ "$side" = then ] && bench="$other/build-bench/bench/tarvex_bench"
    "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.2 2>/dev/null |
      awk -v side="$side" '/^BM_/ { for (i = 1; i <= NF; ++i) if ($i ~ /^per_record=/) {
        v = substr($i, 12); unit = v; sub(/[0-9.]+/, "", unit); sub(/[a-z]+$/, "", v);
        print side, $1, v * (unit == "us" ? 1000 : 1) } }'
  done
done | awk '{ k = $2; if (!(k in seen)) order[++n] = k; seen[k] = 1
              if (!((k, $1) in best) || $3 < best[k, $1]) best[k, $1] = $3 }
            END { printf "%-40s %10s %10s %7s\n", "benchmark (ns per record)", "then", "now", "ratio"
                  for (i = 1; i <= n; ++i) { k = order[i]
                    printf "%-40s %10.1f %10.1f %6.2fx\n", k, best[k, "then"], best[k, "now"],
                           best[k, "now"] / best[k, "then"] } }'

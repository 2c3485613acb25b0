#!/usr/bin/env bash
# Times the Google Benchmark suite of this tree against the same suite of an
# earlier commit, the two in turn (ROUNDS rounds, the fastest sample of each
# side), and prints each benchmark's time per record on both sides and their
# ratio. Turns taken in turn keep a busy neighbour from favouring one side.
# Usage: scripts/bench-against.sh COMMIT [benchmark filter] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:?usage: scripts/bench-against.sh COMMIT [filter] [rounds]}"
filter="${2:-BM_Convert|BM_ReadRecords}"
rounds="${3:-5}"

scripts/install-deps.sh
other="$(mktemp -d)"
trap 'git worktree remove --force "$other" >/dev/null 2>&1 || rm -rf "$other"' EXIT
git worktree add --detach "$other" "$commit" >/dev/null 2>&1
for tree in . "$other"; do
  cmake -S "$tree" -B "$tree/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_BENCH=ON \
    -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=OFF >/dev/null
  cmake --build "$tree/build-bench" --target tarvex_bench -j "$(nproc)" >/dev/null
done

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

#!/usr/bin/env bash
# Times whole tarvex-cli processes against `cp` of the same file, side by
# side: for each case, PAIRS pairs of samples (each sample runs the command
# REPEAT times; CPU time, user + system), and prints the median of the
# pairs' ratios. The README's whole-process figures come from this script.
# Usage: scripts/bench-process.sh [PAIRS] [REPEAT]   (default 11 and 10)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-11}"
repeat="${2:-10}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_BENCH=ON \
  -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=ON >/dev/null
cmake --build "$root/build-bench" --target tarvex-cli make_sources -j "$(nproc)" >/dev/null
cli="$root/build-bench/cli/tarvex-cli"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$root/build-bench/bench/make_sources" "$work"

# CPU seconds (user + system) of running "$@" $repeat times.
cpu() {
  local TIMEFORMAT='%3U %3S' t
  t=$( { time (for ((i = 0; i < repeat; i++)); do "$@" >/dev/null 2>&1; done) ; } 2>&1 )
  awk '{printf "%.3f", $1 + $2}' <<<"$t"
}

# case NAME SOURCE ARGS...: the median ratio of tarvex-cli ARGS to cp SOURCE.
measure() {
  local name="$1" source="$2"
  shift 2
  local ratios=()
  for ((p = 0; p < pairs; p++)); do
    local base run
    base=$(cpu cp "$source" "$work/copy")
    run=$(cpu "$@")
    ratios+=("$(awk -v r="$run" -v b="$base" 'BEGIN {printf "%.2f", (b > 0 ? r / b : 0)}')")
  done
  local median
  median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  printf '| %s | %s x |\n' "$name" "$median"
}

echo "| case (maximum-size sources; $pairs pairs of $repeat runs, CPU time) | tarvex-cli / cp |"
echo "|---|---|"
measure "CSV, 2 MiB ($(wc -l <"$work/max.csv") records) -> 19" "$work/max.csv" \
  "$cli" convert -f 9 -t 19 -o "$work/out.plu" "$work/max.csv"
measure "CSV 18,000 records -> 19" "$work/18000.csv" \
  "$cli" convert -f 9 -t 19 -o "$work/out.plu" "$work/18000.csv"
measure "CSV 18,000 records -> 13" "$work/18000.csv" \
  "$cli" convert -f 9 -t 13 -o "$work/out13" "$work/18000.csv"
measure "type 7 text -> CSV" "$work/18000.prs" \
  "$cli" convert -f 7 -t 9 -o "$work/out.csv" "$work/18000.prs"
measure "type 4 -> CSV" "$work/type4.plu" \
  "$cli" convert -f 4 -t 9 -o "$work/out.csv" "$work/type4.plu"
measure "type 4 -> 13" "$work/type4.plu" \
  "$cli" convert -f 4 -t 13 -o "$work/out13" "$work/type4.plu"
measure "type 5 -> 13" "$work/type5.plu" \
  "$cli" convert -f 5 -t 13 -o "$work/out13" "$work/type5.plu"
measure "OrvikB 19 -> 17 export" "$work/orvikb.plu" \
  "$cli" convert -f 19 -t 17 -o "$work/out17.csv" "$work/orvikb.plu"
measure "detect on a 2 MiB CSV" "$work/max.csv" "$cli" detect "$work/max.csv"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

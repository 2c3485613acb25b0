#!/usr/bin/env bash
# Times whole tarvex-cli processes against `cp` of the same file, side by
# side: for each case, PAIRS pairs of samples (each sample runs the command
# REPEAT times; CPU time, user + system), and prints the median of the
# pairs' ratios. The whole-process figures of docs/engineering.md come from this script.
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
# convert NAME SOURCE FROM TO OUTPUT: a conversion of SOURCE into OUTPUT in the work folder.
convert() {
  measure "$1" "$work/$2" "$cli" convert -f "$3" -t "$4" -o "$work/$5" "$work/$2"
}

convert "CSV, 2 MiB ($(wc -l <"$work/max.csv") records) -> 19" max.csv 9 19 out.plu
convert "CSV 18,000 records -> 19" 18000.csv 9 19 out.plu
convert "CSV 18,000 records -> 13" 18000.csv 9 13 out13
convert "type 7 text -> CSV" 18000.prs 7 9 out.csv
convert "type 4 -> CSV" type4.plu 4 9 out.csv
convert "type 4 -> 13" type4.plu 4 13 out13
convert "type 5 -> 13" type5.plu 5 13 out13
convert "OrvikB 19 -> 17 export" orvikb.plu 19 17 out17.csv
measure "detect on a 2 MiB CSV" "$work/max.csv" "$cli" detect "$work/max.csv"
# What every command pays before it reads anything.
measure "start-up alone (--version)" "$work/max.csv" "$cli" --version
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

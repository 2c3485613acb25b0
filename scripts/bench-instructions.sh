#!/usr/bin/env bash
# Counts the instructions per record of whole conversions, as `tarvex-cli
# convert` runs them, under Valgrind's callgrind: a figure that other work on
# the machine cannot move, where times move by a tenth from run to run.
#
# Each conversion runs twice: on a source of RECORDS records and on one of a
# single record of the same type, so that start-up, module binding and the
# per-file costs cancel; the figure is the difference over the records
# between. Register images that always hold the same number of records
# (type 4: 9,000, type 5: 2,100) are weighed against the one-record CSV into
# the same destination instead, so their padding counts as records.
#
# With --against COMMIT, that commit is built beside this tree and both are
# counted on the same sources (made once, by this tree), with their ratio.
# Usage: scripts/bench-instructions.sh [--against COMMIT] [RECORDS]
set -euo pipefail
cd "$(dirname "$0")/.."

against=""
if [ "${1:-}" = --against ]; then
  against="${2:?usage: scripts/bench-instructions.sh [--against COMMIT] [RECORDS]}"
  shift 2
fi
records="${1:-2000}"

scripts/install-deps.sh valgrind
work="$(mktemp -d)"
cleanup() {
  if [ -n "$against" ]; then git worktree remove --force "$work/other" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

build() {  # build TREE DIR: a Release tarvex-cli
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_TESTS=OFF \
    -DTARVEX_BUILD_APP=OFF >/dev/null
  cmake --build "$2" --target tarvex-cli -j "$(nproc)" >/dev/null
}
build . build-instructions
clis=(build-instructions/cli/tarvex-cli)
names=(now)
if [ -n "$against" ]; then
  git worktree add --detach "$work/other" "$against" >/dev/null 2>&1
  build "$work/other" "$work/other/build-instructions"
  clis=("$work/other/build-instructions/cli/tarvex-cli" "${clis[0]}")
  names=("$against" now)
fi
cli="build-instructions/cli/tarvex-cli"

# The sources, made once by this tree's own writers (types no conversion
# writes included); the workbooks by converting the CSV.
cmake -S . -B build-instructions -DTARVEX_BUILD_BENCH=ON >/dev/null
cmake --build build-instructions --target make_sources -j "$(nproc)" >/dev/null
src="$work/sources"
mkdir -p "$src"
for size in "$records" 1; do
  for type in 4 5 7 9 13 19; do
    build-instructions/bench/make_sources --records "$size" "$type" "$src/$size.$type"
  done
  for type in xlsx ods; do
    "$cli" --country none convert --from 9 --to "$type" -o "$src/$size.$type" "$src/$size.9" 2>/dev/null
  done
done

count() {  # count CLI SOURCE FROM TO: the instructions of one conversion
  local out="$work/out.$4" log="$work/callgrind.out"
  rm -f "$out" "$log"
  valgrind --tool=callgrind --callgrind-out-file="$log" -q \
    "$1" --country none convert --from "$3" --to "$4" -o "$out" "$2" >/dev/null 2>&1 || true
  awk '/^(summary|totals):/ { print $2; exit }' "$log"
}

held() {  # held FILE TYPE: the records TYPE reads from FILE, as detect counts them
  "$cli" --country none detect "$1" 2>/dev/null | awk -F'\t' -v t="$2" '$1 == t { print $2; exit }'
}

conversions=("9 19" "9 13" "13 7" "5 13" "7 9" "19 17" "4 9" "9 xlsx" "xlsx 9" "ods 9")
printf '%-10s' conversion
for name in "${names[@]}"; do printf ' %14s' "$name"; done
[ -n "$against" ] && printf ' %7s' ratio
printf '   (instructions per record, %s records)\n' "$records"
for pair in "${conversions[@]}"; do
  read -r from to <<<"$pair"
  one="$src/1.$from"
  one_from="$from"
  per=$records
  held=$(held "$src/$records.$from" "$from")
  if [ -n "$held" ] && [ "$held" = "$(held "$one" "$from")" ]; then  # a fixed record count
    one="$src/1.9"
    one_from=9
    per=$held
  fi
  figures=()
  for c in "${clis[@]}"; do
    n=$(count "$c" "$src/$records.$from" "$from" "$to")
    base=$(count "$c" "$one" "$one_from" "$to")
    figures+=("$(awk -v n="$n" -v b="$base" -v r="$per" 'BEGIN { printf "%.0f", (n - b) / (r - 1) }')")
  done
  printf '%-10s' "$from -> $to"
  for f in "${figures[@]}"; do printf ' %14s' "$f"; done
  if [ -n "$against" ]; then
    awk -v a="${figures[0]}" -v b="${figures[1]}" 'BEGIN { printf " %6.2fx", (a > 0 ? b / a : 0) }'
  fi
  printf '\n'
done

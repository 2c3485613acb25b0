#!/usr/bin/env bash
# Measures batches of tarvex-cli convert in wall-clock time, in one run:
#  - files per second of a batch of FILES sources of 18,000 records (CSV to
#    OrvikB) at -j 1 and at -j JOBS, and their ratio against the aim of
#    0.6 x min(JOBS, cores);
#  - the time of 2,000 small sources (100 records) against 500 of them at
#    -j 1: linear growth makes it 4x, the aim is at most 5x.
# Both with the outputs in memory (a tmpfs: the program's own work) and on
# the disk of the work folder (where every output is synced, so the disk's
# speed counts too). Each figure is the best of ROUNDS runs, as other work
# on the machine only ever slows a run down; the machine's cores and load
# are printed with them, since on a shared machine they say what a run can
# show.
# Usage: scripts/bench-batch.sh [FILES] [JOBS] [ROUNDS]   (default 500, cores, 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores="$(nproc)"
files="${1:-500}"
jobs="${2:-$cores}"
rounds="${3:-5}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_BENCH=ON \
  -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_APP=ON >/dev/null
cmake --build "$root/build-bench" --target tarvex-cli make_sources -j "$cores" >/dev/null
cli="$root/build-bench/cli/tarvex-cli"
make_sources="$root/build-bench/bench/make_sources"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# sources FOLDER COUNT RECORDS: COUNT copies of one CSV source (copies, not
# links: a batch refuses one file under two names).
sources() {
  mkdir -p "$1"
  "$make_sources" --records "$3" 9 "$1/source.csv"
  for ((i = 1; i < $2; i++)); do cp "$1/source.csv" "$1/s$i.csv"; done
}

# seconds FOLDER JOBS OUT: the best wall-clock seconds of $rounds batches
# of every source in FOLDER, each into the empty folder OUT.
seconds() {
  local best="" start end t
  for ((r = 0; r < rounds; r++)); do
    rm -rf "$3"
    sync
    start=$(date +%s.%N)
    "$cli" convert -f 9 -t 19 -j "$2" -o "$3/" "$1"/*.csv 2>/dev/null ||
      { echo "bench-batch: the batch of $1 failed" >&2; exit 1; }
    end=$(date +%s.%N)
    t=$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}')
    best=$(awk -v t="$t" -v b="$best" 'BEGIN {print (b == "" || t < b) ? t : b}')
  done
  rm -rf "$3"
  echo "$best"
}

# figures OUT WHERE: every figure with the outputs in OUT.
figures() {
  local one many small500 small2000
  one=$(seconds "$work/large" 1 "$1")
  many=$(seconds "$work/large" "$jobs" "$1")
  small500=$(seconds "$work/small500" 1 "$1")
  small2000=$(seconds "$work/small2000" 1 "$1")
  awk -v n="$files" -v one="$one" -v many="$many" -v j="$jobs" -v c="$cores" -v where="$2" \
    -v a="$small500" -v b="$small2000" 'BEGIN {
    aim = 0.6 * (j < c ? j : c)
    printf "outputs %s:\n", where
    printf "  %d files of 18,000 records, -j 1: %.3f s, %.0f files/s\n", n, one, n / one
    printf "  %d files of 18,000 records, -j %d: %.3f s, %.0f files/s\n", n, j, many, n / many
    printf "  -j %d / -j 1: %.2fx (aim: at least %.1fx)\n", j, one / many, aim
    printf "  500 small files: %.3f s, 2,000: %.3f s: %.2fx (linear: 4x, aim: at most 5x)\n", a, b, b / a
  }'
}

sources "$work/large" "$files" 18000
sources "$work/small500" 500 100
sources "$work/small2000" 2000 100

echo "machine: $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
memory=""
[ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && memory="$(mktemp -d /dev/shm/bench-batch.XXXXXX)"
if [ -n "$memory" ]; then
  trap 'rm -rf "$work" "$memory"' EXIT
  figures "$memory/out" "in memory (tmpfs)"
fi
figures "$work/out" "on disk ($(findmnt -n -o FSTYPE -T "$work" || stat -f -c %T "$work"), each synced)"
echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg) after the runs"

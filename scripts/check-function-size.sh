#!/usr/bin/env bash
# Fails when a function of the project's C++ is longer than 100 lines
# (clang-tidy's readability-function-size), and names each one.
#
# The sources are those of the build in build/ (brought up to date first:
# the dialogs' sources include Qt's generated files), and the benchmarks and
# fuzz targets, configured but not built in build-function-size with clang.
# Usage: scripts/check-function-size.sh [-j JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=$(nproc)
if [ "${1:-}" = "-j" ] && [ -n "${2:-}" ]; then jobs=$2; fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build -j "$jobs" >/dev/null
extra=build-function-size
CC=clang CXX=clang++ cmake -S . -B "$extra" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARVEX_BUILD_TESTS=OFF \
  -DTARVEX_BUILD_BENCH=ON -DTARVEX_BUILD_FUZZ=ON >/dev/null

# "DIR FILE" for each of the project's own translation units (not what a
# build generated): those of build/, and bench/ and fuzz/ from the other.
units=$(python3 - "$root" build "$extra" <<'PY'
import json, sys
root, build, extra = sys.argv[1] + "/", sys.argv[2], sys.argv[3]
def files(d):
    with open(root + d + "/compile_commands.json") as db:
        return {e["file"] for e in json.load(db)
                if e["file"].startswith(root) and not e["file"].startswith(root + "build")}
for f in sorted(files(build)):
    print(build, f)
for f in sorted(files(extra)):
    if f.startswith((root + "bench/", root + "fuzz/")):
        print(extra, f)
PY
)

config='{CheckOptions: [{key: readability-function-size.LineThreshold, value: 100}]}'
headers="^${root}/(app|bench|cli|engine|fields|fuzz|modules|tests|text|workbook)/"
# Each file's warning and its note become one line in the job that checks
# it, so that parallel jobs cannot pull a pair apart; a file clang-tidy
# cannot parse is named too, as it was not checked.
# shellcheck disable=SC2016  # expanded by the inner shell
report=$(printf '%s\n' "$units" |
  xargs -P "$jobs" -L 1 sh -c 'out=$(clang-tidy -p "$3" "$4" --quiet --header-filter="$1" \
      --checks="-*,readability-function-size" --config="$2" 2>&1)
    printf "%s\n" "$out" | grep -E "^/[^ ]+: error: " | sed "s/^/not checked: /"
    printf "%s\n" "$out" |
      grep -E "readability-function-size\]\$|note: [0-9]+ lines including" | paste - -' \
    _ "$headers" "$config" || true)

if [ -n "$report" ]; then
  # "file:line: 'Name': N lines", each function once.
  printf '%s\n' "$report" |
    sed -E "s|^${root}/([^:]*:[0-9]+):[0-9]+: warning: function ('[^']*').*note: ([0-9]+) lines.*|\1: \2: \3 lines|" |
    sort -u >&2
  echo "check-function-size: functions over 100 lines, or files not checked" >&2
  exit 1
fi
echo "check-function-size: no function over 100 lines ($(printf '%s\n' "$units" | wc -l) files)"

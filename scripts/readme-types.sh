#!/usr/bin/env bash
# Prints the README's table of the type ids and names, made from what
# `tarvex-cli types` says (the built-in rules, no country module). With
# --check, compares it with the table between the README's "types" marks
# instead and says where they differ (the test suite runs that).
# Usage: scripts/readme-types.sh [--check] PATH-TO-tarvex-cli
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
cli="$1"

table() {
  echo "| Id | Name | Read | Write | File |"
  echo "|---|---|---|---|---|"
  "$cli" --country none types | awk -F'\t' '
    {
      id = $1
      if (id == 9) id = "9, `csv`"; else if (id == 20) id = "20, `xlsx`"; else if (id == 21) id = "21, `ods`"
      read = ($3 == "read") ? "yes" : "no"
      write = ($4 == "write") ? "yes" : ($4 == "-") ? "no" : $4
      sub(/^write from /, "from ", write)
      printf "| %s | %s | %s | %s | `%s` |\n", id, $2, read, write, $5
    }'
}

if [ "$check" -eq 0 ]; then
  table
  exit 0
fi
written="$(awk '/<!-- types: begin/ { on = 1; next } /<!-- types: end/ { on = 0 } on' README.md)"
if ! diff <(table) <(printf '%s\n' "$written") >&2; then
  echo "readme-types: the README's table of types differs from tarvex-cli types (< the program, > the README); bash scripts/readme-types.sh $cli prints it" >&2
  exit 1
fi

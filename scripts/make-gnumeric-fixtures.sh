#!/usr/bin/env bash
# Regenerates the Gnumeric fixtures in tests/fixtures/spreadsheet/: the
# spreadsheet master (tests/fixtures/spreadsheet/master.csv) with twelve
# more items, written by Tarvex as XLSX and ODS, and those workbooks saved
# as CSV by Gnumeric's ssconvert in the ways its users get: amounts with
# the digits of a long double or a double printed in full
# ("3.1199999999999999999", "9.630000000000001"), the German and Hungarian
# defaults (',' between items, amounts quoted with a decimal comma, "0,29"),
# and the cells as shown, whose negative numbers carry the minus sign U+2212
# in UTF-8 and the en dash 0x96 for it in Windows-1250. The tests convert
# each of them and compare with gnumeric-master.csv.
#
# Needs a build (build/cli/tarvex-cli) and Debian's gnumeric (ssconvert).
# Neither the build nor the tests need Gnumeric: the fixtures are checked in.
# The locales are built into a temporary folder where the system lacks them.
#
# Edits by this script, each marked "edit:" below: the twelve items added
# to the master (its own prices are none that Gnumeric prints with more
# digits), and the title row dropped from each CSV Gnumeric saved.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/cli/tarvex-cli
[ -x "$cli" ] || { echo "make-gnumeric-fixtures: build first (bash scripts/run.sh types)" >&2; exit 1; }
command -v ssconvert >/dev/null || { echo "make-gnumeric-fixtures: needs ssconvert (gnumeric)" >&2; exit 1; }

out=tests/fixtures/spreadsheet
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# edit: the master and twelve items whose prices and stocks Gnumeric prints
# with a binary fraction's digits, and negative stocks, whole and not.
python3 - "$out/master.csv" "$work/items.csv" <<'EOF'
import sys
prices = ["3.12", "0.29", "2.14", "9.63", "7.87", "8.13", "9.20", "1.10", "0.57", "4.35", "6.17", "2.89"]
stocks = ["-4.000", "2.036", "8.072", "7.141", "35.159", "2.162", "-12.500", "0.300", "-0.070",
          "1.234", "19.990", "3.330"]
lines = [f"{20 + i};Tovar {i + 1};{p};0;0;1;0;1;1;1;0;8;2;0;;{s}\r\n"
         for i, (p, s) in enumerate(zip(prices, stocks))]
with open(sys.argv[2], "wb") as f:
    f.write(open(sys.argv[1], "rb").read() + "".join(lines).encode("cp1250"))
EOF
"$cli" --country SK convert -f 9 -t 9 -o "$out/gnumeric-master.csv" "$work/items.csv"
"$cli" --country SK convert -t xlsx -o "$work/master.xlsx" "$out/gnumeric-master.csv"
"$cli" --country SK convert -t ods -o "$work/master.ods" "$out/gnumeric-master.csv"

# The locales' own defaults, as a German or Hungarian user's ssconvert has them.
locales=$work/locales
mkdir -p "$locales"
for locale in de_DE hu_HU; do
  localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" >/dev/null 2>&1 || true
done

#   gnumeric NAME WORKBOOK LOCALE [ssconvert options...]
gnumeric() {
  local name=$1 book=$2 locale=$3
  shift 3
  env LOCPATH="$locales" LC_ALL="$locale" ssconvert "$@" "$work/master.$book" "$work/$name.csv" \
    >/dev/null 2>&1
  # edit: the title row dropped.
  tail -n +2 "$work/$name.csv" >"$out/$name.csv"
}
gnumeric gnumeric-via-xlsx xlsx C.UTF-8
gnumeric gnumeric-via-ods ods C.UTF-8
gnumeric gnumeric-de xlsx de_DE.UTF-8
gnumeric gnumeric-hu ods hu_HU.UTF-8
# The cells as shown: the configurable text export.
gnumeric gnumeric-shown-utf8 xlsx C.UTF-8 -T Gnumeric_stf:stf_assistant -O format=preserve
gnumeric gnumeric-shown-cp1250 xlsx C.UTF-8 -T Gnumeric_stf:stf_assistant \
  -O 'format=preserve charset=windows-1250'

ls -l "$out"/gnumeric-*

#!/usr/bin/env bash
# Regenerates the spreadsheet fixtures in tests/fixtures/spreadsheet/: an
# item master that Tarvex writes as CSV (Slovak module, CP1250), and the
# same master after LibreOffice Calc opened it and saved it again, in the
# ways shops do (locales, encodings, quoting, via XLSX and ODS). The tests
# convert each of them and compare with the untouched master.
#
# Needs a build (build/cli/tarvex-cli) and Debian's libreoffice-calc-nogui,
# which this script installs when it is missing. Neither the build nor the
# tests need LibreOffice: the fixtures are checked in.
#
# A few variants are edited by this script after Calc saved them, each to
# show one thing Calc does not do on its own but other programs and users
# do (marked "edit:" below): a byte order mark, E-notation bar codes, empty
# trailing columns and rows, a price typed in.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/cli/tarvex-cli
[ -x "$cli" ] || { echo "make-spreadsheet-fixtures: build first (bash scripts/run.sh types)" >&2; exit 1; }
if ! command -v soffice >/dev/null; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q libreoffice-calc-nogui
fi

out=tests/fixtures/spreadsheet
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# The items, in the column order of type 9: PLU; name; price; flag6; flag7;
# printStockInReport; allowNegativeStock; allowFractions; salesUnit;
# department; saleMode; priceRegulation; vatLevel; extraNumber; bar code;
# stock. Written in CP1250 and handed to Tarvex, whose CSV is the master.
python3 - "$work/items.csv" <<'EOF'
import sys
rows = [
    (1, "Rožok", "0.15", 0, 0, 1, 0, 1, 1, 1, 0, 8, 2, 0, "8590000000015", "25.000"),
    (2, "Chlieb tmavý", "12.30", 1, 0, 0, 1, 0, 2, 3, 1, 5, 1, 0, "8590000000022", "7.500"),
    (3, "Mlieko polotučné 1L", "5.00", 0, 1, 1, 1, 1, 8, 8, 3, 1, 6, 0, "8594001234561", "-3.250"),
    (4, 'Víno "Frankovka"', "6.49", 0, 0, 1, 0, 0, 1, 2, 0, 8, 0, 0, "96385074", "12.000"),
    (5, "Syr, údený", "3.10", 1, 1, 0, 0, 1, 3, 4, 2, 3, 3, 0, "400638133390", "4.125"),
    (6, "Żubrówka 0,5l", "14.90", 0, 0, 1, 1, 0, 1, 5, 0, 8, 4, 0, "5900343000116", "30.000"),
    (7, "Łosoś wędzony", "9.99", 0, 1, 1, 0, 1, 4, 6, 1, 2, 5, 0, "15901234123454", "2.500"),
    (8, "Pączek", "0.80", 1, 0, 0, 0, 0, 1, 7, 0, 8, 1, 0, "2000000000008", "0.000"),
    (9, "Káva 250g", "4.20", 0, 0, 1, 0, 0, 1, 1, 0, 8, 2, 0, "8586000000018", "100.000"),
    (10, "Čokoláda horká", "1.00", 0, 0, 1, 0, 0, 1, 1, 0, 8, 2, 0, "8593893000018", "48.000"),
    (11, "Jablká", "1.29", 0, 0, 1, 1, 1, 2, 2, 0, 8, 1, 0, "00000000000000", "35.750"),
    (12, "Šampón 400 ml", "3.50", 0, 0, 1, 0, 0, 1, 3, 0, 8, 2, 0, "8590000123455", "12.000"),
    (15153, "Pivo 10° 0,5l", "0.75", 0, 0, 1, 0, 0, 1, 1, 0, 8, 2, 0, "8594003840111", "240.000"),
]
with open(sys.argv[1], "wb") as f:
    for r in rows:
        f.write((";".join(str(v) for v in r) + "\r\n").encode("cp1250"))
EOF
"$cli" --country SK convert -f 9 -t 9 -o "$out/master.csv" "$work/items.csv"

# Calc: open the master as its users do (the CSV import dialog's defaults,
# semicolon, CP1250, the locale given), save as CSV with the options given,
# or first as the workbook given and that as CSV.
#   calc NAME IMPORT_LOCALE EXPORT_TOKENS [xlsx|ods|-] [SOURCE]
# Export tokens: separator, quote, charset (76 UTF-8, 65535 UTF-16, 33 CP1250, 1 CP1252), first
# line, formats, locale, quote all texts, -, save as shown.
calc() {
  local name=$1 locale=$2 export=$3 book=${4:--} source=${5:-$out/master.csv}
  [ "$book" = - ] && book=
  rm -rf "$work/calc" && mkdir "$work/calc"
  cp "$source" "$work/calc/$name.csv"
  local input="$work/calc/$name.csv" import="Text - txt - csv (StarCalc):59,34,33,1,,$locale"
  if [ -n "$book" ]; then
    soffice --headless --infilter="$import" --convert-to "$book" --outdir "$work/calc" \
      "$input" >/dev/null 2>&1
    input="$work/calc/$name.$book" import=""
  fi
  soffice --headless ${import:+--infilter="$import"} \
    --convert-to "csv:Text - txt - csv (StarCalc):$export" --outdir "$work/out" \
    "$input" >/dev/null 2>&1
  cp "$work/out/$name.csv" "$out/$name.csv"
}
calc calc-en-cp1250 1033 "59,34,33,1,,1033,false,true,true"
calc calc-en-utf8 1033 "59,34,76,1,,1033,false,true,true"
calc calc-en-comma 1033 "44,34,33,1,,1033,false,true,true"
calc calc-en-quote-all 1033 "59,34,33,1,,1033,true,true,true"
calc calc-sk 1051 "59,34,33,1,,1051,false,true,true"
calc calc-pl-utf8 1045 "59,34,76,1,,1045,false,true,true"
# edit: the Polish locale reads the price "3.10" as 10 March of the year Calc
# runs in; that year is pinned, so the fixture is the same whenever it is made.
sed -i -E 's#;(10/03)/20[0-9]{2};#;\1/2026;#' "$out/calc-pl-utf8.csv"
grep -q ';10/03/2026;' "$out/calc-pl-utf8.csv" ||
  { echo "make-spreadsheet-fixtures: Calc no longer reads 3.10 as a date in Polish" >&2; exit 1; }
calc calc-en-utf16 1033 "59,34,65535,1,,1033,false,true,true"
# Saved in Windows-1252, which lacks some of the names' letters: Calc
# writes '?' for them, and the tests expect each such name reported.
calc calc-en-cp1252 1033 "59,34,1,1,,1033,false,true,true"
# Through a workbook: the master saved as XLSX and ODS, those saved as CSV.
calc calc-via-xlsx 1033 "59,34,33,1,,1033,false,true,true" xlsx
calc calc-via-ods 1033 "59,34,33,1,,1033,false,true,true" ods
# German Calc reads the stock's '.' as a thousands separator (25.000 as
# 25000) and saves that: the save that must not replace its master. Run in
# the de_DE locale, made in a temporary folder when the system lacks it.
locales=$work/locales
mkdir -p "$locales"
localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" >/dev/null 2>&1 || true
cp "$out/master.csv" "$work/calc-de.csv"
env LOCPATH="$locales" LC_ALL=de_DE.UTF-8 soffice --headless \
  --infilter="Text - txt - csv (StarCalc):59,34,33,1,,1031" \
  --convert-to "csv:Text - txt - csv (StarCalc):59,34,33,1,,1031,false,true,true" \
  --outdir "$work/out" "$work/calc-de.csv" >/dev/null 2>&1
cp "$work/out/calc-de.csv" "$out/calc-de.csv"
# edit: a name typed as two lines in its cell (Alt+Enter), then saved by Calc.
python3 - "$out/master.csv" "$work/multiline.csv" <<'EOF'
import sys
master = open(sys.argv[1], "rb").read()
name = "Káva 250g".encode("cp1250")
assert master.count(name) == 1
open(sys.argv[2], "wb").write(master.replace(name, b'"' + name.replace(b" ", b"\n") + b'"'))
EOF
calc calc-multiline 1033 "59,34,33,1,,1033,false,true,true" - "$work/multiline.csv"

# edit: UTF-8 with a byte order mark, as Windows programs save it.
{ printf '\xEF\xBB\xBF'; cat "$out/calc-en-utf8.csv"; } >"$out/calc-utf8-bom.csv"
# edit: a price typed in the Slovak way and a row added, in the Slovak save.
python3 - "$out/calc-sk.csv" "$out/calc-sk-edited.csv" <<'EOF'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\n")
items = lines[1].split(b";")
items[2] = b"13,5"
lines[1] = b";".join(items)
lines.insert(-1, "20;Nový tovar;4;0;0;1;0;0;1;1;0;8;2;0;8590000000206;10\r".encode("cp1250"))
open(sys.argv[2], "wb").write(b"\n".join(lines))
EOF
# edit: bar codes as a spreadsheet shows long numbers in a narrow column.
sed -E 's/;([0-9])([0-9]{2})[0-9]{10};/;\1.\2E+12;/' "$out/calc-en-cp1250.csv" >"$out/calc-enotation.csv"
# edit: two empty columns and empty rows after the items, as Excel saves
# a sheet whose used range is wider than the items.
sed -E 's/\r$/;;\r/' "$out/calc-en-cp1250.csv" >"$out/calc-trailing.csv"
printf ';;;;;;;;;;;;;;;;;\r\n;;;;;;;;;;;;;;;;;\r\n' >>"$out/calc-trailing.csv"

ls -l "$out"

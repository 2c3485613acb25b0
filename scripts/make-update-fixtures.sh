#!/usr/bin/env bash
# Regenerates the fixtures of the update tests with LibreOffice Calc:
#   tests/fixtures/workbook/calc-supplier.xlsx
#     a supplier's price list: only bar codes (titled EAN, the first without
#     its leading zero, as a number column makes it) and prices (the second
#     item's changed to 13.5), made from Tarvex's workbook of the spreadsheet
#     fixtures' master by openpyxl and saved by Calc as XLSX.
# Needs a build (build/cli/tarvex-cli), Debian's libreoffice-calc-nogui and
# python3-openpyxl. Neither the build nor the tests need LibreOffice: the
# fixture is checked in.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/cli/tarvex-cli
[ -x "$cli" ] || { echo "make-update-fixtures: build first (bash scripts/run.sh types)" >&2; exit 1; }
command -v soffice >/dev/null && /usr/bin/python3 -c 'import openpyxl' ||
  { echo "make-update-fixtures: needs soffice and python3-openpyxl" >&2; exit 1; }

out=tests/fixtures/workbook
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="file://$work/profile"

"$cli" --country SK convert --to xlsx -o "$work/master.xlsx" tests/fixtures/spreadsheet/master.csv
/usr/bin/python3 - "$work/master.xlsx" "$work/supplier.xlsx" <<'PY'
import sys
import openpyxl

source, target = sys.argv[1:3]
rows = [[cell.value for cell in row] for row in openpyxl.load_workbook(source).active.iter_rows()]
at = {title: i for i, title in enumerate(rows[0])}
book = openpyxl.Workbook()
book.active.append(["EAN", "Price"])
for r, row in enumerate(rows[1:4]):
    price = 13.5 if r == 1 else float(row[at["price"]])
    book.active.append([int(row[at["barcode"]]), price])
book.save(target)
PY
rm -rf "$work/saved" && mkdir "$work/saved"
soffice --headless --norestore "-env:UserInstallation=$profile" --convert-to xlsx \
  --outdir "$work/saved" "$work/supplier.xlsx" >/dev/null 2>&1
cp "$work/saved/supplier.xlsx" "$out/calc-supplier.xlsx"

#!/usr/bin/env bash
# Regenerates the workbook fixtures in tests/fixtures/workbook/ with
# LibreOffice Calc, from the spreadsheet fixtures' item master (Slovak
# module, tests/fixtures/spreadsheet/master.csv):
#   tarvex.xlsx, tarvex.ods      the master as Tarvex writes it
#   calc-edited.xlsx, .ods       tarvex.xlsx opened in Calc, the price of the
#                                second item changed to 13.5 and an item
#                                added below the others, saved in both formats
#   calc-en.xlsx, calc-sk.ods    the master CSV opened in Calc (English and
#                                Slovak locale) and saved as a workbook: files
#                                Tarvex never wrote, bar codes made numbers
#   calc-moved.ods, gnumeric-moved.xlsx, calc-missing.xlsx
#                                tarvex.xlsx with columns moved or missing,
#                                saved by Calc and Gnumeric (see below), and
#                                in tests/fixtures/spreadsheet/ Tarvex's
#                                workbook and such sheets as their CSV
# and, not checked in, the whole way with an 18,000-item master: register
# type 13 -> XLSX -> edited and saved by Calc as XLSX and as ODS -> diff shows
# exactly the edits -> back into type 13, which holds the edited items.
# and checks that Calc shows a workbook Tarvex wrote as meant: bar codes as
# text with every digit, prices with two decimals, stock with three.
#
# Needs a build (build/cli/tarvex-cli), Debian's libreoffice-calc-nogui,
# python3-uno, gnumeric and python3-openpyxl, which this script installs
# when they are missing. Neither the
# build nor the tests need LibreOffice: the fixtures are checked in.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/cli/tarvex-cli
[ -x "$cli" ] || { echo "make-workbook-fixtures: build first (bash scripts/run.sh types)" >&2; exit 1; }
if ! command -v soffice >/dev/null || ! command -v ssconvert >/dev/null ||
  [ ! -e /usr/lib/python3/dist-packages/uno.py ] || ! /usr/bin/python3 -c 'import openpyxl'; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q libreoffice-calc-nogui python3-uno \
    gnumeric python3-openpyxl
fi

out=tests/fixtures/workbook
master=tests/fixtures/spreadsheet/master.csv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
profile="file://$work/profile"

"$cli" --country SK convert --force --to xlsx -o "$out/tarvex.xlsx" "$master"
"$cli" --country SK convert --force --to ods -o "$out/tarvex.ods" "$master"

# Calc shows what Tarvex wrote as meant (the CSV export "as shown").
for book in tarvex.xlsx tarvex.ods; do
  soffice --headless --norestore "-env:UserInstallation=$profile" \
    --convert-to "csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,false,true,true" \
    --outdir "$work/shown-$book" "$out/$book" >/dev/null 2>&1
  shown=$(sed -n 2p "$work/shown-$book"/*.csv)
  [ "$shown" = "1;Rožok;0.15;0;0;1;0;1;1;1;0;8;2;0;08590000000015;25.000" ] || {
    echo "make-workbook-fixtures: Calc shows $book's first item as: $shown" >&2
    exit 1
  }
done

# An edit by Calc itself, through its scripting bridge: `calc_edit SOURCE
# TARGET-WITHOUT-EXTENSION ROW=PRICE...` sets prices (rows counted from 1,
# the titles being row 1), adds item 20 "Nový tovar" below the others, and
# saves the workbook as XLSX and as ODS.
calc_edit() {
/usr/bin/python3 - "$work" "$@" <<'PY'
import os, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue

work, source, target = sys.argv[1:4]
prices = [edit.split("=") for edit in sys.argv[4:]]

def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p

office = subprocess.Popen(["soffice", "--headless", "--norestore", "--invisible",
                           f"-env:UserInstallation=file://{work}/bridge",
                           "--accept=pipe,name=tarvexfixtures;urp;"])
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext(
    "com.sun.star.bridge.UnoUrlResolver", local)
for _ in range(120):
    try:
        context = resolver.resolve(
            "uno:pipe,name=tarvexfixtures;urp;StarOffice.ComponentContext")
        break
    except Exception:
        time.sleep(0.5)
else:
    sys.exit("make-workbook-fixtures: Calc did not start")
desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(source)),
                                   "_blank", 0, (prop("Hidden", True),))
sheet = doc.Sheets.getByIndex(0)
for row, price in prices:
    sheet.getCellByPosition(2, int(row) - 1).setValue(float(price))  # column C: the price
cursor = sheet.createCursor()
cursor.gotoEndOfUsedArea(False)
row = cursor.RangeAddress.EndRow + 1
item = [20, "Nový tovar", 4, 0, 0, 1, 0, 0, 1, 1, 0, 8, 2, 0, "8590000000206", 10]
for column, value in enumerate(item):
    cell = sheet.getCellByPosition(column, row)
    if isinstance(value, str):
        cell.setString(value)
    else:
        cell.setValue(value)
for extension, name in (("xlsx", "Calc MS Excel 2007 XML"), ("ods", "calc8")):
    url = uno.systemPathToFileUrl(os.path.abspath(f"{target}.{extension}"))
    doc.storeToURL(url, (prop("FilterName", name),))
doc.close(True)
try:
    desktop.terminate()
except Exception:
    pass
office.wait(timeout=60)
PY
}

# The second item's price (row 3) changed to 13.5.
calc_edit "$out/tarvex.xlsx" "$out/calc-edited" 3=13.5

# Workbooks Tarvex never wrote: the master CSV opened in Calc and saved.
for entry in "calc-en xlsx 1033" "calc-sk ods 1051"; do
  set -- $entry
  cp "$master" "$work/$1.csv"
  soffice --headless --norestore "-env:UserInstallation=$profile" \
    --infilter="Text - txt - csv (StarCalc):59,34,33,1,,$3" --convert-to "$2" \
    --outdir "$out" "$work/$1.csv" >/dev/null 2>&1
done

# Sheets under titles, as people keep them: tarvex.xlsx with its price and
# stock columns swapped, without its department and VAT columns but with a
# note of its own, and partial price lists (English and Slovak titles); each
# edited by openpyxl as a user edits a sheet, then saved by Calc and by
# Gnumeric. Tarvex's own workbook saved as CSV by both (its title row).
/usr/bin/python3 - "$out/tarvex.xlsx" "$work" <<'PY'
import sys
import openpyxl

source, work = sys.argv[1:3]
rows = [[cell.value for cell in row] for row in openpyxl.load_workbook(source).active.iter_rows()]
at = {title: i for i, title in enumerate(rows[0])}

def sheet(name, columns):
    """columns: (title, member or None for a note of the user's own)"""
    book = openpyxl.Workbook()
    for r, row in enumerate(rows):
        book.active.append([title if r == 0 else row[at[member]] if member else f"note {r}"
                            for title, member in columns])
    book.save(f"{work}/{name}.xlsx")

members = rows[0]
moved = [m for m in members if m not in ("price", "stock")]
sheet("moved", [(m, m) for m in moved[:2] + ["stock"] + moved[2:] + ["price"]])
sheet("missing", [(m, m) for m in members if m not in ("department", "vatLevel")] + [("Note", None)])
sheet("partial", [("PLU", "pluNumber"), ("Name", "name"), ("Price", "price")])
sheet("partial-sk", [("Číslo PLU", "pluNumber"), ("Názov tovaru", "name"),
                     ("Cena s DPH", "price"), ("Množstvo", "stock")])
PY
calc_save() {  # calc_save SOURCE FORMAT DESTINATION
  rm -rf "$work/saved" && mkdir "$work/saved"
  soffice --headless --norestore "-env:UserInstallation=$profile" --convert-to "$2" \
    --outdir "$work/saved" "$1" >/dev/null 2>&1
  cp "$work/saved/"* "$3"
}
csv=tests/fixtures/spreadsheet
calc_csv="csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,false,true,true"
calc_save "$out/tarvex.xlsx" "$calc_csv" "$csv/calc-titled.csv"
ssconvert "$out/tarvex.xlsx" "$csv/gnumeric-titled.csv" 2>/dev/null
calc_save "$work/moved.xlsx" ods "$out/calc-moved.ods"
ssconvert "$work/moved.xlsx" "$out/gnumeric-moved.xlsx" 2>/dev/null
calc_save "$work/moved.xlsx" "$calc_csv" "$csv/calc-moved.csv"
calc_save "$work/missing.xlsx" xlsx "$out/calc-missing.xlsx"
ssconvert "$work/missing.xlsx" "$csv/gnumeric-missing.csv" 2>/dev/null
calc_save "$work/partial.xlsx" "$calc_csv" "$csv/calc-partial.csv"
ssconvert "$work/partial-sk.xlsx" "$csv/gnumeric-partial-sk.csv" 2>/dev/null

# The whole way with 18,000 items (PLU 20 is left free for the one added).
python3 - "$work/big.csv" <<'PY'
import sys

def ean13(plu):  # 859000000000 + plu and its check digit, so --strict takes it back
    body = str(859000000000 + plu)
    total = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(body))
    return body + str(-total % 10)

with open(sys.argv[1], "w", encoding="cp1250", newline="") as f:
    for plu in [p for p in range(1, 18001) if p != 20]:
        f.write(f"{plu};Tovar {plu};{plu % 500 + 1}.{plu % 100:02d};0;0;1;0;1;1;1;0;8;2;0;"
                f"0{ean13(plu)};{plu % 50}.500\r\n")
PY
"$cli" --country SK convert -t 13 -o "$work/register.dat" "$work/big.csv"
"$cli" --country SK convert -t xlsx -o "$work/big.xlsx" "$work/register.dat"
calc_edit "$work/big.xlsx" "$work/big-edited" 3=13.5 9001=0.99
for book in big-edited.xlsx big-edited.ods; do
  # diff shows exactly the edits: two prices, one item added.
  "$cli" --country SK diff --json "$work/register.dat" "$work/$book" >"$work/diff.json" || true
  /usr/bin/python3 - "$work/diff.json" "$book" <<'PY'
import json, sys
diff = json.load(open(sys.argv[1]))
changes = [(c["pluNumber"], f["member"], f["a"], f["b"]) for c in diff["changed"] for f in c["fields"]]
expected = [(2, "price", "3.02", "13.50"), (9001, "price", "2.01", "0.99")]
added = [(r["pluNumber"], r["name"]) for r in diff["onlyInB"]]
if changes != expected or added != [(20, "Nový tovar")] or diff["onlyInA"] or \
        diff["a"]["records"] != 17999 or diff["b"]["records"] != 18000:
    sys.exit(f"make-workbook-fixtures: {sys.argv[2]}: diff shows {json.dumps(diff)[:400]}")
print(f"make-workbook-fixtures: 18,000 items through {sys.argv[2]}: diff shows exactly the edits")
PY
  # Back into the register's type, which then holds the edited items.
  "$cli" --country SK convert --strict -t 13 -o "$work/back.dat" "$work/$book"
  "$cli" --country SK diff "$work/back.dat" "$work/$book" 2>/dev/null ||
    { echo "make-workbook-fixtures: $book and its type 13 differ" >&2; exit 1; }
done

ls -l "$out"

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
# and checks that Calc shows a workbook Tarvex wrote as meant: bar codes as
# text with every digit, prices with two decimals, stock with three.
#
# Needs a build (build/cli/tarvex-cli), Debian's libreoffice-calc-nogui and
# python3-uno, which this script installs when they are missing. Neither the
# build nor the tests need LibreOffice: the fixtures are checked in.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/cli/tarvex-cli
[ -x "$cli" ] || { echo "make-workbook-fixtures: build first (bash scripts/run.sh types)" >&2; exit 1; }
if ! command -v soffice >/dev/null || [ ! -e /usr/lib/python3/dist-packages/uno.py ]; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q libreoffice-calc-nogui python3-uno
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
  [ "$shown" = "1;Rožok;0.15;0;0;1;0;1;1;1;0;8;2;0;08590000000017;25.000" ] || {
    echo "make-workbook-fixtures: Calc shows $book's first item as: $shown" >&2
    exit 1
  }
done

# The edit, by Calc itself through its scripting bridge.
/usr/bin/python3 - "$out/tarvex.xlsx" "$out/calc-edited" "$work" <<'PY'
import subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue

source, target, work = sys.argv[1:4]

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
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(__import__("os").path.abspath(source)),
                                   "_blank", 0, (prop("Hidden", True),))
sheet = doc.Sheets.getByIndex(0)
# Row 3 holds the second item; column C its price.
sheet.getCellByPosition(2, 2).setValue(13.5)
cursor = sheet.createCursor()
cursor.gotoEndOfUsedArea(False)
row = cursor.RangeAddress.EndRow + 1
item = [20, "Nový tovar", 4, 0, 0, 1, 0, 0, 1, 1, 0, 8, 2, 0, "8590000000208", 10]
for column, value in enumerate(item):
    cell = sheet.getCellByPosition(column, row)
    if isinstance(value, str):
        cell.setString(value)
    else:
        cell.setValue(value)
import os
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

# Workbooks Tarvex never wrote: the master CSV opened in Calc and saved.
for entry in "calc-en xlsx 1033" "calc-sk ods 1051"; do
  set -- $entry
  cp "$master" "$work/$1.csv"
  soffice --headless --norestore "-env:UserInstallation=$profile" \
    --infilter="Text - txt - csv (StarCalc):59,34,33,1,,$3" --convert-to "$2" \
    --outdir "$out" "$work/$1.csv" >/dev/null 2>&1
done

ls -l "$out"

#!/usr/bin/env bash
# Regenerates the workbook fixtures that other programs made of Tarvex's
# own ODS (tests/fixtures/workbook/tarvex.ods, the spreadsheet fixtures'
# item master, Slovak module), each read and saved again as ODS:
#   sheetjs.ods    by SheetJS (the "xlsx" package of npm), which takes a
#                  number cell's text rather than its value
#   gnumeric.ods   by Gnumeric's ssconvert
# and checks that each converts back into the master's records.
#
# Needs a build (build/cli/tarvex-cli), node with npm (SheetJS is installed
# into a temporary folder, never into the repository) and ssconvert
# (Debian's gnumeric). Neither the build nor the tests need them: the
# fixtures are checked in.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/cli/tarvex-cli
[ -x "$cli" ] || { echo "make-reader-fixtures: build first (bash scripts/run.sh types)" >&2; exit 1; }
for tool in node npm ssconvert; do
  command -v "$tool" >/dev/null || { echo "make-reader-fixtures: $tool is missing" >&2; exit 1; }
done

out=tests/fixtures/workbook
master=tests/fixtures/spreadsheet/master.csv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" --country SK convert --force --to ods -o "$out/tarvex.ods" "$master"

(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund xlsx >/dev/null)
cat >"$work/resave.js" <<'JS'
const XLSX = require("xlsx");
const [, , source, target] = process.argv;
XLSX.writeFile(XLSX.readFile(source), target, { bookType: "ods", compression: true });
JS
NODE_PATH="$work/node_modules" node "$work/resave.js" "$out/tarvex.ods" "$out/sheetjs.ods"
ssconvert --export-type=Gnumeric_OpenCalc:odf "$out/tarvex.ods" "$out/gnumeric.ods" 2>/dev/null

"$cli" --country SK convert --force -t 9 -o "$work/master.csv" "$master"
for book in sheetjs.ods gnumeric.ods; do
  "$cli" --country SK convert --strict --force -t 9 -o "$work/back.csv" "$out/$book"
  cmp -s "$work/master.csv" "$work/back.csv" ||
    { echo "make-reader-fixtures: $book does not convert back into the master" >&2; exit 1; }
done

ls -l "$out/tarvex.ods" "$out/sheetjs.ods" "$out/gnumeric.ods"

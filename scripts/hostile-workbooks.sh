#!/usr/bin/env bash
# Makes workbooks as an attacker would (deep nesting, strings and repeats
# without end, spaces spelled out by the million, parts at the size limit)
# and runs show, convert and detect on each under a 256 MB address-space
# limit, printing the time, the peak memory and the exit status of each
# run. Every run must end within the limit and with a reason; none may be
# killed or exit 8 (out of memory).
# Usage: scripts/hostile-workbooks.sh [tarvex-cli]   (default: build/cli/tarvex-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="$(realpath "${1:-build/cli/tarvex-cli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys, zipfile
work = sys.argv[1]
MIB = 1 << 20
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')

def ods(name, table):
    with zipfile.ZipFile(f"{work}/{name}.ods", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", f"<office:document-content {NS}><office:body><office:spreadsheet>"
                   f"<table:table>{table}</table:table></office:spreadsheet></office:body>"
                   "</office:document-content>")

WORKBOOK = ('<workbook xmlns:r="r"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets>'
            '</workbook>')
RELS = ('<Relationships><Relationship Id="rId1" Type="worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')

def xlsx(name, sheet="<worksheet><sheetData/></worksheet>", shared=None, workbook=WORKBOOK):
    with zipfile.ZipFile(f"{work}/{name}.xlsx", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", RELS)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        if shared is not None:
            z.writestr("xl/sharedStrings.xml", shared)

def sheet(rows):
    return f"<worksheet><sheetData>{rows}</sheetData></worksheet>"

deep = "<a>" * 20_000_000
ods("deep-content", deep)
xlsx("deep-sheet", "<worksheet>" + deep)
xlsx("deep-workbook", workbook="<workbook>" + deep)
xlsx("deep-shared", shared="<sst>" + deep)
xlsx("shared-13m-empty", shared="<sst>" + "<si/>" * 13_000_000 + "</sst>")
flat = "<a/>" * (16 * MIB - 64)  # a part of 64 MiB less a little
xlsx("flat-sheet", sheet(flat))
xlsx("flat-every-part", sheet(flat), "<sst>" + flat + "</sst>",
     "<workbook>" + flat[:4 * MIB - 256] + WORKBOOK[len("<workbook>"):])
one = '<table:table-cell office:value-type="float" office:value="1"/>'
ods("repeat-256x4096", f'<table:table-row table:number-rows-repeated="4096">'
    f'<table:table-cell office:value-type="float" office:value="1" '
    f'table:number-columns-repeated="256"/></table:table-row>')
ods("repeat-last-column", '<table:table-row table:number-rows-repeated="100000">'
    '<table:table-cell table:number-columns-repeated="255"/>' + one + '</table:table-row>')
spaces = '<table:table-cell><text:s text:c="16777000"/></table:table-cell>'
ods("spaces-outside-paragraphs", "<table:table-row>" + spaces * 240 + "</table:table-row>" * 1 +
    ("<table:table-row>" + spaces * 240 + "</table:table-row>") * 60)
ods("spaces-in-paragraphs", ('<table:table-row><table:table-cell office:value-type="string">'
    "<text:p>" + '<text:s text:c="16000"/>' * 4 + "</text:p></table:table-cell></table:table-row>")
    * 20000)
cells = "".join(f"<c><v>{i}</v></c>" for i in range(16))
xlsx("cells-2-mib", sheet(("<row>" + cells + "</row>") * 40000))
xlsx("attributes", sheet("<row><c" + "".join(f' a{i}=""' for i in range(400_000)) + "/></row>"))
xlsx("attribute-60-mib", sheet('<row><c r="A1" x="' + "y" * (60 * MIB) + '"><v>1</v></c></row>'))
xlsx("name-60-mib", sheet("<row><c" + "y" * (60 * MIB) + "/></row>"))
xlsx("comment-60-mib", sheet("<!--" + "y" * (60 * MIB) + "--><row><c><v>1</v></c></row>"))
xlsx("text-between-cells", sheet("<row><c><v>1</v></c>" + "x" * (60 * MIB) + "</row>"))
xlsx("wide-rows", sheet('<row><c r="IV1"><v>1</v></c></row>' * 4000))
xlsx("shared-one-long", sheet(('<row><c t="s"><v>0</v></c></row>') * 100000),
     "<sst><si><t>" + "x" * (MIB - 1) + "</t></si></sst>")
PY

limit_kb=262144
printf '%-28s %-8s %8s %9s %6s  %s\n' file command seconds "peak KB" status "last message"
failed=0
for file in "$work"/*.xlsx "$work"/*.ods; do
  name="$(basename "$file")"
  for command in show convert detect; do
    case "$command" in
      show) arguments=(show --limit 1 "$file") ;;
      convert) arguments=(convert -t 9 -o "$work/out.csv" --force "$file") ;;
      detect) arguments=(detect "$file") ;;
    esac
    set +e
    (ulimit -v "$limit_kb" && /usr/bin/time -f '%e %M' -o "$work/time" \
      timeout 60 "$cli" "${arguments[@]}" >/dev/null 2>"$work/err")
    status=$?
    set -e
    read -r seconds peak < <(tail -n 1 "$work/time") || true
    printf '%-28s %-8s %8s %9s %6s  %s\n' "${name:0:28}" "$command" "$seconds" "$peak" "$status" \
      "$(tail -n 1 "$work/err" | sed "s|$work/||; s|^tarvex-cli: ||" | cut -c1-110)"
    if [ "$status" -eq 8 ] || [ "$status" -ge 124 ]; then failed=1; fi
  done
done
ls -l "$work" | awk 'NR > 1 { printf "%s %s bytes\n", $9, $5 }' >&2
exit "$failed"

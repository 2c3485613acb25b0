// OpenDocument spreadsheets: the content part written here (the zip by
// libzip), with a number style per decimal count and a text style for texts.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fields/number_shape.h"
#include "workbook/sheet.h"
#include "workbook/xml_text.h"
#include "workbook/zip_archive.h"

namespace tarvex {
namespace {

// Writes a Sheet as an ODS package by building its content XML as one string. WriteOds goes over
// the cells first to learn which decimal counts and how many columns there are, because the styles
// stand ahead of the table that uses them. It then picks a default style per column, writes the
// rows, and names a style on a cell only where the column's does not fit. The string goes into the
// zip last, with the mimetype and the manifest.
constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// Lists the parts of the package; a part added in WriteOds needs an entry here as well.
constexpr std::string_view kManifest =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
)";

// Ends with the automatic styles still open: WriteOds adds the number styles and closes the
// element. The names ceT (text), ceH (title) and ceD (default) are used again there and must
// match.
constexpr std::string_view kContentStart =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2">
<office:automatic-styles>
<number:text-style style:name="NT"><number:text-content/></number:text-style>
<style:style style:name="ceT" style:family="table-cell" style:data-style-name="NT"/>
<style:style style:name="ceH" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="ceD" style:family="table-cell"/>
)";

// A paragraph's text, its spaces kept: ODF folds a run of spaces into one
// and drops them at the paragraph's ends unless they are spelled out.
void AppendParagraph(std::string& out, std::string_view text) {
  out += "<text:p>";
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      std::size_t run = i;
      while (run < text.size() && text[run] == ' ') ++run;
      std::size_t spaces = run - i;
      // Between other characters one space can stay as it is: "a   b" has a run of 3, written as a
      // plain space and an element counting 2. At either end of the paragraph the whole run goes
      // into the element.
      if (i > 0 && run < text.size()) {
        out.push_back(' ');
        --spaces;
      }
      if (spaces > 0) out += "<text:s text:c=\"" + std::to_string(spaces) + "\"/>";
      i = run;
    } else if (text[i] == '\t') {
      out += "<text:tab/>";
      ++i;
    } else {
      // Takes everything up to the next space or tab in one piece, so that escaping works on runs
      // rather than on single characters.
      const std::size_t next = text.find_first_of(" \t", i);
      const std::size_t end = next == std::string_view::npos ? text.size() : next;
      AppendXmlEscaped(out, text.substr(i, end - i));
      i = end;
    }
  }
  out += "</text:p>";
}

void AppendText(std::string& out, std::string_view text) {
  // A line break within a cell is a new paragraph.
  std::size_t start = 0;
  // Runs at least once, so an empty text still gives one empty paragraph, and a line break at the
  // end gives an empty last one. CContent in the reader joins the paragraphs with line breaks
  // again.
  while (true) {
    std::size_t end = text.find('\n', start);
    AppendParagraph(out, text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// The data style for a decimal count, "N2" for 2; the cell style that refers to it is "ce2".
std::string NumberStyle(int decimals) { return "N" + std::to_string(decimals); }

// `value` ("-12.5") as its number format with `decimals` shows it ("-12.50"),
// rounded half away from zero as a spreadsheet rounds. Readers that take a
// cell's text rather than its value (SheetJS) see this; a value of another
// form, or without decimals, is shown as written.
std::string ShownNumber(std::string_view value, int decimals) {
  // An ASCII minus at most, integer digits, a full stop and digits after it.
  const number_shape::Shape shape = number_shape::ReadShape(value);
  if (decimals < 0 || shape.begin != 0 || shape.end != value.size() || shape.integerDigits == 0 ||
      (shape.sign != number_shape::Sign::kNone && value.front() != '-') ||
      (shape.separator != 0 && shape.separator != '.')) {
    return std::string(value);
  }
  const bool negative = shape.sign == number_shape::Sign::kMinus;
  const std::string_view whole = shape.Integer(value);
  const std::string_view fraction = shape.Fraction(value);
  const auto kept = static_cast<std::size_t>(decimals);
  std::string digits(whole);
  digits += fraction.substr(0, kept);
  digits.append(kept - std::min(kept, fraction.size()), '0');
  if (fraction.size() > kept && fraction[kept] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  std::string shown = negative && digits.find_first_not_of('0') != std::string::npos ? "-" : "";
  shown += std::string_view(digits).substr(0, digits.size() - kept);
  if (kept > 0) {
    shown.push_back('.');
    shown += std::string_view(digits).substr(digits.size() - kept);
  }
  return shown;
}

}  // namespace

bool WriteOds(const Sheet& sheet, const std::string& sheetName, std::vector<std::uint8_t>* out,
              std::string* error) {
  std::set<int> decimals;
  std::size_t columns = 0;
  for (const SheetRow& row : sheet.rows) {
    columns = std::max(columns, row.size());
    for (const SheetCell& cell : row) {
      if (cell.kind == SheetCell::Kind::kNumber && cell.decimals >= 0)
        decimals.insert(cell.decimals);
    }
  }

  std::string content(kContentStart);
  for (const int d : decimals) {
    content += "<number:number-style style:name=\"" + NumberStyle(d) +
               "\"><number:number number:decimal-places=\"" + std::to_string(d) +
               "\" number:min-decimal-places=\"" + std::to_string(d) +
               "\" number:min-integer-digits=\"1\"/></number:number-style>\n";
    content += "<style:style style:name=\"ce" + std::to_string(d) +
               "\" style:family=\"table-cell\" style:data-style-name=\"" + NumberStyle(d) +
               "\"/>\n";
  }
  content +=
      "</office:automatic-styles>\n<office:body><office:spreadsheet><table:table table:name=\"";
  AppendXmlEscaped(content, sheetName);
  content += "\">";
  // Each column's cells take the style of the column (text, or an amount's
  // decimals), so that the cells need not name one.
  std::vector<std::string> columnStyles(columns, "ceD");
  if (sheet.rows.size() > 1) {
    for (std::size_t c = 0; c < columns; ++c) {
      for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
        if (c >= sheet.rows[r].size() || sheet.rows[r][c].Empty()) continue;
        const SheetCell& cell = sheet.rows[r][c];
        if (cell.kind == SheetCell::Kind::kText) {
          columnStyles[c] = "ceT";
        } else if (cell.decimals >= 0) {
          columnStyles[c] = "ce" + std::to_string(cell.decimals);
        }
        break;
      }
    }
  }
  for (const std::string& style : columnStyles) {
    content += "<table:table-column table:default-cell-style-name=\"" + style + "\"/>";
  }
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    if (r == 0) content += "<table:table-header-rows>";
    content += "<table:table-row>";
    const SheetRow& row = sheet.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      const SheetCell& cell = row[c];
      // A cell whose style is not its column's names it.
      std::string style;
      if (r == 0 && !cell.Empty()) {
        style = "ceH";
      } else if (cell.kind == SheetCell::Kind::kText && columnStyles[c] != "ceT") {
        style = "ceT";
      } else if (cell.kind == SheetCell::Kind::kNumber && cell.decimals >= 0 &&
                 columnStyles[c] != "ce" + std::to_string(cell.decimals)) {
        style = "ce" + std::to_string(cell.decimals);
      }
      content += "<table:table-cell";
      if (!style.empty()) content += " table:style-name=\"" + style + "\"";
      switch (cell.kind) {
        case SheetCell::Kind::kEmpty: content += "/>"; break;
        case SheetCell::Kind::kNumber:
          // The value, and beside it the text the cell's number format
          // shows, as every spreadsheet writes them.
          content += " office:value-type=\"float\" office:value=\"";
          AppendXmlEscaped(content, cell.value);
          content += "\">";
          AppendParagraph(content, ShownNumber(cell.value, cell.decimals));
          content += "</table:table-cell>";
          break;
        case SheetCell::Kind::kText:
          content += " office:value-type=\"string\">";
          AppendText(content, cell.value);
          content += "</table:table-cell>";
          break;
      }
    }
    content += "</table:table-row>";
    if (r == 0) content += "</table:table-header-rows>\n";
  }
  content += "</table:table></office:spreadsheet></office:body></office:document-content>\n";

  CZipWriter zip;
  zip.Add("mimetype", std::string(kMimeType), true);
  zip.Add("META-INF/manifest.xml", std::string(kManifest));
  zip.Add("content.xml", std::move(content));
  return zip.Finish(out, error);
}

}  // namespace tarvex

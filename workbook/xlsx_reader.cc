// The first sheet of an Office Open XML workbook: the workbook part names
// it, its relationships say where it is, shared strings hold most texts.
#include <bitset>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/sheet.h"
#include "workbook/sheet_builder.h"
#include "workbook/xml_events.h"
#include "workbook/zip_archive.h"

namespace tarvex {
namespace {

// A hex digit's value, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two or three bytes suffice beyond ASCII, because four hex digits end at 0xFFFF. For example
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// A workbook's text with its escapes undone: characters XML cannot hold
// (a carriage return, control characters) stand as "_xHHHH_", and a "_x"
// that is text as "_x005F_x".
std::string Unescaped(std::string_view text) {
  // Texts without "_x" hold no escape and are copied whole.
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      unsigned code = 0;
      bool hex = true;
      for (std::size_t k = 2; k < 6 && hex; ++k) {
        const int digit = HexValue(text[i + k]);
        hex = digit >= 0;
        code = code * 16 + static_cast<unsigned>(digit);
      }
      // A surrogate half is no character of its own: left as written.
      if (hex && (code < 0xD800 || code > 0xDFFF)) {
        AppendUtf8(out, code);
        // With the loop's own step this passes all seven characters, and the result is not scanned
        // again. So "_x005F_x000D_" gives "_" and then the literal "x000D_", not a carriage
        // return.
        i += 6;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The relationship id of the first sheet the workbook lists.
class CFirstSheet : public CXmlEvents {
 public:
  std::string id;
  void Start(std::string_view name, const char** attributes) override {
    // The first sheet with an id wins; one without an id is passed over for the next.
    if (name != "sheet" || !id.empty()) return;
    if (const char* value = Attribute(attributes, "id")) id = value;
  }
  void End(std::string_view) override {}
};

// Where the relationship `id` points.
class CRelationshipTarget : public CXmlEvents {
 public:
  explicit CRelationshipTarget(std::string id) : m_id(std::move(id)) {}
  std::string target;
  void Start(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    const char* id = Attribute(attributes, "Id");
    const char* value = Attribute(attributes, "Target");
    // The target stays empty when no relationship matches, which the caller takes as a sign to use
    // the usual sheet part.
    if (id && value && m_id == id) target = value;
  }
  void End(std::string_view) override {}

 private:
  std::string m_id;
};

// The shared strings, each the text of its runs (phonetic hints left out),
// held end to end: a workbook of a million empty strings costs their ends,
// not a million strings.
class CSharedStrings : public CXmlEvents {
 public:
  std::size_t Count() const { return m_ends.size(); }
  std::string_view At(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_text).substr(begin, m_ends[index] - begin);
  }

  void Start(std::string_view name, const char**) override {
    if (name == "si") {
      // No sheet has more cells to name them.
      if (m_ends.size() == kMaxSheetCells) {
        return Stop("more than " + std::to_string(kMaxSheetCells) + " shared strings");
      }
      m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
      m_inItem = true;
    } else if (name == "rPh") {
      m_inPhonetic = true;
    } else if (name == "t") {
      m_inText = m_inItem && !m_inPhonetic;
    }
  }
  void End(std::string_view name) override {
    if (name == "si") m_inItem = false;
    if (name == "rPh") m_inPhonetic = false;
    if (name == "t") m_inText = false;
  }
  void Text(std::string_view text) override {
    if (!m_inText) return;
    if (text.size() > kMaxSheetTextBytes - m_text.size()) {
      Stop("more than " + std::to_string(kMaxSheetTextBytes >> 20) + " MiB of shared strings");
      return;
    }
    m_text.append(text);
    m_ends.back() = static_cast<std::uint32_t>(m_text.size());
  }

 private:
  std::string m_text;
  std::vector<std::uint32_t> m_ends;  // where each string ends in m_text
  bool m_inItem = false;
  bool m_inPhonetic = false;
  bool m_inText = false;
};

// The column (from 0) of a cell reference such as "AB12"; -1 when it has none.
long ColumnOf(const char* reference) {
  // Letters count in base 26 with A as 1, and the final step back makes it zero-based: "A1" gives
  // 0, and "AB12" gives 1 * 26 + 2 - 1 = 27. Reading stops at the first character that is no
  // letter, so the row number is not looked at.
  long column = 0;
  int letters = 0;
  for (const char* p = reference; *p; ++p) {
    const char c = *p;
    if (c >= 'A' && c <= 'Z') {
      column = column * 26 + (c - 'A' + 1);
    } else if (c >= 'a' && c <= 'z') {
      column = column * 26 + (c - 'a' + 1);
    } else {
      break;
    }
    // Spreadsheets stop at XFD; more letters is no reference.
    if (++letters > 3) return -1;
  }
  return letters == 0 ? -1 : column - 1;
}

class CWorksheet : public CXmlEvents {
 public:
  CWorksheet(const CSharedStrings& shared, Sheet* sheet) : m_shared(shared), m_builder(sheet) {}

  void Start(std::string_view name, const char** attributes) override {
    // Spreadsheets show the rows of sheetData only; a row anywhere else is
    // no part of the sheet (LibreOffice leaves it out too).
    if (name == "sheetData") {
      m_inSheetData = true;
    } else if (!m_inSheetData) {
      return;
    } else if (name == "row") {
      m_inRow = true;
    } else if (m_inRow && name == "c") {
      m_inCell = true;
      m_type = "n";
      if (const char* type = Attribute(attributes, "t")) m_type = type;
      m_column = m_builder.Column();
      if (const char* reference = Attribute(attributes, "r")) {
        const long column = ColumnOf(reference);
        if (column < 0) return Stop(std::string("a cell named \"") + reference + "\"");
        m_column = static_cast<std::size_t>(column);
        // A cell named twice in a row would stand where another is, and
        // readers differ on which one wins. (Columns past the limit are
        // refused when the cell is placed.)
        if (m_column < m_named.size()) {
          if (m_named[m_column]) return Stop(std::string("two cells named ") + reference);
          m_named[m_column] = true;
        }
      }
      m_value.clear();
      m_inlineText.clear();
    } else if (m_inCell && name == "v") {
      m_inValue = true;
    } else if (m_inCell && name == "is") {
      m_inInline = true;
    } else if (m_inInline && name == "rPh") {
      m_inPhonetic = true;
    } else if (m_inInline && name == "t") {
      m_inText = !m_inPhonetic;
    }
  }

  void End(std::string_view name) override {
    if (name == "v") {
      m_inValue = false;
    } else if (name == "t") {
      m_inText = false;
    } else if (name == "rPh") {
      m_inPhonetic = false;
    } else if (name == "is") {
      m_inInline = false;
    } else if (name == "c" && m_inCell) {
      m_inCell = false;
      if (!m_builder.Put(m_column, Cell())) Stop(m_builder.Error());
    } else if (name == "row" && m_inRow) {
      m_inRow = false;
      m_named.reset();
      if (!m_builder.EndRow()) Stop(m_builder.Error());
    } else if (name == "sheetData") {
      m_inSheetData = false;
    }
  }

  void Text(std::string_view text) override {
    if (m_inValue) {
      m_value.append(text);
    } else if (m_inText) {
      m_inlineText.append(text);
    }
    if (m_value.size() + m_inlineText.size() > kMaxCellTextBytes) Stop(CellTooLarge());
  }

 private:
  SheetCell Cell() {
    if (m_type == "inlineStr") return TextCell(m_inlineText);
    if (m_value.empty()) return {};
    if (m_type == "s") {
      std::size_t index = 0;
      const auto [end, ec] =
          std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
      if (ec != std::errc() || end != m_value.data() + m_value.size() ||
          index >= m_shared.Count()) {
        Stop("a cell names shared string " + m_value + ", which the workbook lacks");
        return {};
      }
      return TextCell(m_shared.At(index));
    }
    if (m_type == "n" || m_type == "b") return SheetCell::Number(std::move(m_value));
    // "str" (a formula's text), "e" (an error such as #N/A), "d" (a date).
    return TextCell(m_value);
  }

  // A text cell of `text` with its escapes undone; a character no item may
  // hold refuses the workbook.
  SheetCell TextCell(std::string_view text) {
    std::string value = Unescaped(text);
    if (value.find('\0') != std::string::npos) {
      Stop("a cell holds the character U+0000 (_x0000_), which no item may hold");
      return {};
    }
    return SheetCell::Text(std::move(value));
  }

  const CSharedStrings& m_shared;
  CSheetBuilder m_builder;
  bool m_inSheetData = false;
  bool m_inRow = false;
  std::bitset<kMaxSheetColumns> m_named;  // the columns of the row's cells named so far
  bool m_inCell = false;
  bool m_inValue = false;
  bool m_inInline = false;
  bool m_inText = false;
  bool m_inPhonetic = false;
  std::string m_type;
  std::size_t m_column = 0;
  std::string m_value;
  std::string m_inlineText;
};

// `target` of a relationship of "xl/workbook.xml", as a part name.
std::string PartOf(std::string_view target) {
  // A leading slash means a path from the archive's root, and part names have none:
  // "/xl/worksheets/sheet1.xml" just loses it. Other targets are relative to the workbook's
  // folder, so "worksheets/sheet1.xml" gets "xl/" put in front.
  if (target.starts_with('/')) return std::string(target.substr(1));
  return "xl/" + std::string(target);
}

}  // namespace

bool ReadXlsxSheet(std::span<const std::uint8_t> bytes, Sheet* sheet, std::string* error,
                   const std::atomic<bool>* stop) {
  const std::unique_ptr<CZipReader> zip = CZipReader::Open(bytes, error, stop);
  if (!zip) return false;
  // Each part is parsed as it is unpacked, never held whole.
  std::size_t elements = kMaxXmlElements;
  auto parse = [&](CXmlEvents& events, const std::string& part,
                   std::size_t limit = kMaxWorkbookPartBytes) {
    events.SetStop(stop);
    events.SetElementBudget(&elements);
    return events.Parse([&](const CXmlEvents::PieceSink& sink,
                            std::string* e) { return zip->Stream(part, limit, sink, e); },
                        error);
  };
  CFirstSheet first;
  if (!parse(first, "xl/workbook.xml", kMaxWorkbookListBytes)) return false;
  if (first.id.empty()) {
    *error = "the workbook has no sheet";
    return false;
  }
  std::string sheetPart = "xl/worksheets/sheet1.xml";
  if (zip->Has("xl/_rels/workbook.xml.rels")) {
    CRelationshipTarget target(first.id);
    if (!parse(target, "xl/_rels/workbook.xml.rels", kMaxWorkbookListBytes)) return false;
    if (!target.target.empty()) sheetPart = PartOf(target.target);
  }
  CSharedStrings shared;
  if (zip->Has("xl/sharedStrings.xml") && !parse(shared, "xl/sharedStrings.xml")) return false;
  if (!zip->Has(sheetPart)) {
    *error = "the part " + sheetPart + " is missing";
    return false;
  }
  sheet->rows.clear();
  CWorksheet worksheet(shared, sheet);
  return parse(worksheet, sheetPart);
}

bool ReadXlsxSheetXml(std::string_view sheetXml, std::string_view sharedStringsXml, Sheet* sheet,
                      std::string* error) {
  std::size_t elements = kMaxXmlElements;
  CSharedStrings shared;
  shared.SetElementBudget(&elements);
  if (!sharedStringsXml.empty() && !shared.Parse(sharedStringsXml, error)) return false;
  sheet->rows.clear();
  CWorksheet worksheet(shared, sheet);
  worksheet.SetElementBudget(&elements);
  return worksheet.Parse(sheetXml, error);
}

}  // namespace tarvex

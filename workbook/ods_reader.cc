// The first table of an OpenDocument spreadsheet's content part. Cells and
// rows may stand for several ("repeated"), which LibreOffice uses for runs
// of equal or empty cells up to the sheet's last column and row.
#include <charconv>
#include <string>
#include <string_view>

#include "workbook/sheet.h"
#include "workbook/sheet_builder.h"
#include "workbook/workbook_format.h"
#include "workbook/xml_events.h"
#include "workbook/zip_archive.h"

namespace tarvex {
namespace {

// A repeat count as the file says it; 1 when it says none, 0 when it is no count.
std::size_t RepeatOf(const char* text) {
  // A missing attribute means a single cell, row or space, so a caller gets 0 only for a count
  // that was written.
  if (!text) return 1;
  std::size_t n = 0;
  const std::string_view s(text);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The whole text must be digits that fit: "3x", "+3" and an overflowing count all give 0, as a
  // written "0" does, and callers refuse 0 as unreadable.
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return n;
}

// Turns parser events into builder calls. Start notes what is open, Text gathers a cell's
// paragraphs, and the end of a cell or row hands it to the builder, which keeps the position and
// the limits. Names are compared without a namespace prefix.
class CContent : public CXmlEvents {
 public:
  explicit CContent(Sheet* sheet) : m_builder(sheet) {}

  void Start(std::string_view name, const char** attributes) override {
    if (m_done) return;
    if (name == "table") {
      // Tables can nest inside cells. Only events at depth 1 are used, so an inner table's rows
      // cannot mix with the outer ones.
      if (++m_tableDepth == 1) m_inTable = true;
      return;
    }
    if (!m_inTable || m_tableDepth != 1) return;
    // Once inside a note, every element counts one level and every end takes one off. A note
    // holding one paragraph goes 1, 2, 1, 0, and that paragraph never joins the cell's text.
    if (m_annotationDepth > 0 || name == "annotation") {
      ++m_annotationDepth;
      return;
    }
    if (name == "table-row") {
      // Kept until the row ends, because the builder can repeat a row only when its cells are
      // known.
      m_rowRepeat = RepeatOf(Attribute(attributes, "number-rows-repeated"));
      if (m_rowRepeat == 0) Stop("a row repeated an unreadable number of times");
    } else if (name == "table-cell" || name == "covered-table-cell") {
      StartCell(name == "covered-table-cell", attributes);
    } else if (m_inCell && name == "p") {
      // The break goes before each paragraph but the first: "a" and "b" make "a\nb", with none
      // trailing.
      if (m_paragraphs++ > 0) m_text.push_back('\n');
      ++m_inParagraph;
    } else if (m_inCell && m_inParagraph > 0) {
      StartInParagraph(name, attributes);
    }
  }

  void End(std::string_view name) override {
    if (m_done) return;
    if (name == "table") {
      if (--m_tableDepth == 0 && m_inTable) {
        // Only the first table is read.
        m_inTable = false;
        m_done = true;
      }
      return;
    }
    if (!m_inTable || m_tableDepth != 1) return;
    if (m_annotationDepth > 0) {
      --m_annotationDepth;
      return;
    }
    if (name == "p" && m_inParagraph > 0) {
      --m_inParagraph;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      EndCell();
    } else if (name == "table-row") {
      if (!m_builder.EndRow(m_rowRepeat)) Stop(m_builder.Error());
    }
  }

  void Text(std::string_view text) override {
    // Drops what stands between elements, such as indentation. Text in a span still counts, as its
    // paragraph is open.
    if (!m_inCell || m_annotationDepth > 0 || m_inParagraph == 0) return;
    if (text.size() > kMaxCellTextBytes - m_text.size()) return Stop(CellTooLarge());
    m_text.append(text);
  }

  bool SawTable() const { return m_done || m_inTable; }

 private:
  void StartCell(bool covered, const char** attributes) {
    m_inCell = true;
    m_paragraphs = 0;
    m_inParagraph = 0;
    m_text.clear();
    m_number.clear();
    m_cellRepeat = RepeatOf(Attribute(attributes, "number-columns-repeated"));
    if (m_cellRepeat == 0) return Stop("a cell repeated an unreadable number of times");
    m_isNumber = false;
    if (covered) return;  // the hidden part of a merged cell
    const char* type = Attribute(attributes, "value-type");
    if (!type) return;
    const std::string_view kind(type);
    // The stored value is taken, not the text shown: 12.5 displayed as "12.50" gives "12.5". Other
    // kinds, dates among them, and numbers without a value fall back to their paragraphs.
    if (kind == "float" || kind == "percentage" || kind == "currency") {
      if (const char* value = Attribute(attributes, "value")) {
        m_number = value;
        m_isNumber = true;
      }
    } else if (kind == "boolean") {
      if (const char* value = Attribute(attributes, "boolean-value")) {
        m_number = std::string_view(value) == "true" ? "1" : "0";
        m_isNumber = true;
      }
    }
  }

  // Spaces, tabs and line breaks spelled out; only a paragraph's count,
  // as only its text is the cell's.
  void StartInParagraph(std::string_view name, const char** attributes) {
    if (name == "s") {
      const std::size_t spaces = RepeatOf(Attribute(attributes, "c"));
      if (spaces == 0) return Stop("spaces repeated an unreadable number of times");
      if (spaces > kMaxCellTextBytes - m_text.size()) return Stop(CellTooLarge());
      m_text.append(spaces, ' ');
    } else if (name == "tab" || name == "line-break") {
      if (m_text.size() == kMaxCellTextBytes) return Stop(CellTooLarge());
      m_text.push_back(name == "tab" ? '\t' : '\n');
    }
  }

  void EndCell() {
    m_inCell = false;
    SheetCell cell;
    if (m_isNumber) {
      // A number wins over its paragraphs, which only repeat it as displayed.
      cell = SheetCell::Number(std::move(m_number));
    } else if (m_paragraphs > 0) {
      cell = SheetCell::Text(std::move(m_text));
    }
    // The file gives no column, so the builder's is used: after a cell in column 0 and an empty
    // one repeated 3 times, the next lands in column 4.
    if (!m_builder.Put(m_builder.Column(), std::move(cell), m_cellRepeat)) {
      Stop(m_builder.Error());
    }
  }

  CSheetBuilder m_builder;
  int m_tableDepth = 0;
  bool m_inTable = false;
  bool m_done = false;
  int m_annotationDepth = 0;
  std::size_t m_rowRepeat = 1;
  std::size_t m_cellRepeat = 1;
  bool m_inCell = false;
  bool m_isNumber = false;
  int m_paragraphs = 0;
  int m_inParagraph = 0;
  std::string m_text;
  std::string m_number;
};

// Reads the first table of the content part that `source` hands over.
bool ReadContent(const CXmlEvents::PieceSource& source, Sheet* sheet, std::string* error,
                 const std::atomic<bool>* stop) {
  // The builder counts rows already in the sheet and treats the first as possible titles, so it
  // must start empty. A later failure can leave the rows read so far.
  sheet->rows.clear();
  CContent content(sheet);
  content.SetStop(stop);
  if (!content.Parse(source, error)) return false;
  // A table without rows passes; only a missing table is refused.
  if (!content.SawTable()) {
    *error = "the spreadsheet has no table";
    return false;
  }
  return true;
}

}  // namespace

bool ReadOdsSheet(std::span<const std::uint8_t> bytes, Sheet* sheet, std::string* error,
                  const std::atomic<bool>* stop) {
  const std::unique_ptr<CZipReader> zip = CZipReader::Open(bytes, error, stop);
  if (!zip) return false;
  // A file without this entry is still tried; if present, it must match exactly.
  if (zip->Has("mimetype")) {
    std::string mimeType;
    if (!zip->Read("mimetype", kMaxMimeTypeBytes, &mimeType, error)) return false;
    if (mimeType != kOdsMimeType) {
      *error = "an OpenDocument file of another kind (" + mimeType.substr(0, 80) + ")";
      return false;
    }
  }
  // Parsed as it is unpacked, never held whole.
  return ReadContent(
      [&zip](const CXmlEvents::PieceSink& sink, std::string* e) {
        return zip->Stream("content.xml", kMaxWorkbookPartBytes, sink, e);
      },
      sheet, error, stop);
}

// Takes the same path as the zipped file from here on, with the XML as one piece and no way to
// stop it early.
bool ReadOdsContentXml(std::string_view contentXml, Sheet* sheet, std::string* error) {
  return ReadContent(
      [contentXml](const CXmlEvents::PieceSink& sink, std::string*) { return sink(contentXml); },
      sheet, error, nullptr);
}

}  // namespace tarvex

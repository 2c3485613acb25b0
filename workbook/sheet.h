// One sheet of a workbook as Tarvex holds it between a workbook file and the
// CSV of its items: rows of cells, each empty, a number or a text.
#ifndef TARVEX_WORKBOOK_SHEET_H_
#define TARVEX_WORKBOOK_SHEET_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvex {

struct SheetCell {
  enum class Kind : std::uint8_t { kEmpty, kNumber, kText };
  Kind kind = Kind::kEmpty;
  // kNumber: the number as the file writes it ("12.5", "1.5E-3"); kText: UTF-8.
  std::string value;
  // kNumber: the decimals its number format shows (written only).
  std::int8_t decimals = -1;

  static SheetCell Number(std::string value, std::int8_t decimals = -1) {
    return {Kind::kNumber, std::move(value), decimals};
  }
  static SheetCell Text(std::string value) { return {Kind::kText, std::move(value), -1}; }
  bool Empty() const { return kind == Kind::kEmpty; }
};

using SheetRow = std::vector<SheetCell>;

struct Sheet {
  std::vector<SheetRow> rows;  // wholly empty rows are not kept
};

// What a workbook may hold before it is refused as no item master: more
// than these would not fit the largest source anyway, and they keep a
// damaged or hostile file from taking unbounded memory or time.
inline constexpr std::size_t kMaxSheetColumns = 256;
inline constexpr std::size_t kMaxSheetRows = 100'000;
// Cells held, empty ones before the last of a row included: a line of the
// CSV type's 16 items is at least 33 bytes, so no sheet of more cells makes
// items within the 2 MiB of a source (and each held cell costs 40 bytes).
inline constexpr std::size_t kMaxSheetCells = 1'048'576;
inline constexpr std::size_t kMaxSheetTextBytes = 16u << 20;  // all cell texts together
// One cell's text, spelled-out spaces and repeated runs included: far more
// than any item holds, and what keeps one element from costing megabytes.
inline constexpr std::size_t kMaxCellTextBytes = 64u << 10;
inline constexpr std::size_t kMaxWorkbookPartBytes = 64u << 20;  // one part, unpacked
// The parts that only list sheets and where they are: a few hundred bytes
// in any workbook, and each megabyte of XML takes its time to parse.
inline constexpr std::size_t kMaxWorkbookListBytes = 4u << 20;

// Why a cell is refused for passing kMaxCellTextBytes.
inline std::string CellTooLarge() {
  return "a cell too large (more than " + std::to_string(kMaxCellTextBytes >> 10) + " KiB of text)";
}

// Reads the first sheet of an XLSX or ODS workbook. On failure returns
// false with `*error` saying why, in words for people ("the workbook has no
// sheet", "a cell beyond column 256"). The reading ends, refused, when
// `*stop` becomes true (null: never); it is looked at all along.
bool ReadXlsxSheet(std::span<const std::uint8_t> bytes, Sheet* sheet, std::string* error,
                   const std::atomic<bool>* stop = nullptr);
bool ReadOdsSheet(std::span<const std::uint8_t> bytes, Sheet* sheet, std::string* error,
                  const std::atomic<bool>* stop = nullptr);

// The readers' second stage, on parts already unpacked: the XML of an XLSX
// worksheet with that of its shared strings (empty when it has none), and
// the content part of an ODS file.
bool ReadXlsxSheetXml(std::string_view sheetXml, std::string_view sharedStringsXml, Sheet* sheet,
                      std::string* error);
bool ReadOdsContentXml(std::string_view contentXml, Sheet* sheet, std::string* error);

// Writes `sheet` as a one-sheet workbook named `sheetName`; the first row
// is a title row, kept in view and bold. A number cell with `decimals`
// gets the number format of those decimals ("0.00"), so that a spreadsheet
// shows and keeps them. libxlsxwriter's temporary files go to
// `temporaryFolder` (empty: the system's).
bool WriteXlsx(const Sheet& sheet, const std::string& sheetName, std::vector<std::uint8_t>* out,
               std::string* error, const std::string& temporaryFolder = {});
bool WriteOds(const Sheet& sheet, const std::string& sheetName, std::vector<std::uint8_t>* out,
              std::string* error);

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_SHEET_H_

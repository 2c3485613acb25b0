// Builds a Sheet cell by cell as a workbook reader meets them, within the
// limits of sheet.h: both formats may say "this cell N times" and "this row
// N times", which a hostile file can make as large as it likes. Repeats are
// counted against the limits before anything is built, and so are the
// items the sheet's rows will make: no more than a source may hold.
#ifndef TARVEX_WORKBOOK_SHEET_BUILDER_H_
#define TARVEX_WORKBOOK_SHEET_BUILDER_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/source_analysis.h"
#include "workbook/sheet.h"

namespace tarvex {

class CSheetBuilder {
 public:
  explicit CSheetBuilder(Sheet* sheet) : m_sheet(sheet) {}

  // Places `cell` at column `column` (from 0) of the current row, `repeat`
  // times (none: nothing is placed). Empty cells only move the column.
  // False when a limit is passed.
  bool Put(std::size_t column, SheetCell cell, std::size_t repeat = 1) {
    if (cell.Empty() || repeat == 0) {
      // Spreadsheets pad rows with empty cells up to their last column; a
      // count beyond any column only has to stay one.
      m_column = repeat > kBeyondColumns - std::min(column, kBeyondColumns) ? kBeyondColumns
                                                                            : column + repeat;
      return true;
    }
    if (column >= kMaxSheetColumns || repeat > kMaxSheetColumns - column) {
      return Fail("a cell beyond column " + std::to_string(kMaxSheetColumns));
    }
    if (cell.value.size() > kMaxCellTextBytes) return Fail(CellTooLarge());
    // Each item is at least a character.
    m_rowItemBytes += std::max<std::size_t>(cell.value.size(), 1) * repeat;
    m_textBytes += cell.value.size() * repeat;
    if (m_textBytes > kMaxSheetTextBytes) {
      return Fail("more than " + std::to_string(kMaxSheetTextBytes >> 20) + " MiB of cell text");
    }
    if (m_row.size() < column + repeat) {
      if (m_cells + column + repeat > kMaxSheetCells) return TooManyCells();
      m_row.resize(column + repeat);
    }
    for (std::size_t i = 1; i < repeat; ++i) m_row[column + i] = cell;
    m_row[column] = std::move(cell);
    m_column = column + repeat;
    return true;
  }
  // The next cell's column when the file does not say it.
  std::size_t Column() const { return m_column; }

  // Ends the current row, kept `repeat` times unless it is empty (none:
  // the row is dropped).
  bool EndRow(std::size_t repeat = 1) {
    m_column = 0;
    const std::size_t itemBytes = m_rowItemBytes;
    m_rowItemBytes = 0;
    if (repeat == 0) m_row.clear();
    if (m_row.empty()) return true;
    if (repeat > kMaxSheetRows - m_sheet->rows.size()) {
      return Fail("more than " + std::to_string(kMaxSheetRows) + " rows");
    }
    if (m_row.size() * repeat > kMaxSheetCells - m_cells) return TooManyCells();
    // A line: its items, a separator between each two and the line end.
    // The first row may be titles, which make no line.
    const std::size_t lines = m_sheet->rows.empty() ? repeat - 1 : repeat;
    const std::size_t lineBytes = itemBytes + m_row.size() + 1;
    if (lines > 0 && lineBytes * lines > kMaxSourceSize - m_csvBytes) {
      return Fail("the sheet's items pass the " + std::to_string(kMaxSourceSize >> 20) +
                  " MiB a source may hold");
    }
    m_csvBytes += lineBytes * lines;
    m_cells += m_row.size() * repeat;
    m_textBytes += TextBytes() * (repeat - 1);
    if (m_textBytes > kMaxSheetTextBytes) {
      return Fail("more than " + std::to_string(kMaxSheetTextBytes >> 20) + " MiB of cell text");
    }
    for (std::size_t i = 1; i < repeat; ++i) m_sheet->rows.push_back(m_row);
    m_sheet->rows.push_back(std::move(m_row));
    m_row.clear();
    return true;
  }

  const std::string& Error() const { return m_error; }

 private:
  bool TooManyCells() { return Fail("more than " + std::to_string(kMaxSheetCells) + " cells"); }
  bool Fail(std::string error) {
    if (m_error.empty()) m_error = std::move(error);
    return false;
  }
  std::size_t TextBytes() const {
    std::size_t n = 0;
    for (const SheetCell& cell : m_row) n += cell.value.size();
    return n;
  }

  // A column past every one a cell may take.
  static constexpr std::size_t kBeyondColumns = kMaxSheetColumns + 1;

  Sheet* m_sheet;
  SheetRow m_row;
  std::size_t m_column = 0;
  std::size_t m_rowItemBytes = 0;  // the current row's items, at least
  std::size_t m_csvBytes = 0;      // the lines of the rows kept, at least
  std::size_t m_textBytes = 0;
  std::size_t m_cells = 0;  // in the rows kept
  std::string m_error;
};

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_SHEET_BUILDER_H_

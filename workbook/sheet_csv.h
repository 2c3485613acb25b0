// A workbook holds the items of the CSV type (type 9), one column per item,
// with cells typed so that a spreadsheet keeps them: numbers as numbers,
// prices and stock with the number format of their decimals, names and bar
// codes as text. These are the two ways between such a sheet and the CSV
// the conversion types read and write.
#ifndef TARVEX_WORKBOOK_SHEET_CSV_H_
#define TARVEX_WORKBOOK_SHEET_CSV_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/column_titles.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "workbook/sheet.h"

namespace tarvex {

struct WorkbookColumn {
  enum class Kind : std::uint8_t { kInteger, kAmount, kText };
  std::string title;  // the record member's name ("pluNumber", "price")
  Kind kind;
  std::int8_t decimals;     // kAmount: its decimals
  std::string absent = {};  // the item of a sheet without the column (DefaultItem)
};

// The columns of the CSV type under `rules`, prices with `priceDecimals`.
std::vector<WorkbookColumn> WorkbookColumns(const CountryRules& rules, int priceDecimals);

// The CSV options a workbook's items are written and read with: what the
// sheet's cells become and come from, whatever the user's CSV habits.
CsvOptions WorkbookCsvOptions(int priceDecimals);

// The sheet of `csv` (written with WorkbookCsvOptions): a title row, then
// one row per line. A number of more than 15 significant digits, which a
// spreadsheet's number cannot hold, is a text cell.
Sheet SheetOfCsv(std::string_view csv, std::span<const WorkbookColumn> columns);

// How the columns of `sheet` map onto those of the CSV type: by the titles
// of its first row, and `choice` (may be null) first.
ColumnMap MatchSheetColumns(const CountryRules& rules, const Sheet& sheet,
                            const ColumnChoice* choice);

// The CSV (WorkbookCsvOptions) of `sheet`'s rows, each item taken from the
// cell `map` puts there (an active map's title row left out, a column the
// sheet lacks given its `absent` item); without an active map the cells in
// their order, a first row left out whose first cell is a text that is no
// number. A number cell is written as the column wants it (a whole number
// plain, an amount with at least its decimals); a spreadsheet's binary noise
// beyond 15 significant digits is rounded away, as the spreadsheet shows it,
// unless the number has no more decimals than the column keeps (then it was
// written digit by digit and is taken as it stands).
// A cell's line breaks would end the CSV's line: each run of them is
// written as one space, and the cell is named in `*lineBreaks` (when given)
// by its record (from 1) and its item of the CSV type, with its text.
struct CellLineBreak {
  std::uint32_t record;
  std::size_t item;
  std::string text;
};
std::string CsvOfSheet(const Sheet& sheet, std::span<const WorkbookColumn> columns,
                       const ColumnMap& map = {}, std::vector<CellLineBreak>* lineBreaks = nullptr);

// `number` (as a workbook stores it) as an item of `column`; the text as it
// is when it is no finite number.
std::string NumberItem(std::string_view number, const WorkbookColumn& column);

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_SHEET_CSV_H_

#include "workbook/sheet_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/catalogue.h"
#include "engine/record_members.h"
#include "fields/csv_item.h"
#include "fields/number_shape.h"

namespace tarvex {
namespace {

constexpr char kSeparator = ';';
constexpr char kQuote = '"';
constexpr int kStockDecimals = 3;
constexpr std::size_t kSignificantDigits = 15;

WorkbookColumn KindOf(const ProtocolEntry& entry, int priceDecimals) {
  const RecordMember* member = MemberOfField(entry.fieldId);
  if (!member) return {"field" + std::to_string(entry.fieldId), WorkbookColumn::Kind::kInteger, -1};
  std::string title(member->name);
  if (IsAmount(*member)) {
    const int decimals = member->rule == MemberRule::kPrice   ? priceDecimals
                         : member->rule == MemberRule::kStock ? kStockDecimals
                                                              : -1;
    return {title, WorkbookColumn::Kind::kAmount, static_cast<std::int8_t>(decimals)};
  }
  return {title,
          member->kind == MemberKind::kText ? WorkbookColumn::Kind::kText
                                            : WorkbookColumn::Kind::kInteger,
          -1};
}

// Whether `item` is a whole number ("-12"), or with `amount` a decimal one ("12.50"): an ASCII
// minus at most, digits and a full stop, nothing around them.
bool IsNumberItem(std::string_view item, bool amount) {
  const number_shape::Shape shape = number_shape::ReadShape(item);
  return shape.begin == 0 && shape.end == item.size() && shape.HasDigits() &&
         (shape.sign == number_shape::Sign::kNone || item.front() == '-') &&
         (shape.separator == 0 || (amount && shape.separator == '.'));
}

// The items of one CSV line (quoted items unquoted), and where the next begins.
std::vector<std::string> SplitLine(std::string_view csv, std::size_t* at) {
  std::vector<std::string> items;
  const csv_item::Dialect dialect{kSeparator, kQuote};
  for (std::size_t i = *at;;) {
    const csv_item::Item item = csv_item::NextItem(csv, i, dialect);
    item.AppendText(kQuote, items.emplace_back());
    if (item.Last()) {
      *at = csv_item::LineEndAfter(csv, item).next;
      return items;
    }
    i = item.next;
  }
}

void AppendItem(std::string& csv, std::string_view item) {
  if (csv_item::NeedsQuotes(item, kSeparator, kQuote)) {
    csv_item::AppendQuoted(item, kQuote, csv);
  } else {
    csv.append(item);
  }
}

// Whether `number` is written as the CSV writes numbers ("-12", "12.5")
// and exact as it stands: with few enough digits for a spreadsheet's
// number, or with no more decimals than `column` keeps (what a writer put
// there digit by digit; a spreadsheet's binary noise shows in the decimals).
// Then it needs no conversion.
bool IsPlainNumber(std::string_view number, const WorkbookColumn& column) {
  const number_shape::Shape shape = number_shape::ReadShape(number);
  if (shape.begin != 0 || shape.end != number.size() || shape.integerDigits == 0) return false;
  if (shape.sign != number_shape::Sign::kNone && number.front() != '-') return false;
  // A point needs digits after it; "-0", and a leading zero before more
  // digits, take the long way.
  if (shape.separator != 0 && (shape.separator != '.' || shape.FractionDigits() == 0)) return false;
  const std::string_view integer = shape.Integer(number);
  if (integer.size() > 1 && integer[0] == '0') return false;
  if (shape.sign == number_shape::Sign::kMinus &&
      number.find_first_not_of("-0.") == std::string_view::npos) {
    return false;
  }
  const std::size_t digits = shape.integerDigits + shape.FractionDigits();
  const int kept = column.kind == WorkbookColumn::Kind::kAmount ? column.decimals : 0;
  return digits <= kSignificantDigits ||
         (kept >= 0 && shape.FractionDigits() <= static_cast<std::size_t>(kept));
}

// The significant digits of a number item, from its first digit other than
// zero to its last.
std::size_t SignificantDigits(std::string_view item) {
  const std::size_t first = item.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  const std::size_t last = item.find_last_of("123456789");
  const std::string_view span = item.substr(first, last - first + 1);
  return span.size() - static_cast<std::size_t>(std::count(span.begin(), span.end(), '.'));
}

// An amount with at least its column's decimals ("12.5" -> "12.50").
void PadDecimals(std::string& item, const WorkbookColumn& column) {
  // Only adds zeros, never cuts: with two decimals "12" becomes "12.00", while "12.345" stays as
  // it is.
  if (column.kind != WorkbookColumn::Kind::kAmount || column.decimals <= 0) return;
  std::size_t point = item.find('.');
  if (point == std::string::npos) {
    point = item.size();
    item.push_back('.');
  }
  const std::size_t have = item.size() - point - 1;
  if (have < static_cast<std::size_t>(column.decimals)) {
    item.append(static_cast<std::size_t>(column.decimals) - have, '0');
  }
}

WorkbookColumn ColumnOf(const ProtocolEntry& entry, int priceDecimals) {
  WorkbookColumn column = KindOf(entry, priceDecimals);
  column.absent = DefaultItem(entry);
  return column;
}

bool IsTitleRow(const SheetRow& row) {
  if (row.empty() || row.front().kind != SheetCell::Kind::kText) return false;
  // The test allows decimals whatever the column, so a first row starting with the text "4711" or
  // "12.5" is kept as data.
  return !IsNumberItem(row.front().value, true);
}

}  // namespace

std::vector<WorkbookColumn> WorkbookColumns(const CountryRules& rules, int priceDecimals) {
  std::vector<WorkbookColumn> columns;
  // Column order must match the item order of the CSV lines, since both conversions pair them by
  // index alone.
  for (const ProtocolEntry& entry : LayoutOf(rules, kCsvType)) {
    if (entry.kind == kKindEnd) break;
    columns.push_back(ColumnOf(entry, priceDecimals));
  }
  return columns;
}

CsvOptions WorkbookCsvOptions(int priceDecimals) {
  CsvOptions options;
  options.itemSeparator = kSeparator;
  options.stringSeparator = kQuote;
  options.decimalCount = static_cast<std::int8_t>(priceDecimals);
  options.ignoreDecimalSeparator = false;
  options.encoding = TextEncoding::kUtf8;
  options.outputEncoding = TextEncoding::kUtf8;
  options.given = CsvOptions::kAllGiven;
  return options;
}

Sheet SheetOfCsv(std::string_view csv, std::span<const WorkbookColumn> columns) {
  Sheet sheet;
  SheetRow titles;
  for (const WorkbookColumn& column : columns) titles.push_back(SheetCell::Text(column.title));
  sheet.rows.push_back(std::move(titles));
  std::size_t at = 0;
  while (at < csv.size()) {
    std::vector<std::string> items = SplitLine(csv, &at);
    SheetRow row;
    for (std::size_t c = 0; c < items.size(); ++c) {
      std::string& item = items[c];
      const WorkbookColumn* column = c < columns.size() ? &columns[c] : nullptr;
      if (item.empty()) {
        row.emplace_back();
      } else if (column && column->kind != WorkbookColumn::Kind::kText &&
                 IsNumberItem(item, column->kind == WorkbookColumn::Kind::kAmount) &&
                 SignificantDigits(item) <= kSignificantDigits) {
        row.push_back(SheetCell::Number(std::move(item), column->decimals));
      } else {
        // Texts, and numbers of more digits than a spreadsheet's number
        // holds: those keep every digit as a text.
        row.push_back(SheetCell::Text(std::move(item)));
      }
    }
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

std::string NumberItem(std::string_view number, const WorkbookColumn& column) {
  if (IsPlainNumber(number, column)) {
    std::string item(number);
    PadDecimals(item, column);
    return item;
  }
  double value = 0;
  const char* end = number.data() + number.size();
  if (const auto parsed = std::from_chars(number.data(), end, value);
      parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value)) {
    return std::string(number);
  }
  // Rounded to what a spreadsheet shows, then the shortest text of that.
  char buffer[400];
  auto rounded = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                               static_cast<int>(kSignificantDigits));
  std::from_chars(buffer, rounded.ptr, value);
  if (value == 0) value = 0;  // no "-0"
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string item(buffer, written.ptr);
  PadDecimals(item, column);
  return item;
}

namespace {

// `text` with each run of line breaks as one space; whether it held any.
bool WithoutLineBreaks(std::string& text) {
  if (text.find_first_of("\r\n") == std::string::npos) return false;
  std::string flat;
  flat.reserve(text.size());
  bool inBreak = false;
  for (const char c : text) {
    const bool lineEnd = c == '\r' || c == '\n';
    if (!lineEnd) flat.push_back(c);
    if (lineEnd && !inBreak) flat.push_back(' ');
    inBreak = lineEnd;
  }
  text = std::move(flat);
  return true;
}

// The item of one cell as `column` wants it, quoted where its text holds a
// separator or a quote, so that a cell is always one item of one line: a
// number cell's text too, which is any text when it is no number.
// Returns whether the cell's text held line breaks (written as spaces).
bool AppendCell(std::string& csv, const SheetCell& cell, const WorkbookColumn& column) {
  if (cell.kind == SheetCell::Kind::kEmpty) return false;
  std::string item =
      cell.kind == SheetCell::Kind::kNumber ? NumberItem(cell.value, column) : cell.value;
  const bool broken = WithoutLineBreaks(item);
  AppendItem(csv, item);
  return broken;
}

bool IsEmptyRow(const SheetRow& row) {
  return std::all_of(row.begin(), row.end(), [](const SheetCell& cell) {
    return cell.kind == SheetCell::Kind::kEmpty || cell.value.empty();
  });
}

}  // namespace

ColumnMap MatchSheetColumns(const CountryRules& rules, const Sheet& sheet,
                            const ColumnChoice* choice) {
  const bool chosen = choice && !choice->picks.empty();
  if (sheet.rows.empty()) return {};
  const SheetRow& first = sheet.rows.front();
  // A first row that starts with a number is a record: most sheets are settled here.
  if (!chosen && (first.empty() || first.front().kind == SheetCell::Kind::kNumber ||
                  IsNumberText(first.front().value))) {
    return {};
  }
  std::vector<std::string> items;
  for (const SheetCell& cell : first) items.push_back(cell.value);
  std::size_t width = 0;
  for (const SheetRow& row : sheet.rows) width = std::max(width, row.size());
  return MatchColumns(CTitleWords(rules), items, width, LayoutOf(rules, kCsvType), choice);
}

std::string CsvOfSheet(const Sheet& sheet, std::span<const WorkbookColumn> columns,
                       const ColumnMap& map, std::vector<CellLineBreak>* lineBreaks) {
  std::string csv;
  const WorkbookColumn plain{"", WorkbookColumn::Kind::kInteger, -1, {}};
  const bool moved = map.Active();
  std::uint32_t record = 0;  // as the CSV type counts them: rows that hold something
  const auto append = [&](const SheetCell& cell, std::size_t item, const WorkbookColumn& column) {
    if (AppendCell(csv, cell, column) && lineBreaks) {
      lineBreaks->push_back({record, item, cell.value});
    }
  };
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    const SheetRow& row = sheet.rows[r];
    if (r == 0 && (moved ? map.titleRow : IsTitleRow(row))) continue;
    if (!IsEmptyRow(row)) ++record;
    if (moved && !IsEmptyRow(row)) {
      // Each item from its own cell, so that no cell's text can become a
      // separator or a line end of the CSV.
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) csv.push_back(kSeparator);
        const int source = c < map.sourceOf.size() ? map.sourceOf[c] : -1;
        if (source < 0) {
          csv += columns[c].absent;
        } else if (static_cast<std::size_t>(source) < row.size()) {
          append(row[static_cast<std::size_t>(source)], c, columns[c]);
        }
      }
      csv += "\r\n";
      continue;
    }
    // Every line holds at least the columns of the type.
    const std::size_t items = std::max(row.size(), columns.size());
    for (std::size_t c = 0; c < items; ++c) {
      if (c > 0) csv.push_back(kSeparator);
      if (c < row.size()) append(row[c], c, c < columns.size() ? columns[c] : plain);
    }
    csv += "\r\n";
  }
  return csv;
}

}  // namespace tarvex

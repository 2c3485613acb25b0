#include "engine/csv_dialect.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/catalogue.h"
#include "engine/code_page.h"
#include "engine/record_members.h"
#include "engine/type_bids.h"
#include "fields/csv_item.h"
#include "fields/number_shape.h"
#include "fields/number_text.h"

namespace tarvex {
namespace {

// Enough lines to see how a file is written; an amount past them written
// otherwise is still reported when it is read.
constexpr std::size_t kLinesLooked = 500;
constexpr char kQuote = '"';
// Fraction digits counted one by one; more count as this many.
constexpr int kMostDigitsCounted = 4;

// An item without its surrounding spaces and, when they enclose all of it,
// its quotes.
std::string_view Bare(std::string_view item) {
  while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  if (!item.empty() && item.front() == kQuote) {
    const csv_item::QuotedSpan span = csv_item::ScanQuoted(item, kQuote);
    if (span.closed && span.end == item.size()) item = item.substr(1, item.size() - 2);
  }
  return item;
}

// The fraction digits of an amount: as written, and as meant (the noise of
// a binary fraction printed in full not counted: it means the digits before
// it); -1 for both when `item` is no number with a decimal separator. An
// item is read whole (a quoted one from its quotes), so a comma in it is a
// decimal separator whatever separates the items.
struct Fraction {
  int written = -1;
  int meant = -1;
};
Fraction FractionDigits(std::string_view item) {
  // Digits on both sides of the separator, and nothing around them.
  const number_shape::Shape shape = number_shape::ReadShape(item);
  if (shape.begin != 0 || shape.end != item.size() || shape.separator == 0 ||
      shape.integerDigits == 0 || shape.FractionDigits() == 0) {
    return {};
  }
  const int written = static_cast<int>(shape.FractionDigits());
  const int tail = BinaryTailStart(shape.Integer(item), shape.Fraction(item));
  return {written, tail >= 0 ? tail : written};
}

// The decimals of a column from the fraction digits its amounts show: the
// fewest that more than half of them show at most, so that amounts typed
// or recalculated with more digits than the rest do not scale every other
// one; -1 when none shows a separator. (A column that lost its trailing
// zeros shows fewer; the caller keeps the usual count for it.)
int ColumnDecimals(const std::array<std::size_t, kMostDigitsCounted + 1>& shown) {
  std::size_t total = 0;
  for (const std::size_t count : shown) total += count;
  std::size_t atMost = 0;
  for (int digits = 0; digits <= kMostDigitsCounted; ++digits) {
    atMost += shown[static_cast<std::size_t>(digits)];
    if (atMost * 2 > total) return digits;
  }
  return -1;
}

// Whether `text` looks like lines of text: no zero byte, no control byte
// but the line ends and the tab.
bool IsText(std::string_view text) {
  return IsPrintableText(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct SeparatorFit {
  std::size_t items = 0;  // the commonest item count
  std::size_t lines = 0;  // lines with that count
};

SeparatorFit FitOf(const std::vector<std::string_view>& lines, char separator) {
  std::vector<std::size_t> counts;  // the item count of each line
  counts.reserve(lines.size());
  for (const std::string_view line : lines) {
    counts.push_back(csv_item::CountItems(line, {separator, kQuote}));
  }
  std::sort(counts.begin(), counts.end());
  // The commonest count of three items or more; of equally common ones the
  // smallest.
  SeparatorFit fit;
  for (std::size_t run = 0; run < counts.size();) {
    std::size_t end = run;
    while (end < counts.size() && counts[end] == counts[run]) ++end;
    if (counts[run] >= 3 && end - run > fit.lines) fit = {counts[run], end - run};
    run = end;
  }
  return fit;
}

// The lines a file's options are found from: the first kLinesLooked that
// are not left empty under either separator (they tell nothing).
std::vector<std::string_view> SampleLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(kSampleLinesReserved);
  ForEachLine(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
              [&lines](std::string_view line) {
                const bool empty = std::all_of(line.begin(), line.end(), [](char c) {
                  return csv_item::IsEmptyRowByte(c, ';') || c == ',';
                });
                if (!empty) lines.push_back(line);
                return lines.size() < kLinesLooked;
              });
  return lines;
}

void FindItemSeparator(const std::vector<std::string_view>& lines, FoundCsvOptions& result) {
  CsvOptions& options = result.options;
  const SeparatorFit semicolon = FitOf(lines, ';');
  const SeparatorFit comma = FitOf(lines, ',');
  if (comma.lines > semicolon.lines && options.itemSeparator != ',') {
    options.itemSeparator = ',';
    result.found.push_back({FoundOption::kSeparatorComma});
  } else if (semicolon.lines > comma.lines && options.itemSeparator != ';') {
    options.itemSeparator = ';';
    result.found.push_back({FoundOption::kSeparatorSemicolon});
  }
}

void FindStringSeparator(const std::vector<std::string_view>& lines, FoundCsvOptions& result) {
  CsvOptions& options = result.options;
  bool quoted = false;
  for (const std::string_view line : lines) {
    csv_item::ForEachItem(line, {static_cast<char>(options.itemSeparator), kQuote},
                          [&quoted](const csv_item::Item& item) {
                            quoted = quoted || (item.raw.size() >= 2 && item.Quoted() &&
                                                item.quotes.end == item.raw.size());
                          });
    if (quoted) break;
  }
  if (quoted && options.stringSeparator != kQuote) {
    options.stringSeparator = kQuote;
    result.found.push_back({FoundOption::kStringQuotes});
  }
}

// The fraction digits each amount of `lines` is written with (-1: none),
// with the decimals its field expects (-1: the run's), and what the run's
// amounts (the prices) show.
struct Amount {
  int digits;
  int expected;
};
struct AmountsShown {
  std::vector<Amount> amounts;
  std::array<std::size_t, kMostDigitsCounted + 1> priceShown{};  // by digits shown
  bool priceUniform = true;
};

// The amounts of `lines` where the file has the shape of the CSV type of
// `layout`; none where that type's items are not all separated.
AmountsShown AmountsOf(const std::vector<ProtocolEntry>& layout,
                       const std::vector<std::string_view>& lines, char separator) {
  AmountsShown shown;
  std::size_t items = 0;
  for (const ProtocolEntry& entry : layout) {
    if (entry.kind == kKindEnd) break;
    if (entry.delimiter != kDelimItem && entry.delimiter != kDelimLine &&
        entry.delimiter != kDelimQuotedItem) {
      return shown;
    }
    ++items;
  }
  constexpr int kNoneYet = -2;
  int priceFirst = kNoneYet;
  std::vector<std::string_view> row;  // reused for every line
  for (const std::string_view line : lines) {
    row.clear();
    csv_item::ForEachItem(line, {separator, kQuote},
                          [&row](const csv_item::Item& item) { row.push_back(item.raw); });
    if (row.size() < items) continue;
    for (std::size_t i = 0; i < items; ++i) {
      const ProtocolEntry& entry = layout[i];
      if (!IsAmountField(entry.fieldId)) continue;
      const std::string_view item = Bare(row[i]);
      if (item.empty()) continue;
      const Fraction fraction = FractionDigits(item);
      const int digits = fraction.meant;
      const bool run = entry.decimals == kRunDecimals;
      shown.amounts.push_back({fraction.written, run ? -1 : static_cast<int>(entry.decimals)});
      if (!run) continue;
      if (priceFirst == kNoneYet) priceFirst = digits;
      if (digits != priceFirst) shown.priceUniform = false;
      if (digits >= 0) {
        ++shown.priceShown[static_cast<std::size_t>(std::min(digits, kMostDigitsCounted))];
      }
    }
  }
  return shown;
}

// The decimals and the decimal separator the amounts of `lines` show.
void FindDecimals(const CountryRules& rules, const std::vector<std::string_view>& lines,
                  const CsvOptions& given, FoundCsvOptions& result) {
  CsvOptions& options = result.options;
  const AmountsShown shown =
      AmountsOf(LayoutOf(rules, kCsvType), lines, static_cast<char>(options.itemSeparator));
  const std::vector<Amount>& amounts = shown.amounts;
  const bool anySeparator =
      std::any_of(amounts.begin(), amounts.end(), [](const Amount& a) { return a.digits >= 0; });
  if (!anySeparator) return;
  // A column whose amounts all show the same decimals was written with
  // them; one where some show fewer lost its trailing zeros, and then it
  // has at least the usual count.
  int decimals = options.DecimalCount();
  const int priceShownMost = ColumnDecimals(shown.priceShown);
  if (!given.IsGiven(CsvOptions::kDecimalsGiven) && priceShownMost >= 0) {
    decimals = std::min(priceShownMost, 3);
    if (!shown.priceUniform) decimals = std::max<int>(decimals, given.DecimalCount());
  }
  // Where every amount shows exactly the decimals expected, reading every
  // digit as a minor unit gives what the separator gives: nothing changes.
  const bool needsSeparator = std::any_of(amounts.begin(), amounts.end(), [&](const Amount& a) {
    const int expected = a.expected >= 0 ? a.expected : decimals;
    return a.digits >= 0 ? a.digits != expected : expected > 0;
  });
  if (decimals != options.DecimalCount()) {
    options.decimalCount = static_cast<std::int8_t>(decimals);
    result.found.push_back({FoundOption::kDecimals, decimals});
  }
  if (needsSeparator && !given.IsGiven(CsvOptions::kDecimalSeparatorGiven) &&
      options.ignoreDecimalSeparator) {
    options.ignoreDecimalSeparator = false;
    result.found.push_back({FoundOption::kDecimalSeparatorUsed});
  }
}

}  // namespace

FoundCsvOptions FindCsvOptions(const CountryRules& rules, std::span<const std::uint8_t> image,
                               const CsvOptions& given) {
  FoundCsvOptions result{given, {}};
  std::string_view text(reinterpret_cast<const char*>(image.data()), image.size());
  if (given.given == CsvOptions::kAllGiven) return result;

  const bool bom = text.starts_with(kUtf8Bom);
  if (bom) text.remove_prefix(kUtf8Bom.size());
  if (!IsText(text)) return result;
  if (!given.IsGiven(CsvOptions::kEncodingGiven) && (bom || LooksLikeUtf8(text))) {
    result.options.encoding = TextEncoding::kUtf8;
    result.found.push_back({bom ? FoundOption::kEncodingUtf8WithMark : FoundOption::kEncodingUtf8});
  }
  const std::vector<std::string_view> lines = SampleLines(text);
  if (lines.empty()) return result;
  if (!given.IsGiven(CsvOptions::kItemSeparatorGiven)) FindItemSeparator(lines, result);
  // A file without a quote character quotes nothing.
  if (!given.IsGiven(CsvOptions::kStringSeparatorGiven) &&
      text.find(kQuote) != std::string_view::npos) {
    FindStringSeparator(lines, result);
  }
  FindDecimals(rules, lines, given, result);
  return result;
}

}  // namespace tarvex

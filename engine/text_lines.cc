#include "engine/text_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tarvex {
namespace {

// The items of a line of `items` up to the last that holds more than
// spaces and quotes (what a spreadsheet's empty rows and columns are made
// of, csv_item::IsEmptyRowByte; 0 for such a row): walked from the line's
// end, which is seldom far.
std::uint32_t FilledItems(std::string_view line, std::uint32_t items, char separator) {
  std::uint32_t empty = 0;
  for (std::size_t i = line.size(); i > 0; --i) {
    const char c = line[i - 1];
    if (c == separator) {
      ++empty;
    } else if (!csv_item::IsEmptyRowByte(c, separator)) {
      return empty < items ? items - empty : 1;  // separators inside quotes were counted
    }
  }
  return 0;
}

}  // namespace

// Lines end with CR LF, CR or LF, each one line end; a last line that is not
// empty counts even without one. Any other control byte means no text. Only
// the bytes that are line ends, tabs or refused are looked at one by one.
int CountTextLines(std::span<const std::uint8_t> image) {
  int lines = 0;
  bool open = false;  // bytes since the last line end
  const std::uint8_t* p = image.data();
  const std::uint8_t* const end = p + image.size();
  while (p < end) {
    const std::uint8_t* const special = byte_scan::FindControlOr0xFF(p, end);
    if (special > p) open = true;
    if (special == end) break;
    const std::uint8_t byte = *special;
    p = special + 1;
    if (byte == '\r' || byte == '\n') {
      ++lines;
      open = false;
      if (byte == '\r' && p < end && *p == '\n') ++p;
    } else if (byte == '\t') {
      open = true;
    } else {
      return 0;
    }
  }
  return lines + (open ? 1 : 0);
}

std::size_t SpaceNonTextBytes(std::span<std::uint8_t> text) {
  std::size_t spaced = 0;
  std::uint8_t* p = text.data();
  std::uint8_t* const end = p + text.size();
  for (;;) {
    p = const_cast<std::uint8_t*>(byte_scan::FindControlOr0xFF(p, end));
    if (p == end) return spaced;
    if (*p != '\r' && *p != '\n' && *p != '\t') {
      *p = ' ';
      ++spaced;
    }
    ++p;
  }
}

bool IsPrintableText(std::span<const std::uint8_t> image) {
  return byte_scan::IsPrintableText(image.data(), image.size());
}

LineSummary Summarise(std::string_view line, const CsvOptions& options) {
  const char separator = static_cast<char>(options.itemSeparator);
  const byte_scan::NumberItems items =
      csv_item::ScanNumberItems(line, {separator, static_cast<char>(options.stringSeparator)});
  LineSummary summary;
  summary.items = items.items;
  summary.nonNumeric = items.strangers;
  summary.nonNumericBeyond = items.strangersBeyond;
  summary.filled = FilledItems(line, summary.items, separator);
  return summary;
}

const char* FindRecordEnd(const char* p, const char* const end, char separator, char quote) {
  // A line without the quote character ends where the line does: found in
  // blocks rather than byte by byte with the item starts.
  if (quote != '\r' && quote != '\n') {
    const char* const lineEnd = byte_scan::FindLineEnd(p, end);
    if (std::memchr(p, quote, static_cast<std::size_t>(lineEnd - p)) == nullptr) return lineEnd;
  }
  // Else the items are walked: the record ends with the last of its line.
  const std::string_view text(p, static_cast<std::size_t>(end - p));
  const csv_item::Dialect dialect{separator, quote};
  for (std::size_t at = 0;;) {
    const csv_item::Item item = csv_item::NextItem(text, at, dialect);
    if (item.Last()) return item.raw.data() + item.raw.size();
    at = item.next;
  }
}

std::vector<std::string_view> SplitItems(std::string_view line, std::uint8_t itemSeparator,
                                         std::uint8_t stringSeparator) {
  std::vector<std::string_view> items;
  csv_item::ForEachItem(line,
                        {static_cast<char>(itemSeparator), static_cast<char>(stringSeparator)},
                        [&items](const csv_item::Item& item) { items.push_back(item.raw); });
  return items;
}

}  // namespace tarvex

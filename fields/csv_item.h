// Quoted CSV items, as spreadsheets write them: an item that opens with the
// string separator runs to the closing one, a doubled separator inside
// stands for one, and the item separator inside is text. The one splitter
// of a line into items: the reader, the writer, the line check, the bids,
// the workbook bridge and the loss report all split with it, so that they
// never split a line differently.
//
//   csv_item::ForEachItem("1;\"a;b\";", {';', '"'}, [](const csv_item::Item& item) {
//     ...  // item.Raw(): "1", "\"a;b\"", ""; item.Inside(): "1", "a;b", ""
//   });
#ifndef TARVEX_FIELDS_CSV_ITEM_H_
#define TARVEX_FIELDS_CSV_ITEM_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fields/byte_scan.h"

namespace tarvex::csv_item {

struct QuotedSpan {
  std::size_t end;  // just past the closing quote, or where the scan stopped
  bool closed;      // false: the quotes were never closed
};

// A quoted item may hold line ends (a cell of several lines), up to this
// many. A quote not closed by then is taken as an item that ends with its
// line, so that one stray quote cannot take the rest of the file with it
// and no scan walks further than a few lines.
inline constexpr int kMaxLineEndsInItem = 8;

// The quoted item at the start of `text`, whose first byte is `quote`. A
// zero byte ends the scan even inside the quotes; an unclosed item ends
// at its first line end.
inline QuotedSpan ScanQuoted(std::string_view text, char quote) {
  std::size_t firstLineEnd = std::string_view::npos;
  int lineEnds = 0;
  std::size_t i = 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        ++i;
        continue;
      }
      return {i + 1, true};
    }
    if (c == '\0') break;
    if (c == '\r' || c == '\n') {
      if (firstLineEnd == std::string_view::npos) firstLineEnd = i;
      // CR LF is one line end.
      if (c == '\n' || i + 1 >= text.size() || text[i + 1] != '\n') {
        if (++lineEnds > kMaxLineEndsInItem) break;
      }
    }
  }
  return {std::min(i, firstLineEnd), false};
}

// The text of a quoted item `text[0, span.end)`, its doubled quotes undone.
inline void Unquote(std::string_view text, QuotedSpan span, char quote, std::string& out) {
  const std::size_t last = span.closed ? span.end - 1 : span.end;
  for (std::size_t i = 1; i < last; ++i) {
    out.push_back(text[i]);
    if (text[i] == quote && i + 1 < last && text[i + 1] == quote) ++i;
  }
}

// How a line is split: at `separator`, an item that starts with `quote`
// (when not 0) quoted. A line ends at CR or LF outside quotes, and with
// `zeroEndsLine` at a zero byte too (a buffer read as if zeros followed
// it); bytes from 0x80 on never separate.
struct Dialect {
  char separator = ';';
  char quote = 0;
  bool zeroEndsLine = false;
};

// One item of a line: its bytes as they stand, and what its quotes hold.
struct Item {
  std::string_view raw;         // from its first byte to the separator or line end
  QuotedSpan quotes{0, false};  // in `raw`; end 0: the item is not quoted
  std::size_t begin = 0;        // where `raw` begins in the text split
  std::size_t next = 0;         // where the next item begins; kLast when the line ends here

  static constexpr std::size_t kLast = std::string_view::npos;

  bool Quoted() const { return quotes.end != 0; }
  bool Last() const { return next == kLast; }
  // The bytes between the quotes, doubled quotes as they stand; `raw` when
  // the item is not quoted.
  std::string_view Inside() const {
    if (!Quoted()) return raw;
    return raw.substr(1, quotes.end - (quotes.closed ? 2 : 1));
  }
  // What stands between the closing quote and the separator: no part of a
  // quoted item's text for the reader, which says the item is not whole.
  std::string_view AfterQuotes() const {
    return Quoted() ? raw.substr(quotes.end) : std::string_view();
  }
  // Whether a quoted item was closed and nothing follows its quotes.
  bool Whole() const { return !Quoted() || (quotes.closed && quotes.end == raw.size()); }
  // The item's text (its quotes undone, doubled quotes as one) appended to
  // `out`, with whatever follows its closing quote.
  void AppendText(char quote, std::string& out) const {
    if (!Quoted()) {
      out.append(raw);
      return;
    }
    Unquote(raw, quotes, quote, out);
    out.append(AfterQuotes());
  }
};

// The byte FindItemEnd stops at besides the line ends and the bytes below
// 0x0E: the separator, or a line end where the separator (from 0x80 on)
// separates nothing.
constexpr std::uint8_t ItemStop(const Dialect& dialect) {
  const auto separator = static_cast<std::uint8_t>(dialect.separator);
  return separator < 0x80 ? separator : std::uint8_t{'\n'};
}

// Whether the unquoted byte `c` ends an item (FindItemEnd).
constexpr bool EndsItem(char byte, std::uint8_t stop, const Dialect& dialect) {
  const auto c = static_cast<std::uint8_t>(byte);
  return c == stop || c == '\r' || c == '\n' || (c == 0 && dialect.zeroEndsLine);
}

// Where the unquoted bytes from `at` on end under `dialect`: at a
// separator, a line end or the end of `text`. Most items are a few bytes:
// their end is found in their first sixteen bytes, looked at in machine
// words without a call; the rest of a longer one is looked at in blocks.
inline std::size_t FindItemEnd(std::string_view text, std::size_t at, const Dialect& dialect) {
  const std::uint8_t stop = ItemStop(dialect);
  std::size_t i = at;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    for (int words = 0; words < 2 && text.size() - i >= 8; ++words) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      // The high bit of each byte that equals the stop or lies below 0x0E;
      // the lowest one set is the first such byte (a borrow only ever sets
      // bits above it).
      const std::uint64_t same = word ^ (kOnes * stop);
      const std::uint64_t hits =
          (((same - kOnes) & ~same) | ((word - kOnes * 0x0E) & ~word)) & (kOnes * 0x80);
      if (hits == 0) {
        i += 8;
        continue;
      }
      i += static_cast<std::size_t>(std::countr_zero(hits)) / 8;
      if (EndsItem(text[i], stop, dialect)) return i;
      ++i;  // a control byte that is text
      break;
    }
  }
  const auto* const first = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = first + text.size();
  for (const std::uint8_t* p = first + i;; ++p) {
    p = byte_scan::FindTextStopAfter(first, p, end, 0x0E, stop);
    if (p == end || EndsItem(static_cast<char>(*p), stop, dialect)) {
      return static_cast<std::size_t>(p - first);
    }
  }
}

// The item of `text` that begins at `at` (at most text.size()).
inline Item NextItem(std::string_view text, std::size_t at, const Dialect& dialect) {
  Item item;
  item.begin = at;
  std::size_t i = at;
  if (dialect.quote != 0 && i < text.size() && text[i] == dialect.quote) {
    item.quotes = ScanQuoted(text.substr(i), dialect.quote);
    i += item.quotes.end;
  }
  i = FindItemEnd(text, i, dialect);
  item.raw = std::string_view(text.data() + at, i - at);
  const char c = i < text.size() ? text[i] : '\n';
  item.next = c == dialect.separator && c != '\r' && c != '\n' && c != '\0' ? i + 1 : Item::kLast;
  return item;
}

// Calls `visit(item)` for each Item of the line `text` begins with, in
// order; a line (or text) that is empty has one empty item.
template <typename Visit>
void ForEachItem(std::string_view text, const Dialect& dialect, Visit&& visit) {
  for (std::size_t at = 0;;) {
    const Item item = NextItem(text, at, dialect);
    visit(item);
    if (item.Last()) return;
    at = item.next;
  }
}

// How many items ForEachItem visits in `line`, a line without its line
// end. Without the quote byte in it, one more than its separators.
inline std::size_t CountItems(std::string_view line, const Dialect& dialect) {
  if ((dialect.quote == 0 || std::memchr(line.data(), dialect.quote, line.size()) == nullptr) &&
      !dialect.zeroEndsLine) {
    const char stop = static_cast<char>(ItemStop(dialect));
    return byte_scan::CountByte(line.data(), line.size(), stop) + 1;
  }
  std::size_t items = 0;
  ForEachItem(line, dialect, [&items](const Item&) { ++items; });
  return items;
}

// Where the line of the items ForEachItem visits ends in `text` (at its line
// end or at the end of `text`), and where the next line begins.
struct LineEnd {
  std::size_t end;
  std::size_t next;
};
inline LineEnd LineEndAfter(std::string_view text, const Item& last) {
  std::size_t end = last.begin + last.raw.size();
  std::size_t next = end;
  if (next < text.size() && text[next] == '\r') ++next;
  if (next < text.size() && text[next] == '\n') ++next;
  return {end, next};
}

// ScanNumberItems of a line that holds the quote byte.
byte_scan::NumberItems ScanQuotedNumberItems(std::string_view line, const Dialect& dialect);

// The items of a line (without its line end) and which of them hold a byte
// that is no part of a number (number_shape::IsNumberItemByte); a quoted
// item is looked at inside its quotes, so a quoted number is still a
// number. A line without the quote byte is looked at sixteen bytes at a
// time (byte_scan::ScanNumberBlocks).
inline byte_scan::NumberItems ScanNumberItems(std::string_view line, const Dialect& dialect) {
  if (dialect.quote == 0 || std::memchr(line.data(), dialect.quote, line.size()) == nullptr) {
    const byte_scan::NumberItems items =
        byte_scan::ScanNumberBlocks(line.data(), line.size(), dialect.separator);
    if (items.items != 0) return items;
  }
  return ScanQuotedNumberItems(line, dialect);
}

// Whether `c` is one of the bytes a row a spreadsheet left empty is made of:
// item separators, spaces and quotes.
inline bool IsEmptyRowByte(char c, char separator) {
  return c == separator || c == ' ' || c == '"' || c == '\'';
}

// Whether `text` must be quoted to be read back whole as one item.
inline bool NeedsQuotes(std::string_view text, char separator, char quote) {
  for (const char c : text) {
    if (c == separator || c == quote || c == '\r' || c == '\n') return true;
  }
  return false;
}

// `text` enclosed in `quote`, its quotes doubled, appended to `out`.
inline void AppendQuoted(std::string_view text, char quote, std::string& out) {
  out.push_back(quote);
  for (const char c : text) {
    if (c == quote) out.push_back(quote);
    out.push_back(c);
  }
  out.push_back(quote);
}

}  // namespace tarvex::csv_item

#endif  // TARVEX_FIELDS_CSV_ITEM_H_

// Quoted CSV items, as spreadsheets write them: an item that opens with the
// string separator runs to the closing one, a doubled separator inside
// stands for one, and the item separator inside is text. One rule for the
// reader, the writer, the line check and the bids, so that they never
// split a line differently.
#ifndef TARVEX_FIELDS_CSV_ITEM_H_
#define TARVEX_FIELDS_CSV_ITEM_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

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

// Quoted CSV items, as spreadsheets write them: an item that opens with the
// string separator runs to the closing one, a doubled separator inside
// stands for one, and the item separator inside is text. One rule for the
// reader, the writer, the line check and the bids, so that they never
// split a line differently.
#ifndef TARVEX_FIELDS_CSV_ITEM_H_
#define TARVEX_FIELDS_CSV_ITEM_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvex::csv_item {

struct QuotedSpan {
  std::size_t end;  // just past the closing quote, or where the scan stopped
  bool closed;      // false: the line (or the text) ended inside the quotes
};

// The quoted item at the start of `text`, whose first byte is `quote`. A
// line end or a zero byte ends the scan even inside the quotes: a record is
// one line.
inline QuotedSpan ScanQuoted(std::string_view text, char quote) {
  std::size_t i = 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == '\0') return {i, false};
    if (c == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
        continue;
      }
      return {i + 1, true};
    }
    ++i;
  }
  return {i, false};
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

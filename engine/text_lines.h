// Text sources line by line: counting their lines, walking their lines and
// records (a quoted CSV item may take line ends with it), splitting a line
// into items, and the summary of a line the text bids and the line check
// look at. The scans of plain text go through fields/byte_scan.h.
#ifndef TARVEX_ENGINE_TEXT_LINES_H_
#define TARVEX_ENGINE_TEXT_LINES_H_

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "engine/csv_options.h"
#include "fields/byte_scan.h"
#include "fields/csv_item.h"

namespace tarvex {

// The lines of a text image: CR LF, CR or LF end a line, and a last line
// that is not empty counts without one; 0 when the image holds a control
// byte other than those and the tab, or 0xFF (it is no text).
int CountTextLines(std::span<const std::uint8_t> image);

// Writes a space over every byte of `text` that makes an image no text for
// CountTextLines (a control byte but CR, LF and the tab, or 0xFF); returns
// how many there were.
std::size_t SpaceNonTextBytes(std::span<std::uint8_t> text);

// Whether every byte of `image` is printable or a line end or tab.
bool IsPrintableText(std::span<const std::uint8_t> image);

// What one line holds, as far as the text bids look: its item count and
// which items hold a byte that is no part of a number.
struct LineSummary {
  std::uint32_t items = 0;
  std::uint32_t filled = 0;       // items up to the last one that holds a byte
  std::uint64_t nonNumeric = 0;   // bit i: item i (i < 64)
  bool nonNumericBeyond = false;  // an item from 64 on
};

// How `options` split a line into items.
inline csv_item::Dialect DialectOf(const CsvOptions& options) {
  return {static_cast<char>(options.itemSeparator), static_cast<char>(options.stringSeparator)};
}

// `line` summarised under `options`: its items split as SplitItems does,
// without keeping them.
LineSummary Summarise(std::string_view line, const CsvOptions& options);

// The bytes of the items of one text line, split at `itemSeparator` as
// csv_item::ForEachItem splits it: an item that starts with
// `stringSeparator` (when not 0) runs to the closing one; bytes from 0x80
// on never separate.
std::vector<std::string_view> SplitItems(std::string_view line, std::uint8_t itemSeparator,
                                         std::uint8_t stringSeparator);

// Room reserved for a sample of lines: a small file's lines fit at once, a
// longer file's sample grows as usual.
inline constexpr std::size_t kSampleLinesReserved = 64;

// The first line end at or after `p` that is not inside a quoted item
// (csv_item.h) of a line whose items are separated by `separator`, or `end`;
// `p` is where a line starts. Without a `quote` the first line end.
const char* FindRecordEnd(const char* p, const char* end, char separator, char quote);

// The records of a text image one at a time: each line, but that a quoted
// item (when `quote` is not 0) takes the line ends inside it with it, as the
// CSV reader does. A last record without a line end is a record too.
class CRecordCursor {
 public:
  CRecordCursor(std::span<const std::uint8_t> image, char separator, char quote)
      : m_next(reinterpret_cast<const char*>(image.data())),
        m_end(m_next + image.size()),
        m_separator(separator),
        m_quote(quote) {}

  // The next record, without its line end; false when none is left.
  bool Next(std::string_view* record) {
    if (m_next >= m_end) return false;
    const char* const start = m_next;
    const char* const stop = m_quote == 0 ? byte_scan::FindLineEnd(start, m_end)
                                          : FindRecordEnd(start, m_end, m_separator, m_quote);
    m_next = stop;
    if (m_next < m_end)
      m_next += *m_next == '\r' && m_next + 1 < m_end && m_next[1] == '\n' ? 2 : 1;
    *record = std::string_view(start, static_cast<std::size_t>(stop - start));
    return true;
  }

 private:
  const char* m_next;
  const char* m_end;
  char m_separator;
  char m_quote;
};

// Calls `visit(record)` for each record of CRecordCursor in turn while it
// returns true.
template <typename Visit>
void ForEachRecord(std::span<const std::uint8_t> image, char separator, char quote, Visit visit) {
  CRecordCursor cursor(image, separator, quote);
  for (std::string_view record; cursor.Next(&record);) {
    if (!visit(record)) return;
  }
}

// Calls `visit(line)` for each line in turn while it returns true; a line
// end is CR LF, CR or LF.
template <typename Visit>
void ForEachLine(std::span<const std::uint8_t> image, Visit visit) {
  ForEachRecord(image, 0, 0, visit);
}

}  // namespace tarvex

#endif  // TARVEX_ENGINE_TEXT_LINES_H_

// How well a source image fits each type that recognised it: a bid of 0-100.
//
// The scan decides which types recognise an image (their record counts);
// the bid says how much of the image looks like that type beyond the bare
// count, so that a program can preselect the likeliest type:
// - text types: the share of lines whose item count matches what the type's
//   own writer produces and whose items, but for the name, hold only what a
//   number may hold (90 points), and whether the file name matches the
//   type's mask (10 points);
// - fixed-size and whole-record types: the size matched (30 points) and the
//   share of plausible fields in the first records: digits where numbers are
//   written as text, printable names, valid BCD digits, PLU numbers and bit
//   fields within their ranges (70 points);
// - an accepted OrvikB header is certain (100).
#ifndef TARVEX_ENGINE_TYPE_BIDS_H_
#define TARVEX_ENGINE_TYPE_BIDS_H_

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "fields/csv_item.h"

namespace tarvex {

// What is wrong with one line of a text source.
struct LineProblem {
  enum Kind { kNone, kFieldCount, kNotANumber, kBlank };
  std::size_t line;  // 0-based, which is also the record's index
  Kind kind;
  std::string text;          // the line, in the source's bytes
  std::size_t items = 0;     // the line's item count
  std::size_t expected = 0;  // the type's
};

// The lines of a text image of `type` whose item count differs from what the
// type's writer makes (empty items at the end of a line aside), or that hold
// other characters where numbers belong; and empty lines, which are read as
// records of zeros by every text type but CSV.
std::vector<LineProblem> CheckTextLines(const CountryRules& rules, int type,
                                        std::span<const std::uint8_t> image,
                                        const CsvOptions& options);

// A bid of at least this much is a confident recognition.
inline constexpr int kConfidentBid = 50;

// What one line holds, as far as the text bids look: its item count and
// which items hold a byte that is no part of a number.
struct LineSummary {
  std::uint32_t items = 0;
  std::uint32_t filled = 0;       // items up to the last one that holds a byte
  std::uint64_t nonNumeric = 0;   // bit i: item i (i < 64)
  bool nonNumericBeyond = false;  // an item from 64 on
};

// The first lines of one image summarised once for the bids of all its
// text types, under one set of CSV options.
struct TextSample {
  bool ready = false;
  std::vector<LineSummary> lines;
};

// The bid of `type`, which recognised `image` with `records` records.
// `fileName` is the source's file name (any folder is ignored). Bids of
// several types of one image under the same options may share `sample`.
int BidFor(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
           const CsvOptions& options, std::string_view fileName, TextSample* sample = nullptr);

// Whether BidFor would give at least `bid`; reads no records where the lines
// alone settle it.
bool BidReaches(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
                const CsvOptions& options, std::string_view fileName, int bid,
                TextSample* sample = nullptr);

// The items of one text line split at `itemSeparator` the way the readers
// split it: an item that starts with `stringSeparator` (when not 0) runs to
// the closing one; bytes from 0x80 on never separate.
std::vector<std::string_view> SplitItems(std::string_view line, std::uint8_t itemSeparator,
                                         std::uint8_t stringSeparator);

// Calls `visit(item)` for each item SplitItems would give, without keeping
// them.
template <typename Visit>
void ForEachItem(std::string_view line, std::uint8_t itemSeparator, std::uint8_t stringSeparator,
                 Visit&& visit) {
  const char separator = static_cast<char>(itemSeparator);
  const char quote = static_cast<char>(stringSeparator);
  std::size_t start = 0;
  std::size_t i = 0;
  for (;;) {
    if (stringSeparator != 0 && i < line.size() && line[i] == quote) {
      i += csv_item::ScanQuoted(line.substr(i), quote).end;
    }
    while (i < line.size() && line[i] != separator) ++i;
    visit(line.substr(start, i - start));
    if (i >= line.size()) return;
    start = ++i;
  }
}

// The lines of a text image; a line end is CR LF, CR or LF.
std::vector<std::string_view> SplitLines(std::span<const std::uint8_t> image);

// The first CR or LF at or after `p`, or `end`; sixteen bytes at a time
// where the machine has SSE2.
inline const char* FindLineEnd(const char* p, const char* const end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    if (mask != 0) return p + std::countr_zero(mask);
  }
#endif
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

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
    const char* const stop = m_quote == 0 ? FindLineEnd(start, m_end)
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

// Calls `visit(line)` for each line in turn while it returns true.
template <typename Visit>
void ForEachLine(std::span<const std::uint8_t> image, Visit visit) {
  ForEachRecord(image, 0, 0, visit);
}

// The check of CheckTextLines one line at a time, in step with a reader, so that no
// list of every line's verdict is held.
class CTextLineCheck {
 public:
  CTextLineCheck(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
                 const CsvOptions& options);
  // Checks the next line that the type's reader reads as a record (the CSV
  // reader skips blank rows) into `*problem`, of kind kNone when it has
  // none; false when no line is left or the type has no text layout.
  bool Next(LineProblem* problem);

 private:
  CsvOptions m_options;
  bool m_csv;
  CRecordCursor m_records;
  std::size_t m_items;
  std::size_t m_nameItem;
  std::size_t m_index = 0;
};

// Whether every byte of `image` is printable or a line end or tab.
bool IsPrintableText(std::span<const std::uint8_t> image);

// Whether `fileName` matches the type's file mask ("*.csv" or a fixed name),
// letter case ignored.
bool MatchesFileMask(int type, std::string_view fileName);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_TYPE_BIDS_H_

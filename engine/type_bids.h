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

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/text_lines.h"

namespace tarvex {

// What is wrong with one line of a text source.
struct LineProblem {
  enum Kind { kNone, kFieldCount, kNotANumber, kBlank };
  std::size_t line;  // 0-based, which is also the record's index
  Kind kind;
  std::string text;          // the line, in the source's bytes
  std::size_t items = 0;     // the line's item count
  std::size_t expected = 0;  // the type's
  // kNotANumber: the first item (from 0) with other characters where a
  // number belongs; kNoItem when only items from 64 on have them.
  std::size_t item = 0;
  static constexpr std::size_t kNoItem = static_cast<std::size_t>(-1);
  // The blank rows before it that the CSV reader skips (a title line among
  // them): the line of the file is `line + skippedBefore`.
  std::size_t skippedBefore = 0;

  std::size_t FileLine() const { return line + skippedBefore; }
};

// The lines of a text image of `type` whose item count differs from what the
// type's writer makes (empty items at the end of a line aside), or that hold
// other characters where numbers belong; and empty lines, which are read as
// records of zeros by every text type but CSV.
std::vector<LineProblem> CheckTextLines(const CountryRules& rules, int type,
                                        std::span<const std::uint8_t> image,
                                        const CsvOptions& options);

// The first line CheckTextLines would give, without walking the lines after
// it; none for a type whose records are not text lines.
std::optional<LineProblem> FirstLineProblem(const CountryRules& rules, int type,
                                            std::span<const std::uint8_t> image,
                                            const CsvOptions& options);

// A bid of at least this much is a confident recognition.
inline constexpr int kConfidentBid = 50;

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
  std::size_t m_skipped = 0;  // blank rows the CSV reader skipped
};

// Whether `fileName` matches the type's file mask ("*.csv" or a fixed name),
// letter case ignored.
bool MatchesFileMask(int type, std::string_view fileName);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_TYPE_BIDS_H_

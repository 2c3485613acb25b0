// The CSV options a text file was written with, as far as the file shows
// them: a spreadsheet saves in its own locale and encoding, and quotes
// items as it sees fit.
#ifndef TARVEX_ENGINE_CSV_DIALECT_H_
#define TARVEX_ENGINE_CSV_DIALECT_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"

namespace tarvex {

// One option taken from a file, for the text layer to put into words.
struct FoundOption {
  enum What : std::uint8_t {
    kEncodingUtf8WithMark,
    kEncodingUtf8,
    kSeparatorComma,
    kSeparatorSemicolon,
    kStringQuotes,
    kDecimals,  // `decimals` of them
    kDecimalSeparatorUsed,
    kEncodingUtf16,  // read as the UTF-8 of its text
  };
  What what;
  int decimals = 0;

  friend bool operator==(const FoundOption&, const FoundOption&) = default;
};

struct FoundCsvOptions {
  // `given` with every option it does not mark as given taken from the file
  // where the file shows it; the rest keep their values.
  CsvOptions options;
  // Each option taken from the file, in the order they are found.
  std::vector<FoundOption> found;
};

// Looks at the first lines of `image`. An image that is no text (control or
// zero bytes, no line of items) shows nothing.
// - encoding: UTF-8 when the file starts with its byte order mark, or when
//   its bytes beyond ASCII are all valid UTF-8;
// - item separator: the one of ';' and ',' that splits the lines into the
//   same number of items most often;
// - string separator: quotes when an item is enclosed in them;
// - decimal separator and decimals: from the amounts of a file shaped like
//   the CSV type (type 9): used when any amount carries a separator; the
//   decimals of the price column (the fewest that more than half of its
//   amounts show at most, the noise of binary fractions printed in full not
//   counted), at least the default when some of its amounts lost their
//   trailing zeros.
FoundCsvOptions FindCsvOptions(const CountryRules& rules, std::span<const std::uint8_t> image,
                               const CsvOptions& given);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_CSV_DIALECT_H_

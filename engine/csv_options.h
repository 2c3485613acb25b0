// The options of text and CSV formats that a run and a source scan take.
#ifndef TARVEX_ENGINE_CSV_OPTIONS_H_
#define TARVEX_ENGINE_CSV_OPTIONS_H_

#include <cstdint>

namespace tarvex {

// How the texts of a text source or CSV destination are encoded.
enum class TextEncoding : std::uint8_t {
  kCodePage,  // the country's Windows code page: the bytes as they are
  kUtf8,      // UTF-8, with or without a byte order mark
};

struct CsvOptions {
  std::uint8_t itemSeparator = ';';                       // ',' or ';'
  std::uint8_t stringSeparator = 0;                       // 0, '"' or '\''
  std::int8_t decimalCount = 2;                           // 0-3; negative values count as 0
  bool ignoreDecimalSeparator = true;                     // affects reading only
  TextEncoding encoding = TextEncoding::kCodePage;        // of a source
  TextEncoding outputEncoding = TextEncoding::kCodePage;  // of a CSV destination

  // Which of the options were chosen by the user; the others a source
  // analysis may take from the file (engine/csv_dialect.h). Every option
  // counts as chosen unless a front end says otherwise.
  enum Given : std::uint8_t {
    kItemSeparatorGiven = 1,
    kStringSeparatorGiven = 2,
    kDecimalsGiven = 4,
    kDecimalSeparatorGiven = 8,
    kEncodingGiven = 16,
    kAllGiven = 31,
  };
  std::uint8_t given = kAllGiven;
  bool IsGiven(std::uint8_t option) const { return (given & option) != 0; }

  // The line end that travels with the options; it cannot be changed.
  static constexpr std::uint8_t kLineEnd = 13;

  std::int8_t DecimalCount() const { return decimalCount < 0 ? std::int8_t{0} : decimalCount; }
};

// The settings of one table's field codec.
struct TextOptions {
  std::int8_t decimalCount = 2;
  bool useDecimalSeparator = true;
  std::uint8_t itemSeparator = ';';
  std::uint8_t stringSeparator = 0;
  std::uint8_t lineEnd = CsvOptions::kLineEnd;
  bool utf8Output = false;  // a CSV destination is written in UTF-8

  // A source reads with the decimal separator unless it is ignored.
  static TextOptions ForSource(const CsvOptions& csv) {
    return {csv.DecimalCount(), !csv.ignoreDecimalSeparator, csv.itemSeparator, csv.stringSeparator,
            CsvOptions::kLineEnd};
  }
  // A destination always writes the decimal separator.
  static TextOptions ForDestination(const CsvOptions& csv) {
    return {csv.DecimalCount(),   true,
            csv.itemSeparator,    csv.stringSeparator,
            CsvOptions::kLineEnd, csv.outputEncoding == TextEncoding::kUtf8};
  }
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_CSV_OPTIONS_H_

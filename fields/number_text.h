// Numbers with implied decimals to and from decimal text.
//
// Amounts travel as signed 64-bit integers in minor units: with 2 decimals,
// 1250 is 12.50. Output always uses the full stop; input accepts the full
// stop and the comma. Arithmetic wraps like unsigned 64-bit numbers, as the
// file formats expect; nothing here depends on the locale.
#ifndef TARVEX_FIELDS_NUMBER_TEXT_H_
#define TARVEX_FIELDS_NUMBER_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex {

// 10^n for n up to 19, the largest power of ten in 64 bits.
inline constexpr std::size_t kMaxPowerOfTen = 19;
inline constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, kMaxPowerOfTen + 1> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// FormatNumber(1250, 2) == "12.50", FormatNumber(-5, 2) == "-0.05",
// FormatNumber(0, 0) == "0". Throws CMemoryErrors(5) for decimals below 0.
std::string FormatNumber(std::int64_t value, int decimals);

// The most characters FormatNumber writes for `decimals`.
constexpr std::size_t FormattedNumberLength(int decimals) {
  return 1 + 20 + 1 + static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
}

// FormatNumber into `out`, which holds at least FormattedNumberLength(decimals)
// characters; returns how many it wrote.
std::size_t FormatNumberTo(char* out, std::int64_t value, int decimals);

// ParseNumber("12,5", 2, true) == 1250; ParseNumber("12.5", 2, false) == 125
// (every digit is a minor unit). Stops at the first unexpected character and
// returns what was read; further fraction digits are cut off, never rounded.
// Throws CMemoryErrors(5) for decimals below -1.
std::int64_t ParseNumber(std::string_view text, int decimals, bool useSeparator);

// How far ParseNumber read a text, seen on the way.
struct NumberShape {
  std::size_t consumed = 0;  // characters up to where the number ended
  bool separator = false;    // a decimal separator was read
  int fractionDigits = 0;    // digits read after it
  bool digits = false;       // any digit was read
};
// ParseNumber, saying in `shape` how far it read.
std::int64_t ParseNumber(std::string_view text, int decimals, bool useSeparator,
                         NumberShape* shape);

// `x` truncated toward zero; NaN gives 0 and values beyond the 64-bit range
// saturate, so no conversion is undefined.
std::int64_t TruncateToInt64(double x);

}  // namespace tarvex

#endif  // TARVEX_FIELDS_NUMBER_TEXT_H_

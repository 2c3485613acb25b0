/*
 * Turns 64-bit amounts into decimal text and reads them back, in integer arithmetic alone. Writing
 * goes through FormatNumberTo, which FormatNumber wraps with a buffer of its own; both parse
 * functions pass their text to the header's WalkNumber with different readings. Two helpers serve
 * floating-point sources: one finds where printed digits turn to noise, the other converts a
 * double to an integer.
 */
#include "fields/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "fields/codec_errors.h"

namespace tarvex {

// No terminating zero is written, so callers must use the returned length.
std::size_t FormatNumberTo(char* out, std::int64_t value, int decimals) {
  if (decimals < 0) throw CMemoryErrors(kCodecBadArgument);
  const bool negative = value < 0;
  // Unsigned negation forms the magnitude of every value, the smallest included.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const auto fraction = static_cast<std::size_t>(decimals);
  char* p = out;
  if (negative) *p++ = '-';
  if (fraction <= kMaxPowerOfTen) {
    // Digits written where they belong: the whole part, then the fraction
    // with its leading zeros.
    // The usual decimal counts divide by a constant, which needs no division.
    std::uint64_t whole = magnitude;
    switch (fraction) {
      case 0: break;
      case 1: whole = magnitude / 10; break;
      case 2: whole = magnitude / 100; break;
      case 3: whole = magnitude / 1000; break;
      case 4: whole = magnitude / 10000; break;
      // The check above keeps this index inside the table.
      default: whole = magnitude / kPowersOfTen[fraction]; break;
    }
    p = std::to_chars(p, p + 20, whole).ptr;
    if (fraction > 0) {
      *p++ = '.';
      std::uint64_t part = magnitude - whole * kPowersOfTen[fraction];
      // Filled from the right, so leading zeros appear by themselves: -5 with 2 decimals leaves
      // part 5 and writes "05".
      for (std::size_t i = fraction; i-- > 0; part /= 10) p[i] = static_cast<char>('0' + part % 10);
      p += fraction;
    }
    return static_cast<std::size_t>(p - out);
  }
  char digits[24];
  const auto count = static_cast<std::size_t>(
      std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  // More decimals than any 64-bit number has digits: "0." and zeros first.
  const std::size_t whole = count > fraction ? count - fraction : 0;
  if (whole > 0) {
    p = std::copy_n(digits, whole, p);
  } else {
    *p++ = '0';
  }
  if (fraction > 0) {
    *p++ = '.';
    if (count < fraction) p = std::fill_n(p, fraction - count, '0');
    p = std::copy_n(digits + whole, count - whole, p);
  }
  return static_cast<std::size_t>(p - out);
}

std::string FormatNumber(std::int64_t value, int decimals) {
  if (decimals < 0) throw CMemoryErrors(kCodecBadArgument);
  // Sized for the longest result, then cut to what was written.
  std::string text(FormattedNumberLength(decimals), '\0');
  text.resize(FormatNumberTo(text.data(), value, decimals));
  return text;
}

std::int64_t ParseNumber(std::string_view text, int decimals, bool useSeparator) {
  return WalkNumber<false>(text, {decimals, useSeparator, true}, nullptr);
}

// Without rounding, "12.9" gives 12.
std::int64_t ParseWholeNumber(std::string_view text) {
  return WalkNumber<false>(text, kWholeNumber, nullptr);
}

void ThrowBadDecimals() { throw CMemoryErrors(kCodecBadArgument); }

int BinaryTailStart(std::string_view integer, std::string_view fraction) {
  constexpr std::size_t kRun = 6;
  constexpr std::size_t kPrinted = 15;  // what a double shows printed in full
  // For an empty or all-zero integer part the search gives npos, which min turns into the size.
  const std::size_t leading = std::min(integer.find_first_not_of('0'), integer.size());
  std::size_t significant = integer.size() - leading;
  // Zeros that only place the point don't count: "0.00125" has 3 significant digits.
  if (significant == 0) {
    const std::size_t zeros = std::min(fraction.find_first_not_of('0'), fraction.size());
    significant = fraction.size() - zeros;
  } else {
    significant += fraction.size();
  }
  // Too short for a double in full, so the zeros of "1.000000" are taken as written.
  if (significant < kPrinted) return -1;
  for (std::size_t i = 0; i + kRun <= fraction.size(); ++i) {
    const char c = fraction[i];
    if (c != '0' && c != '9') continue;
    std::size_t run = 1;
    while (run < kRun && fraction[i + run] == c) ++run;
    // "9" and "630000000000001" give 2, which keeps "63".
    if (run == kRun) return static_cast<int>(i);
  }
  return -1;
}

std::int64_t TruncateToInt64(double x) {
  if (std::isnan(x)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // 2^63 itself is one too large, hence >=, while -2^63 still fits, hence < below.
  if (x >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (x < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

}  // namespace tarvex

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

#include "fields/number_shape.h"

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
// returns what was read; further fraction digits round the amount to the
// nearest, half away from zero ("3.125" with 2 decimals is 313, "-3.125"
// -313). A minus sign may also be written as MinusSignLength says.
// Throws CMemoryErrors(5) for decimals below -1.
std::int64_t ParseNumber(std::string_view text, int decimals, bool useSeparator);

// The length of the minus sign `text` starts with, 0 when none: '-', the
// minus sign U+2212 in UTF-8, or the en dash 0x96 that the Windows code
// pages stand in for it (a spreadsheet's negative numbers saved in them).
inline constexpr std::string_view kUtf8MinusSign = "\xE2\x88\x92";
constexpr std::size_t MinusSignLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text.front() == '-' || text.front() == '\x96') return 1;
  return text.starts_with(kUtf8MinusSign) ? kUtf8MinusSign.size() : 0;
}

// How far WalkNumber read a text, seen on the way.
struct NumberShape {
  std::size_t consumed = 0;  // characters up to where the number ended
  bool separator = false;    // a decimal separator was read
  int fractionDigits = 0;    // digits read after it
  bool digits = false;       // any digit was read
};
// ParseNumber of a whole number: the integer part, whatever follows the
// separator.
std::int64_t ParseWholeNumber(std::string_view text);

// How a number's text is read: its decimals (-1: as written), whether the
// decimal separator places them, and whether a digit past them rounds the
// number (else it is cut off).
struct NumberReading {
  int decimals = 0;
  bool useSeparator = true;
  bool round = true;
  // Reading a text in place: the item separator, which ends the text as a
  // control byte does, before it can be a decimal separator. -1: the text
  // is the item's alone.
  int stop = -1;
  // Whether a minus sign may lead (the plain digits of a text read in place
  // need not look for one: a signed number is read after its item is
  // located).
  bool signs = true;
  // Whether the text is most often a long run of digits (a bar code): its
  // integer digits are then taken eight at a time, which a short number
  // would only pay for.
  bool digitRuns = false;
};
inline constexpr NumberReading kWholeNumber{0, true, false};

[[noreturn]] void ThrowBadDecimals();

// The one walk that reads a number's text, behind ParseNumber and the
// codec's read of a number item in place; `shape`, with kShape, says how far
// it read. Inline: it runs for every number of every text record.
template <bool kShape>
#if defined(__OPTIMIZE__)
[[gnu::always_inline]]
#endif
inline std::int64_t
WalkNumber(std::string_view text, const NumberReading& how, NumberShape* shape) {
  const int decimals = how.decimals;
  const bool useSeparator = how.useSeparator;
  if (decimals < -1) ThrowBadDecimals();
  const std::size_t sign = how.signs ? MinusSignLength(text) : 0;
  text.remove_prefix(sign);

  std::uint64_t value = 0;
  bool separatorSeen = false;
  int fractionDigits = 0;
  bool scale = true;
  std::size_t next = 0;  // where the first digit past the decimals would stand; 0: none
  std::size_t i = 0;
  // The integer digits eight at a time while they run: the same value as
  // digit by digit, wrapping alike.
  for (; how.digitRuns && i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = number_shape::LoadEight(text.data() + i);
    if (!number_shape::EightDigits(word)) break;
    value = value * kPowersOfTen[8] + number_shape::EightDigitsValue(word);
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      if (separatorSeen) {
        ++fractionDigits;
        if (useSeparator && fractionDigits >= decimals) {
          scale = false;
          next = ++i;
          break;
        }
      }
    } else if (how.stop >= 0 && (static_cast<unsigned char>(c) < 0x20 ||
                                 static_cast<unsigned char>(c) == how.stop)) {
      break;  // read in place, the text ends at a control byte or the stop
    } else if (c == '.' || c == ',') {
      if (separatorSeen) break;  // a second separator ends the number
      if (decimals == 0 && useSeparator) {
        scale = false;
        next = i + 1;
        break;
      }
      separatorSeen = true;
    } else {
      scale = false;
      break;
    }
  }
  if constexpr (kShape) {
    shape->consumed = i + sign;
    shape->separator = separatorSeen;
    shape->fractionDigits = fractionDigits;
    shape->digits = i > (separatorSeen ? 1u : 0u);
  }
  if (scale && useSeparator) {
    for (int k = fractionDigits; k < decimals; ++k) value *= 10;
  }
  // Half away from zero: the magnitude rounds up, the sign comes after.
  if (how.round && next != 0 && decimals >= 0 && next < text.size() && text[next] >= '5' &&
      text[next] <= '9') {
    ++value;
  }
  return static_cast<std::int64_t>(sign != 0 ? 0 - value : value);
}

// Where the fraction digits of a number printed with more digits than its
// binary value holds (a double or long double in full: "3.1199999999999999999",
// "9.630000000000001") turn into the noise of that printing: the index in
// `fraction` of a run of at least six 0s or six 9s, in a number of at least
// 15 significant digits; -1 when there is none. The digits before the run
// are the number as it was meant.
int BinaryTailStart(std::string_view integer, std::string_view fraction);

// `x` truncated toward zero; NaN gives 0 and values beyond the 64-bit range
// saturate, so no conversion is undefined.
std::int64_t TruncateToInt64(double x);

}  // namespace tarvex

#endif  // TARVEX_FIELDS_NUMBER_TEXT_H_

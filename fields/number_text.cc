#include "fields/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fields/codec_errors.h"

namespace tarvex {

std::string FormatNumber(std::int64_t value, int decimals) {
  if (decimals < 0) throw CMemoryErrors(kCodecBadArgument);
  const bool negative = value < 0;
  // Unsigned negation forms the magnitude of every value, the smallest included.
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string reversed;
  for (int i = 0; i < decimals; ++i) {
    reversed.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  }
  if (decimals > 0) reversed.push_back('.');
  do {
    reversed.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) reversed.push_back('-');
  return std::string(reversed.rbegin(), reversed.rend());
}

std::int64_t ParseNumber(std::string_view text, int decimals, bool useSeparator) {
  if (decimals < -1) throw CMemoryErrors(kCodecBadArgument);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);

  std::uint64_t value = 0;
  bool separatorSeen = false;
  int fractionDigits = 0;
  bool scale = true;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      if (separatorSeen) {
        ++fractionDigits;
        if (useSeparator && fractionDigits >= decimals) {
          scale = false;
          break;
        }
      }
    } else if (c == '.' || c == ',') {
      if (separatorSeen) break;  // a second separator ends the number
      if (decimals == 0 && useSeparator) {
        scale = false;
        break;
      }
      separatorSeen = true;
    } else {
      scale = false;
      break;
    }
  }
  if (scale && useSeparator) {
    for (int i = fractionDigits; i < decimals; ++i) value *= 10;
  }
  return static_cast<std::int64_t>(negative ? 0 - value : value);
}

std::int64_t TruncateToInt64(double x) {
  if (std::isnan(x)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (x >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (x < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

}  // namespace tarvex

#include "fields/number_shape.h"

namespace tarvex::number_shape::detail {
namespace {

constexpr int kMostExponent = 99999;

}  // namespace

std::size_t ReadGroups(std::string_view item, std::size_t i, char groupMark, std::size_t* digits,
                       std::size_t* groups) {
  // A mark counts only where three digits and then no further digit follow.
  while (i + 3 < item.size()) {
    if (item[i] != groupMark || !IsDigit(item[i + 1]) || !IsDigit(item[i + 2]) ||
        !IsDigit(item[i + 3]) || (i + 4 < item.size() && IsDigit(item[i + 4]))) {
      break;
    }
    i += 4;
    *digits += 3;
    ++*groups;
  }
  return i;
}

std::size_t ReadExponent(std::string_view item, std::size_t i, int* value) {
  if (i >= item.size() || (item[i] != 'e' && item[i] != 'E')) return i;
  std::size_t k = i + 1;
  const bool negative = k < item.size() && item[k] == '-';
  if (k < item.size() && (item[k] == '+' || item[k] == '-')) ++k;
  const std::size_t digits = k;
  int magnitude = 0;
  for (; k < item.size() && IsDigit(item[k]); ++k) {
    if (magnitude < kMostExponent) magnitude = magnitude * 10 + (item[k] - '0');
  }
  if (k == digits) return i;
  if (magnitude > kMostExponent) magnitude = kMostExponent;
  *value = negative ? -magnitude : magnitude;
  return k;
}

}  // namespace tarvex::number_shape::detail

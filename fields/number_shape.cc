#include "fields/number_shape.h"

namespace tarvex::number_shape {
namespace {

constexpr int kMostExponent = 99999;

// The digits from `i` on; with a group mark, groups of three after the
// first, each behind one mark. Returns where they end; counts in `digits`
// and `groups`.
std::size_t ReadInteger(std::string_view item, std::size_t i, char groupMark, std::size_t* digits,
                        std::size_t* groups) {
  const std::size_t first = i;
  while (i < item.size() && IsDigit(item[i])) ++i;
  *digits = i - first;
  if (groupMark == 0 || *digits == 0 || *digits > 3) return i;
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

// The exponent at `i` ('e' or 'E', a sign, digits); returns where it ends,
// `i` when there is none there.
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

}  // namespace

Shape ReadShape(std::string_view item, Grammar grammar) {
  Shape shape;
  std::size_t i = 0;
  while (i < item.size() && item[i] == ' ') ++i;
  shape.begin = i;
  if (i < item.size() && item[i] == '+') {
    shape.sign = Sign::kPlus;
    ++i;
  } else if (const std::size_t minus = MinusLength(item.substr(i)); minus != 0) {
    shape.sign = Sign::kMinus;
    i += minus;
  }
  shape.digitsBegin = i;
  i = ReadInteger(item, i, grammar.groupMark, &shape.integerDigits, &shape.groups);
  shape.integerEnd = i;
  shape.fractionBegin = shape.fractionEnd = i;
  if (i < item.size() && (item[i] == '.' || item[i] == ',') && item[i] != grammar.groupMark) {
    shape.separator = item[i];
    shape.fractionBegin = ++i;
    while (i < item.size() && IsDigit(item[i])) ++i;
    shape.fractionEnd = i;
  }
  shape.exponentBegin = i;
  if (grammar.exponent && (shape.integerDigits != 0 || shape.fractionEnd != shape.fractionBegin)) {
    i = ReadExponent(item, i, &shape.exponent);
  }
  shape.exponentEnd = i;
  shape.end = i;
  while (i < item.size() && item[i] == ' ') ++i;
  shape.whole = i == item.size();
  return shape;
}

}  // namespace tarvex::number_shape

// What a number item looks like: spaces around it, a sign, integer digits
// (grouped by threes where asked), a decimal separator with the fraction
// digits after it, an exponent (where asked). The one place that says which
// bytes make a number; every reader, check and guess of the program asks
// ReadShape and decides from its parts, so that none of them reads "12,5"
// or "−3" differently from another.
//
//   const Shape s = ReadShape(" -12,50 ");
//   s.whole && s.sign == Sign::kMinus && s.IntegerDigits() == 2 &&
//       s.separator == ',' && s.FractionDigits() == 2   // true
#ifndef TARVEX_FIELDS_NUMBER_SHAPE_H_
#define TARVEX_FIELDS_NUMBER_SHAPE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace tarvex::number_shape {

// The minus sign U+2212 in UTF-8.
inline constexpr std::string_view kUtf8Minus = "\xE2\x88\x92";
// The en dash of the Windows code pages, which stands in for U+2212 there
// (a spreadsheet's negative numbers saved in them).
inline constexpr char kCodePageMinus = '\x96';

// The length of the minus sign `text` starts with, 0 when none: '-', U+2212
// in UTF-8 or the en dash 0x96.
constexpr std::size_t MinusLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text.front() == '-' || text.front() == kCodePageMinus) return 1;
  return text.starts_with(kUtf8Minus) ? kUtf8Minus.size() : 0;
}

constexpr bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10u; }

// Whether `c` may stand in a number item of ASCII bytes: a digit, a sign, a
// decimal separator or a space.
constexpr bool IsNumberByte(char c) {
  return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == ',' || c == ' ';
}

// IsNumberByte, or a byte of the other minus signs (U+2212, 0x96): the
// bytes a number item may hold. An item holding any other byte is no number.
constexpr bool IsNumberItemByte(char c) {
  return IsNumberByte(c) || c == kCodePageMinus || c == '\xE2' || c == '\x88' || c == '\x92';
}

enum class Sign : std::uint8_t { kNone, kPlus, kMinus };

// What ReadShape accepts beyond the plain form.
struct Grammar {
  // 0: none. Else the integer digits may be grouped by threes with this
  // byte ("1 234 567", "1.234,50"); a '.' or ',' as the group mark leaves
  // the other one alone as the decimal separator.
  char groupMark = 0;
  // Whether an exponent may follow ("1.5E+3", "2e-4").
  bool exponent = false;
};

// The parts of an item, as offsets into it. Every part may be empty; a
// number has at least one digit (HasDigits) and nothing else around it but
// spaces (whole).
struct Shape {
  std::size_t begin = 0;        // past the leading spaces: the sign, or the first digit
  std::size_t digitsBegin = 0;  // past the sign
  std::size_t integerEnd = 0;   // past the integer digits and their group marks
  std::size_t integerDigits = 0;
  std::size_t groups = 0;  // group marks read in the integer part
  Sign sign = Sign::kNone;
  char separator = 0;             // the decimal separator read, '.' or ','; 0: none
  std::size_t fractionBegin = 0;  // the fraction digits: [fractionBegin, fractionEnd)
  std::size_t fractionEnd = 0;
  std::size_t exponentBegin = 0;  // the 'e' or 'E'; == exponentEnd when there is none
  std::size_t exponentEnd = 0;
  int exponent = 0;     // its value, held within +-99999
  std::size_t end = 0;  // past the number's last byte
  bool whole = false;   // only spaces follow `end`

  std::size_t SignLength() const { return digitsBegin - begin; }
  std::size_t FractionDigits() const { return fractionEnd - fractionBegin; }
  bool HasDigits() const { return integerDigits + FractionDigits() > 0; }
  bool HasExponent() const { return exponentEnd != exponentBegin; }
  // Whether the item is a number: digits and nothing but spaces around.
  bool IsNumber() const { return whole && HasDigits(); }
  // The integer digits (with their group marks) and the fraction digits.
  std::string_view Integer(std::string_view item) const {
    return item.substr(digitsBegin, integerEnd - digitsBegin);
  }
  std::string_view Fraction(std::string_view item) const {
    return item.substr(fractionBegin, FractionDigits());
  }
  // The number without the spaces around it.
  std::string_view Number(std::string_view item) const { return item.substr(begin, end - begin); }
};

namespace detail {
// The grouped integer digits from `i` on, past the first group of
// `*digits` digits that ends at `i`; the exponent at `i`. Out of line: few
// items have either.
std::size_t ReadGroups(std::string_view item, std::size_t i, char groupMark, std::size_t* digits,
                       std::size_t* groups);
std::size_t ReadExponent(std::string_view item, std::size_t i, int* value);
}  // namespace detail

// The shape of `item`, read from its start for as far as it holds a number
// of `grammar`: leading spaces, one sign ('+', or a minus of MinusLength),
// integer digits, one decimal separator ('.' or ',') and fraction digits,
// an exponent; then spaces. A byte no number has stops the reading there
// (`end`; `whole` false when more than spaces follow); a second decimal
// separator is such a byte. Inline: the readers ask it of every item.
inline Shape ReadShape(std::string_view item, Grammar grammar = {}) {
  // Each part in a variable of its own, the shape made once at the end: a
  // caller that inlines this keeps the parts it asks for in registers.
  std::size_t i = 0;
  std::size_t begin = 0;
  Sign sign = Sign::kNone;
  // Most items start with their first digit: no spaces, no sign.
  if (item.empty() || !IsDigit(item.front())) {
    while (i < item.size() && item[i] == ' ') ++i;
    begin = i;
    if (i < item.size() && item[i] == '+') {
      sign = Sign::kPlus;
      ++i;
    } else if (const std::size_t minus =
                   MinusLength(std::string_view(item.data() + i, item.size() - i));
               minus != 0) {
      sign = Sign::kMinus;
      i += minus;
    }
  }
  const std::size_t digitsBegin = i;
  while (i < item.size() && IsDigit(item[i])) ++i;
  std::size_t integerDigits = i - digitsBegin;
  std::size_t groups = 0;
  if (grammar.groupMark != 0 && integerDigits != 0 && integerDigits <= 3) {
    i = detail::ReadGroups(item, i, grammar.groupMark, &integerDigits, &groups);
  }
  const std::size_t integerEnd = i;
  char separator = 0;
  std::size_t fractionBegin = i;
  if (i < item.size() && (item[i] == '.' || item[i] == ',') && item[i] != grammar.groupMark) {
    separator = item[i];
    fractionBegin = ++i;
    while (i < item.size() && IsDigit(item[i])) ++i;
  }
  const std::size_t fractionEnd = i;
  int exponent = 0;
  if (grammar.exponent && integerDigits + (fractionEnd - fractionBegin) > 0) {
    i = detail::ReadExponent(item, i, &exponent);
  }
  const std::size_t end = i;
  while (i < item.size() && item[i] == ' ') ++i;
  return Shape{begin, digitsBegin, integerEnd,    integerDigits,   groups,
               sign,  separator,   fractionBegin, fractionEnd,     fractionEnd,
               end,   exponent,    end,           i == item.size()};
}

// The eight bytes from `p` as one word, the first in the lowest byte.
constexpr std::uint64_t LoadEight(const char* p) {
  std::uint64_t word = 0;
  if (std::is_constant_evaluated() || std::endian::native != std::endian::little) {
    for (int k = 7; k >= 0; --k) word = word << 8 | static_cast<unsigned char>(p[k]);
  } else {
    std::memcpy(&word, p, sizeof word);
  }
  return word;
}

// Whether all eight bytes of `word` (LoadEight) are digits 0-9: each has
// the high nibble 3, and still has it after 6 is added.
constexpr bool EightDigits(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
  constexpr std::uint64_t kThirties = 0x3030303030303030ull;
  constexpr std::uint64_t kSixes = 0x0606060606060606ull;
  return (word & kHigh) == kThirties && ((word + kSixes) & kHigh) == kThirties;
}

// The number the eight digits of `word` (EightDigits) spell, its first byte
// the most significant: pairs of digits, then fours, then the eight.
constexpr std::uint64_t EightDigitsValue(std::uint64_t word) {
  word -= 0x3030303030303030ull;
  word = word * 10 + (word >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FFull;
  return ((word & kPairs) * (100 + (1000000ull << 32)) +
          ((word >> 16) & kPairs) * (1 + (10000ull << 32))) >>
         32;
}

// Whether `item` holds nothing but digits, and at least one: the commonest
// number item, which needs no more looking at. Eight bytes at a time, as
// every bar code read is looked at.
constexpr bool IsDigits(std::string_view item) {
  if (item.empty()) return false;
  std::size_t i = 0;
  for (; i + 8 <= item.size(); i += 8) {
    if (!EightDigits(LoadEight(item.data() + i))) return false;
  }
  for (; i < item.size(); ++i) {
    if (!IsDigit(item[i])) return false;
  }
  return true;
}

}  // namespace tarvex::number_shape

#endif  // TARVEX_FIELDS_NUMBER_SHAPE_H_

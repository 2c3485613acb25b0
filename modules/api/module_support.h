// Header-only helpers for country modules (and the program's own layout
// tables): building ProtocolEntry constants and whole layouts, copying a
// layout into the program's buffer, and building a national CharMap.
// Nothing here links against the program.
#ifndef TARVEX_MODULES_API_MODULE_SUPPORT_H_
#define TARVEX_MODULES_API_MODULE_SUPPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "modules/api/tarvex_module.h"
#include "modules/api/vocabulary.h"

namespace tarvex::module_support {

// An ordinary field entry: bytes 0-9 in order.
constexpr ProtocolEntry Field(int kind, int fieldId, std::uint8_t offset, std::uint8_t width,
                              std::uint8_t decimals, int delimiter, std::uint8_t minimum,
                              std::uint8_t maximum, std::uint8_t defaultValue, int bias) {
  return ProtocolEntry{static_cast<std::int8_t>(kind),
                       static_cast<std::int8_t>(fieldId),
                       offset,
                       width,
                       decimals,
                       static_cast<std::int8_t>(delimiter),
                       minimum,
                       maximum,
                       defaultValue,
                       static_cast<std::int8_t>(bias)};
}

// Short names for layout tables, whose rows read best one entry per line:
//   F(kKindBits, kFieldDepartment, 24, 3, 0, D0, 1, 8, 1, -1)
// Columns: kind, field, offset, width, decimals/bit, delimiter, min, max, default, bias.
inline constexpr DelimiterMode D0 = kDelimFixed;
inline constexpr DelimiterMode D1 = kDelimFixedWidth;
inline constexpr DelimiterMode D2 = kDelimItem;
inline constexpr DelimiterMode D3 = kDelimLine;
inline constexpr DelimiterMode D4 = kDelimQuotedItem;
inline constexpr std::uint8_t R = kRunDecimals;

constexpr ProtocolEntry F(CodecKind kind, FieldId field, std::uint8_t offset, std::uint8_t width,
                          std::uint8_t decimals, DelimiterMode delimiter, std::uint8_t minimum,
                          std::uint8_t maximum, std::uint8_t defaultValue, std::int8_t bias) {
  return Field(kind, field, offset, width, decimals, delimiter, minimum, maximum, defaultValue,
               bias);
}

// The PLU-number entry (field 1): bytes 6-8 hold the largest PLU number.
constexpr ProtocolEntry Plu(int kind, std::uint8_t offset, std::uint8_t width, int delimiter,
                            std::uint32_t maxPlu) {
  return Field(kind, 1, offset, width, 0, delimiter, static_cast<std::uint8_t>(maxPlu & 0xFF),
               static_cast<std::uint8_t>((maxPlu >> 8) & 0xFF),
               static_cast<std::uint8_t>((maxPlu >> 16) & 0xFF), 0);
}

// The terminator; `length` is the record length, 0 for text lines.
constexpr ProtocolEntry End(std::uint8_t length) {
  return Field(0, 0, 0, length, 0, 0, 0, 0, 0, 0);
}

// The register-flag block of the binary register records: flags 6-10 in
// bits 0-4 of `byte` and the sales unit 1-8 in its bits 5-7 (stored minus one).
constexpr std::array<ProtocolEntry, 6> RegisterFlags(std::uint8_t byte) {
  return {{
      Field(kKindBits, kFieldFlag6, byte, 1, 0, kDelimFixed, 0, 1, 0, 0),
      Field(kKindBits, kFieldFlag7, byte, 1, 1, kDelimFixed, 0, 1, 0, 0),
      Field(kKindBits, kFieldPrintStockInReport, byte, 1, 2, kDelimFixed, 0, 1, 0, 0),
      Field(kKindBits, kFieldAllowNegativeStock, byte, 1, 3, kDelimFixed, 0, 1, 0, 0),
      Field(kKindBits, kFieldAllowFractions, byte, 1, 4, kDelimFixed, 0, 1, 0, 0),
      Field(kKindBits, kFieldSalesUnit, byte, 3, 5, kDelimFixed, 1, 8, 1, -1),
  }};
}

namespace detail {
template <typename T>
struct EntryCount;
template <>
struct EntryCount<ProtocolEntry> {
  static constexpr std::size_t value = 1;
};
template <std::size_t N>
struct EntryCount<std::array<ProtocolEntry, N>> {
  static constexpr std::size_t value = N;
};

template <std::size_t N>
constexpr void Append(std::array<ProtocolEntry, N>& out, std::size_t& at, const ProtocolEntry& e) {
  out[at++] = e;
}
template <std::size_t N, std::size_t M>
constexpr void Append(std::array<ProtocolEntry, N>& out, std::size_t& at,
                      const std::array<ProtocolEntry, M>& block) {
  for (const ProtocolEntry& e : block) out[at++] = e;
}
}  // namespace detail

// A whole layout from single entries and blocks such as RegisterFlags, in order:
//   constexpr auto kLayout = Layout(Plu(...), Field(...), RegisterFlags(23), End(34));
template <typename... Parts>
constexpr auto Layout(const Parts&... parts) {
  std::array<ProtocolEntry, (detail::EntryCount<Parts>::value + ...)> out{};
  std::size_t at = 0;
  (detail::Append(out, at, parts), ...);
  return out;
}

// Copies the `count` entries of `layout` (terminator included) into
// `buffer`, which holds `capacity` entries (taken as an unsigned 8-bit
// number). Returns count, or -1 without copying when it does not fit.
inline int CopyLayout(ProtocolEntry* buffer, const ProtocolEntry* layout, int count, int capacity) {
  if (static_cast<std::uint8_t>(capacity) < count) return -1;
  std::memcpy(buffer, layout, static_cast<std::size_t>(count) * sizeof(ProtocolEntry));
  return count;
}

// One letter of a national character set and its Windows code.
struct NationalPair {
  std::uint8_t module;
  std::uint8_t windows;
};

// Builds a module's own CharMap: ASCII identity on the DOS side (codes above
// 127 unmapped), identity over the whole Windows side, then the pairs in order.
inline void BuildNationalMap(std::uint8_t* map, const NationalPair* pairs, std::size_t count) {
  std::memset(map, 0, TARVEX_CHARMAP_SIZE);
  for (int c = 0; c < 128; ++c) map[c] = static_cast<std::uint8_t>(c);
  for (int c = 0; c < 256; ++c) map[256 + c] = static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < count; ++i) {
    map[pairs[i].module] = pairs[i].windows;
    map[256 + pairs[i].windows] = pairs[i].module;
  }
}

// Adds to a module's CharMap the letters its national set keeps on a
// look-alike (a Greek capital on the Latin letter of the same shape): the
// Windows code is written as that module code, which still reads as the
// look-alike. Only the Windows-to-DOS half changes, so files written
// before read as they always did.
inline void AddLookAlikes(std::uint8_t* map, const NationalPair* pairs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) map[256 + pairs[i].windows] = pairs[i].module;
}

}  // namespace tarvex::module_support

#endif  // TARVEX_MODULES_API_MODULE_SUPPORT_H_

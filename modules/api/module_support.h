// Header-only helpers for country modules (and the program's own layout
// tables): building ProtocolEntry constants, copying a layout into the
// program's buffer, and building a national CharMap. Nothing here links
// against the program.
#ifndef TARVEX_MODULES_API_MODULE_SUPPORT_H_
#define TARVEX_MODULES_API_MODULE_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "modules/api/tarvex_module.h"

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

}  // namespace tarvex::module_support

#endif  // TARVEX_MODULES_API_MODULE_SUPPORT_H_

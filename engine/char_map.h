// The CharMap: translation of item names between the registers' DOS
// character sets and the PC's Windows code page.
//
// 512 bytes: the DOS-to-Windows half (entry c is the Windows code of DOS code
// c) followed by the Windows-to-DOS half. An entry of 0 means "no
// counterpart"; translation writes '?' for it. Without a country module the
// map is pair 2 (CP850/CP1252) over identity; a module's string-table hook
// may fill it or choose another pair.
#ifndef TARVEX_ENGINE_CHAR_MAP_H_
#define TARVEX_ENGINE_CHAR_MAP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "modules/api/tarvex_module.h"

namespace tarvex {

using CharMap = std::array<std::uint8_t, TARVEX_CHARMAP_SIZE>;
// The upper half (codes 0x80-0xFF) of one direction of a code-page pair.
using CodePageHalf = std::array<std::uint8_t, 128>;

struct CodePagePair {
  const CodePageHalf& dosToWindows;
  const CodePageHalf& windowsToDos;
};

// The built-in pair for selector 1-5, or null for any other selector.
const CodePagePair* BuiltinCodePagePair(int selector);

// The selector used when no module supplies one.
inline constexpr int kDefaultCodePageSelector = 2;

class CCharMap {
 public:
  // The map without a module: identity with pair 2.
  CCharMap() : CCharMap(nullptr) {}
  // Identity, then the module's ImportStringTable (if any) on the map, then
  // the pair its answer selects (pair 2 without the hook).
  explicit CCharMap(ImportStringTableFn importStringTable);

  const CharMap& Bytes() const { return m_map; }
  // The selector applied (1-5), or 0 when a module built its own map.
  int Selector() const { return m_selector; }

  // Translates `text` in place up to its first zero byte (or its end)
  // through the DOS-to-Windows half, or the Windows-to-DOS half when
  // `dosToWindows` is false. Returns the number of bytes translated.
  std::size_t Translate(std::span<std::uint8_t> text, bool dosToWindows) const;

 private:
  CharMap m_map;
  int m_selector = kDefaultCodePageSelector;
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_CHAR_MAP_H_

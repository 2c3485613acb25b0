// The CharMap: translation of item names between the registers' DOS
// character sets and the PC's Windows code page.
//
// 512 bytes: the DOS-to-Windows half (entry c is the Windows code of DOS code
// c) followed by the Windows-to-DOS half. An entry of 0 means "no
// counterpart"; translation writes '?' for it. Without a country module the
// map is pair 2 (CP850/CP1252) over identity; a module's string-table hook
// may fill it or choose another pair.
//
// Towards the DOS side a Windows code also counts as without counterpart
// when its DOS code reads back as nothing, or beyond ASCII as another
// character (a module's map passes the Windows codes it does not list
// through unchanged, onto DOS codes its own set has not or uses for other
// letters): a register would show something else there. A Latin letter
// that reads back as another character (the Latin A a module's map gives
// the Greek capital of that shape, or the Cyrillic letter a national set
// keeps on the Latin one) is the look-alike's place in the national set,
// and is written.
#ifndef TARVEX_ENGINE_CHAR_MAP_H_
#define TARVEX_ENGINE_CHAR_MAP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
  // `dosToWindows` is false, a code without a counterpart as `unmapped`.
  // Returns the number of bytes translated.
  std::size_t Translate(std::span<std::uint8_t> text, bool dosToWindows,
                        std::uint8_t unmapped = '?') const;
  // `dosText` on the Windows side, as Translate makes it.
  std::string ToWindows(std::string_view dosText, char unmapped = '?') const;
  // Whether translation writes '?' for `code`.
  bool Unmappable(std::uint8_t code, bool dosToWindows) const {
    return (dosToWindows ? m_map[code] : m_toDos[code]) == 0;
  }

 private:
  CharMap m_map;
  // The Windows-to-DOS half as translation uses it: 0 also where the DOS
  // code has no counterpart back.
  std::array<std::uint8_t, 256> m_toDos{};
  int m_selector = kDefaultCodePageSelector;
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_CHAR_MAP_H_

#include "engine/char_map.h"

#include <algorithm>

namespace tarvex {
namespace {

constexpr std::size_t kHalf = 256;

// Each half maps every byte to itself: what a module's table starts from.
constexpr CharMap kIdentity = [] {
  CharMap map{};
  // The cast wraps at 256, so index 256 + 65 holds 65 just as index 65 does.
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i);
  return map;
}();

}  // namespace

CCharMap::CCharMap(ImportStringTableFn importStringTable) : m_map(kIdentity) {
  const int selector =
      importStringTable ? importStringTable(m_map.data()) : kDefaultCodePageSelector;
  const CodePagePair* pair = BuiltinCodePagePair(selector);
  m_selector = pair ? selector : 0;
  if (pair) {
    std::copy(pair->dosToWindows.begin(), pair->dosToWindows.end(), m_map.begin() + 128);
    std::copy(pair->windowsToDos.begin(), pair->windowsToDos.end(), m_map.begin() + kHalf + 128);
  }
  for (std::size_t c = 0; c < kHalf; ++c) {
    const std::uint8_t dos = m_map[kHalf + c];
    const std::uint8_t back = m_map[dos];
    // A national set keeps look-alikes on the Latin letters; a DOS code
    // beyond ASCII that reads back as something else is another character's.
    const bool stored = back != 0 && (back == c || dos < 128);
    m_toDos[c] = stored ? dos : 0;
  }
}

std::size_t CCharMap::Translate(std::span<std::uint8_t> text, bool dosToWindows,
                                std::uint8_t unmapped) const {
  const std::uint8_t* half = dosToWindows ? m_map.data() : m_toDos.data();
  std::size_t n = 0;
  for (; n < text.size() && text[n] != 0; ++n) {
    const std::uint8_t translated = half[text[n]];
    text[n] = translated != 0 ? translated : unmapped;
  }
  return n;
}

std::string CCharMap::ToWindows(std::string_view dosText, char unmapped) const {
  std::string text(dosText);
  Translate({reinterpret_cast<std::uint8_t*>(text.data()), text.size()}, true,
            static_cast<std::uint8_t>(unmapped));
  return text;
}

}  // namespace tarvex

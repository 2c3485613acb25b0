/*
 * Holds one character map, DOS to Windows in its first half and back in its second, built with
 * defaults on first use and rebuilt in place for a module.
 */
#include "modules/loader/char_map.h"

#include <algorithm>

namespace tarvex {
namespace {

constexpr std::size_t kHalf = 256;

int g_selector = kDefaultCodePageSelector;

void BuildCharMap(CharMap& map, ImportStringTableFn importStringTable) {
  // The cast wraps at 256, so both halves start as identity: entry 321 holds 65.
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i);
  const int selector = importStringTable ? importStringTable(map.data()) : kDefaultCodePageSelector;
  // A selector without a built-in pair is kept as 0, and the map stays as the module filled it.
  g_selector = BuiltinCodePagePair(selector) ? selector : 0;
  if (const CodePagePair* pair = BuiltinCodePagePair(selector)) {
    std::copy(pair->dosToWindows.begin(), pair->dosToWindows.end(), map.begin() + 128);
    std::copy(pair->windowsToDos.begin(), pair->windowsToDos.end(), map.begin() + kHalf + 128);
  }
}

CharMap& MutableCharMap() {
  static CharMap map = [] {
    CharMap initial;
    BuildCharMap(initial, nullptr);
    return initial;
  }();
  return map;
}

}  // namespace

const CharMap& TheCharMap() { return MutableCharMap(); }

int CharMapSelector() {
  MutableCharMap();
  return g_selector;
}

void SetUpCharMap(ImportStringTableFn importStringTable) {
  BuildCharMap(MutableCharMap(), importStringTable);
}

std::size_t TranslateText(std::span<std::uint8_t> text, bool dosToWindows) {
  const std::uint8_t* half = TheCharMap().data() + (dosToWindows ? 0 : kHalf);
  std::size_t n = 0;
  for (; n < text.size() && text[n] != 0; ++n) {
    const std::uint8_t translated = half[text[n]];
    // A zero here would end the text early, so unmapped codes become question marks.
    text[n] = translated != 0 ? translated : '?';
  }
  return n;
}

}  // namespace tarvex

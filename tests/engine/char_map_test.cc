#include "engine/char_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "tests/support/iconv_text.h"

namespace tarvex {
namespace {

// The single byte that `byte` becomes from code page `from` to `to`, per the
// system's converter, or nothing when the character has no counterpart.
std::optional<std::uint8_t> Convert(const char* from, const char* to, std::uint8_t byte) {
  const std::optional<std::string> out =
      testing::ConvertText(std::string(1, static_cast<char>(byte)), from, to);
  // A character that comes out as several bytes counts as having no counterpart, because a table
  // entry has room for one byte only.
  if (!out || out->size() != 1) return std::nullopt;
  return static_cast<std::uint8_t>((*out)[0]);
}

struct PublishedPair {
  int selector;
  const char* dos;
  const char* windows;
  int mapped;
};

TEST(CharMapTest, PublishedPairsMatchTheSystemConverter) {
  // Selector 3 is checked in a test of its own, by its count and by the entries it does map.
  const PublishedPair pairs[] = {{1, "CP852", "CP1250", 99},
                                 {2, "CP850", "CP1252", 97},
                                 {4, "CP855", "CP1251", 99},
                                 {5, "CP866", "CP1251", 77}};
  for (const PublishedPair& p : pairs) {
    SCOPED_TRACE(p.dos);
    const CodePagePair* pair = BuiltinCodePagePair(p.selector);
    ASSERT_NE(pair, nullptr);
    int mappedDos = 0;
    int mappedWindows = 0;
    // The counter is an int because a std::uint8_t is never above 0xFF, so the loop would not end.
    for (int code = 0x80; code <= 0xFF; ++code) {
      const std::uint8_t c = static_cast<std::uint8_t>(code);
      const std::optional<std::uint8_t> toWindows = Convert(p.dos, p.windows, c);
      const std::optional<std::uint8_t> toDos = Convert(p.windows, p.dos, c);
      EXPECT_EQ(pair->dosToWindows[code - 0x80], toWindows.value_or(0)) << "DOS " << code;
      EXPECT_EQ(pair->windowsToDos[code - 0x80], toDos.value_or(0)) << "Windows " << code;
      mappedDos += pair->dosToWindows[code - 0x80] != 0;
      mappedWindows += pair->windowsToDos[code - 0x80] != 0;
    }
    EXPECT_EQ(mappedDos, p.mapped);
    EXPECT_EQ(mappedWindows, p.mapped);
  }
}

TEST(CharMapTest, EveryPairIsItsOwnInverse) {
  for (int selector = 1; selector <= 5; ++selector) {
    const CodePagePair* pair = BuiltinCodePagePair(selector);
    for (int i = 0; i < 128; ++i) {
      const std::uint8_t w = pair->dosToWindows[i];
      if (w != 0) {
        // For example, pair 2 takes DOS 0x81 to Windows 0xFC, so dosToWindows[1] is 0xFC and
        // windowsToDos[0x7C] has to lead back to 0x81, which is 0x80 + 1.
        EXPECT_EQ(pair->windowsToDos[w - 0x80], 0x80 + i) << selector << " " << i;
      }
      const std::uint8_t d = pair->windowsToDos[i];
      if (d != 0) {
        EXPECT_EQ(pair->dosToWindows[d - 0x80], 0x80 + i) << selector << " " << i;
      }
    }
  }
  EXPECT_EQ(BuiltinCodePagePair(0), nullptr);
  EXPECT_EQ(BuiltinCodePagePair(6), nullptr);
}

TEST(CharMapTest, BalticPairMapsOnlyItsNineteenSymbols) {
  const CodePagePair* pair = BuiltinCodePagePair(3);
  int mapped = 0;
  for (std::uint8_t w : pair->dosToWindows) mapped += w != 0;
  EXPECT_EQ(mapped, 19);
  // Those symbols are the same characters in CP775 and CP1257.
  for (int i = 0; i < 128; ++i) {
    if (pair->dosToWindows[i] == 0) continue;
    EXPECT_EQ(Convert("CP775", "CP1257", static_cast<std::uint8_t>(0x80 + i)),
              pair->dosToWindows[i])
        << i;
  }
}

// Translation happens in place, so the text is taken by value and the changed copy is returned.
std::string Translate(const CCharMap& map, std::string text, bool dosToWindows) {
  std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
  map.Translate(bytes, dosToWindows);
  return text;
}

TEST(CharMapTest, WithoutModuleNamesUsePairTwo) {
  const CCharMap map;
  EXPECT_EQ(map.Selector(), 2);
  EXPECT_EQ(Translate(map, "M\x81sli", true), "M\xFCsli");
  EXPECT_EQ(Translate(map, "\xB0x", true), "?x");  // box drawing has no counterpart
  EXPECT_EQ(Translate(map, "M\xFCsli", false), "M\x81sli");
  std::string stopsAtZero("a\xB0\0\xB0", 4);
  // The zero byte ends the translation although the span is longer: the result 2 covers 'a' and
  // the first 0xB0, and the 0xB0 after the zero stays as it was.
  EXPECT_EQ(map.Translate({reinterpret_cast<std::uint8_t*>(stopsAtZero.data()), 4}, true), 2u);
  EXPECT_EQ(stopsAtZero, std::string("a?\0\xB0", 4));
}

int SelectPairOne(std::uint8_t*) { return 1; }
int SelectPairThree(std::uint8_t*) { return 3; }
int OwnMapOverwrittenByPairTwo(std::uint8_t* map) {
  map[0x41] = 'B';        // 'A'
  map[256 + 0x43] = 'D';  // 'C'
  map[0x81] = 0x41;       // replaced by the pair
  return 2;
}
int OwnMap(std::uint8_t* map) {
  std::memset(map, 0, TARVEX_CHARMAP_SIZE);
  for (int i = 0; i < 128; ++i) map[i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 256; ++i) map[256 + i] = static_cast<std::uint8_t>(i);
  map[0x61] = 0xE0;
  map[256 + 0xE0] = 0x61;
  map[0x85] = 0xE4;
  map[256 + 0xE4] = 0x85;
  map[256 + 0xC1] = 'A';  // a look-alike, written one way only
  return 0;
}

TEST(CharMapTest, ModulesChooseOrBuildTheMap) {
  CCharMap map(SelectPairOne);
  EXPECT_EQ(map.Selector(), 1);
  EXPECT_EQ(Translate(map, "\x8A", false), "\xE6");  // CP1250 S caron to CP852

  map = CCharMap(SelectPairThree);
  EXPECT_EQ(Translate(map, "\x80\xA0\xE0", true), "???");
  EXPECT_EQ(Translate(map, "\x9F", true), "\xA4");

  map = CCharMap(OwnMapOverwrittenByPairTwo);
  EXPECT_EQ(Translate(map, "AC\x81", true), "BC\xFC");
  EXPECT_EQ(Translate(map, "C", false), "D");

  map = CCharMap(OwnMap);
  EXPECT_EQ(map.Selector(), 0);
  EXPECT_EQ(Translate(map, "ab\xB0", true),
            "\xE0"
            "b?");
  // An unlisted Windows code would land on a DOS code the set does not
  // have, which nothing reads back: it has no counterpart either.
  EXPECT_EQ(Translate(map, "\xE9", false), "?");
  EXPECT_TRUE(map.Unmappable(0xE9, false));
  EXPECT_FALSE(map.Unmappable('e', false));
  // Nor one that would land on a DOS code of another letter.
  EXPECT_EQ(Translate(map, "\x85\xE4", false), "?\x85");
  // A look-alike is written, and reads back as itself.
  EXPECT_EQ(Translate(map, "\xC1", false), "A");
  EXPECT_FALSE(map.Unmappable(0xC1, false));
}

}  // namespace
}  // namespace tarvex

// The text converter between UTF-8, UTF-16 and the Windows code pages.
#include "engine/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvex {
namespace {

// Characters that straddle any boundary the converter cuts its input at,
// characters the code page lacks, stray bytes and a character cut off at the
// end: each where a whole text given in one piece would have them, from
// every start within a few dozen bytes.
TEST(TextConverterTest, ReplacesWhatItCannotTakeWhereverItStands) {
  for (std::size_t lead = 0; lead < 140; ++lead) {
    SCOPED_TRACE(lead);
    const std::string ascii(lead, 'a');
    // "é" (in CP1252), "中" (not), a stray byte, "b", "č" (not), then "é" cut
    // short at the end.
    const std::string text = ascii +
                             "\xC3\xA9\xE4\xB8\xAD\xFF"
                             "b\xC4\x8D\xC3";
    CTextConverter converter("CP1252", "UTF-8", "?");
    ASSERT_TRUE(converter.Valid());
    std::string out;
    EXPECT_EQ(converter.Convert(text, out), 4u);
    EXPECT_EQ(out, ascii + "\xE9??b??");
  }
}

// A line made of nothing but characters the code page lacks gives one
// replacement for each (it once cost the C library time quadratic in the
// line's length; the suite's bounded-work test runs a whole file of them).
TEST(TextConverterTest, EveryMissingCharacterIsOneReplacement) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "\xE4\xB8\xAD";
  CTextConverter converter("CP1250", "UTF-8", "?");
  std::string out;
  EXPECT_EQ(converter.Convert(text, out), 5000u);
  EXPECT_EQ(out, std::string(5000, '?'));
}

// UTF-16: a surrogate pair wherever it stands comes out as its one
// four-byte UTF-8 character (U+1F600, worked out by hand).
TEST(TextConverterTest, SurrogatePairsSurviveAnyCut) {
  for (std::size_t lead = 0; lead < 80; ++lead) {
    SCOPED_TRACE(lead);
    std::string text;
    for (std::size_t i = 0; i < lead; ++i) text += std::string("x\0", 2);
    text += std::string("\x3D\xD8\x00\xDE", 4);
    text += std::string("y\0", 2);
    CTextConverter converter("UTF-8", "UTF-16LE", "?");
    std::string out;
    EXPECT_EQ(converter.Convert(text, out), 0u);
    EXPECT_EQ(out, std::string(lead, 'x') + "\xF0\x9F\x98\x80y");
  }
}

// A character beyond ASCII, or a broken one, is found wherever it stands
// in a long ASCII text: before, inside and after the runs looked at whole.
TEST(LooksLikeUtf8Test, OneCharacterDecidesAtEveryPosition) {
  const std::string ascii(80, 'a');
  EXPECT_FALSE(LooksLikeUtf8(ascii));
  struct Case {
    std::string character;
    bool utf8;
  };
  const Case cases[] = {
      {"\xC3\xA9", true},          // é
      {"\xE2\x82\xAC", true},      // €
      {"\xF0\x9F\x98\x80", true},  // a character beyond the BMP
      {"\xC3", false},             // a lead byte without its continuation
      {"\xA9", false},             // a continuation without its lead
      {"\xED\xA0\x80", false},     // a surrogate
      {"\xE0\x80\x80", false},     // an overlong form
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at + c.character.size() <= ascii.size(); ++at) {
      std::string text = ascii;
      text.replace(at, c.character.size(), c.character);
      EXPECT_EQ(LooksLikeUtf8(text), c.utf8) << "at " << at;
    }
  }
}

}  // namespace
}  // namespace tarvex

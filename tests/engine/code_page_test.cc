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

}  // namespace
}  // namespace tarvex

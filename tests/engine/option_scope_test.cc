/*
 * Checks which reading and writing options apply to each numbered file type, and what follows when
 * a type is read. The first two tests look at one relation from both ends: from a type to its mask
 * of option bits, then from an option bit to the list of types taking it. The last test runs whole
 * images through AnalyseImage with UTF-8 given and compares the bytes, events and options that the
 * analysis holds for one type.
 */
#include "engine/option_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/source_analysis.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::WriteImage;

constexpr std::uint8_t kItem = CsvOptions::kItemSeparatorGiven;
constexpr std::uint8_t kQuotes = CsvOptions::kStringSeparatorGiven;
constexpr std::uint8_t kDecimals = CsvOptions::kDecimalsGiven;
constexpr std::uint8_t kPoint = CsvOptions::kDecimalSeparatorGiven;
constexpr std::uint8_t kEncoding = CsvOptions::kEncodingGiven;

TEST(OptionScopeTest, EachTypeTakesTheOptionsItsLayoutUses) {
  // The masks are compared whole, so an option too many fails a row just as a missing one does.
  struct Case {
    int type;
    std::uint8_t source;
    std::uint8_t destination;
  };
  // The two directions differ: type 5 takes the decimal separator as a source but not as a
  // destination, and type 9 has one encoding bit for reading and another for writing.
  const Case cases[] = {
      {0, kItem | kDecimals | kPoint, kItem | kDecimals},  // fixed text records
      {5, kItem | kDecimals | kPoint, kItem | kDecimals},  // the register image
      {6, kItem | kDecimals | kPoint | kEncoding, kItem | kDecimals},
      {9, kItem | kQuotes | kDecimals | kPoint | kEncoding,
       kItem | kQuotes | kDecimals | kOutputEncodingOption},
      {13, kItem | kDecimals, kItem | kDecimals},            // binary records
      {17, kItem | kDecimals, kItem | kQuotes | kDecimals},  // the OrvikB export's CSV
      {19, kItem | kQuotes | kDecimals, kItem | kDecimals},  // exported with the separators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(SourceOptionsOf(BuiltinCountryRules(), c.type), c.source);
    EXPECT_EQ(DestinationOptionsOf(BuiltinCountryRules(), c.type), c.destination);
  }
}

// Stands in for a module's conversion hook: nonzero means supported, and the second argument is
// ignored.
int OnlyFiveAndNine(std::int32_t type, std::int32_t) { return type == 5 || type == 9 ? 1 : 0; }

TEST(OptionScopeTest, TheTypesAnOptionAppliesToAreTheOfferedOnes) {
  const CountryRules& rules = BuiltinCountryRules();
  // The lists with several types need their outer parentheses, since the preprocessor would split
  // the macro's arguments at commas inside bare braces.
  EXPECT_EQ(SourceTypesTaking(rules, kEncoding), (std::vector<int>{6, 7, 8, 9}));
  EXPECT_EQ(SourceTypesTaking(rules, kQuotes), (std::vector<int>{9, 19}));
  EXPECT_EQ(SourceTypesTaking(rules, kPoint), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Type 17 is absent although its source mask in the test above has this bit: a mask alone does
  // not put a type in the list.
  EXPECT_EQ(SourceTypesTaking(rules, kItem),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 19}));
  EXPECT_EQ(DestinationTypesTaking(rules, kOutputEncodingOption), std::vector<int>{9});

  // The hook narrows the built-in answers: of 6, 7, 8 and 9 only 9 is left for the encoding, and
  // of 0 to 9 only 5 and 9 for the decimal separator.
  CountryRules module;
  module.hooks.ImportSupportedConversion = OnlyFiveAndNine;
  EXPECT_EQ(SourceTypesTaking(module, kEncoding), std::vector<int>{9});
  EXPECT_EQ(SourceTypesTaking(module, kPoint), (std::vector<int>{5, 9}));
}

// A register image analysed with UTF-8 given is read from its own bytes:
// the encoding means nothing for it; a UTF-8 text is still decoded for the
// text types.
TEST(OptionScopeTest, TheEncodingDecodesOnlyForTheTypesThatReadText) {
  // The second name is split after \xFA because the following "de" would be read as more hex
  // digits of the escape. Neither 0xFA nor 0xFD can occur in valid UTF-8, so decoding this image
  // cannot pass unnoticed.
  const std::vector<std::uint8_t> image = WriteImage(
      5, {MakeRecord(1, "Chlieb tmav\xFD", 120, 5000, "17"), MakeRecord(2,
                                                                        "Syr, \xFA"
                                                                        "den\xFD",
                                                                        250, 3000, "24")});
  CsvOptions utf8;
  utf8.encoding = TextEncoding::kUtf8;
  const SourceAnalysis analysis = AnalyseImage(BuiltinCountryRules(), image, utf8);
  const SourceTypeMatch* best = analysis.Best();
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->type, 5);
  EXPECT_TRUE(best->readsFileBytes);
  const std::span<const std::uint8_t> read = analysis.ImageFor(5);
  // Copied into a vector because std::span has no equality operator.
  EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), image);
  // The text decoded from it differs.
  EXPECT_NE(std::vector<std::uint8_t>(analysis.Image().begin(), analysis.Image().end()), image);
  // The decoding did leave events, but none of them count against type 5, which does not use the
  // decoded text.
  EXPECT_TRUE(analysis.EventsFor(5).empty());
  EXPECT_FALSE(analysis.readingEvents.empty());
  // The UTF-8 given by the caller is replaced by the code page for this type, while type 9 below
  // keeps it.
  EXPECT_EQ(analysis.OptionsFor(5).encoding, TextEncoding::kCodePage);

  const std::string line = "1;Ro\xC5\xBEok;1.00;0;0;0;0;0;1;1;0;8;0;0;00000000000017;5.000\r\n";
  // The span only borrows the bytes of the string, so the string has to be a named variable that
  // outlives the call.
  const SourceAnalysis text = AnalyseImage(
      BuiltinCountryRules(),
      std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()), utf8);
  ASSERT_NE(text.MatchOf(9), nullptr);
  EXPECT_FALSE(text.MatchOf(9)->readsFileBytes);
  EXPECT_EQ(text.ImageFor(9).size(), line.size() - 1);  // two bytes of UTF-8, one of the code page
  EXPECT_EQ(text.OptionsFor(9).encoding, TextEncoding::kUtf8);
}

}  // namespace
}  // namespace tarvex

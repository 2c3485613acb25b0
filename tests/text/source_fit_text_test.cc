/*
 * Checks the words that tell a user why a file could not be read as a table. LineProblemText words
 * one faulty line, while UnreadText words the reason ExplainUnread finds for a whole
 * SourceAnalysis. Some reasons come from analysing bytes made up here, others are filled in by
 * hand to reach every kind. A file that fits a type confidently must yield an empty text.
 */
#include "text/source_fit_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/source_analysis.h"
#include "workbook/workbook_format.h"

namespace tarvex {
namespace {

const CTextSource kTexts = CTextSource::Program();

TEST(LineProblemTextTest, NamesTheLineAndWhatIsWrongWithIt) {
  // Used by the one case with a quoted item, where the ';' between the quotes belongs to the item
  // and does not end it.
  CsvOptions quotes;
  quotes.stringSeparator = '"';
  // Longer than the 40 characters the text is expected to show before its dots.
  const std::string longItem(60, 'x');
  const struct {
    LineProblem problem;
    CsvOptions options;
    std::string text;
  } cases[] = {
      {{0, LineProblem::kBlank, ""}, {}, "line 1 is empty"},
      {{6, LineProblem::kFieldCount, "1;2;3", 3, 16}, {}, "line 7 has 3 items, type 9 has 16"},
      {{0, LineProblem::kFieldCount, "123", 1, 16}, {}, "line 1 has 1 item, type 9 has 16"},
      {{2, LineProblem::kNotANumber, "1;N;8.59E+12", 3, 16, 2},
       {},
       "line 3, item 3 is not a number: \"8.59E+12\""},
      // The item as the reader splits it: a quoted one whole, with its quotes.
      {{0, LineProblem::kNotANumber, "\"1;x\";N", 2, 16, 0},
       quotes,
       "line 1, item 1 is not a number: \"\"1;x\"\""},
      // Enough of a long item to recognise it.
      {{0, LineProblem::kNotANumber, longItem, 1, 16, 0},
       {},
       "line 1, item 1 is not a number: \"" + std::string(40, 'x') + "...\""},
      // Only items from the 65th on: none is named.
      {{4, LineProblem::kNotANumber, "1;2", 2, 16, LineProblem::kNoItem},
       {},
       "line 5 holds other characters where numbers belong"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineProblemText(kTexts, BuiltinCountryRules(), c.problem, 9, c.options), c.text);
  }
}

// The length comes from the view, so a literal's closing zero is not part of the bytes, and a zero
// inside a literal would cut it short.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Finds the reason and words it from the same analysis, so the two cannot belong to different
// files.
std::string UnreadTextOf(const SourceAnalysis& source) {
  return UnreadText(kTexts, BuiltinCountryRules(), source,
                    ExplainUnread(BuiltinCountryRules(), source));
}

// What a spreadsheet does to long bar codes: no type fits well enough to
// be chosen, and the reason names the first such item.
TEST(UnreadTextTest, NamesTheClosestTypeAndItsFirstProblem) {
  std::string text;
  // Three of the four lines have 8.59E+12 as item 15. Type 9 must stay the best match yet fall
  // below kConfidentBid, which the assertions check before the wording is looked at.
  for (int plu = 1; plu <= 3; ++plu) {
    text += std::to_string(plu) + ";Rozok;0.15;0;0;1;0;1;1;1;0;8;2;0;8.59E+12;25\r\n";
  }
  text += "4;Chlieb;1.20;0;0;1;0;1;1;1;0;8;2;0;17;3\r\n";  // a short bar code stays whole
  const SourceAnalysis poor = AnalyseImage(BuiltinCountryRules(), Bytes(text), CsvOptions{});
  ASSERT_NE(poor.Best(), nullptr);
  ASSERT_LT(poor.Best()->confidence, kConfidentBid);
  const std::string why = UnreadTextOf(poor);
  // Searching backwards from position 0 can match only at the very start, so the reason must open
  // with these words; the rest of the type's name is left free.
  EXPECT_EQ(why.rfind("closest fit: type 9 \"CSV", 0), 0u) << why;
  EXPECT_NE(why.find("; line 1, item 15 is not a number: \"8.59E+12\""), std::string::npos) << why;

  // A confident fit has nothing to explain.
  const SourceAnalysis good =
      AnalyseImage(BuiltinCountryRules(),
                   Bytes("1;Rozok;0.15;0;0;1;0;1;1;1;0;8;2;0;8590000000017;25\r\n"), CsvOptions{});
  ASSERT_GE(good.Best()->confidence, kConfidentBid);
  EXPECT_EQ(UnreadTextOf(good), "");
}

// Every kind of reason in words, the numbers as people read them.
TEST(UnreadTextTest, SaysEveryKindOfReason) {
  const std::vector<std::uint8_t> png = Bytes("\x89PNG\r\n\x1A\n....");
  const SourceAnalysis image = AnalyseImage(BuiltinCountryRules(), png, CsvOptions{});
  // The 62,000 in the size text comes from this analysis, because the reason's own size is that of
  // the nearest type.
  const std::vector<std::uint8_t> binary(62'000, 1);
  const SourceAnalysis sized = AnalyseImage(BuiltinCountryRules(), binary, CsvOptions{});
  // The archive reason keeps a pointer to this object, so it has to live until the last case is
  // worded.
  const FileKind zip{"ZIP", FileKind::kArchive};
  UnreadReason workbook;
  workbook.kind = UnreadReason::kWorkbook;
  workbook.type = kOdsType;
  workbook.detail = "not a zip archive";
  UnreadReason nonText;
  nonText.kind = UnreadReason::kNoText;
  nonText.lineNumber = 3;
  nonText.byte = 0x1A;
  UnreadReason size;
  size.kind = UnreadReason::kSize;
  size.type = 5;
  // 2,100 records of 74 bytes make 155,400 bytes; the other 2 are the count that withCount
  // announces.
  size.size = 155'402;
  size.records = 2'100;
  size.recordLength = 74;
  size.withCount = true;
  // Copied once size is filled in, so the type and record figures carry over. The stored count of
  // 12 then contradicts the 2,100 records.
  UnreadReason count = size;
  count.kind = UnreadReason::kCount;
  count.count = 12;
  UnreadReason orvikB;
  orvikB.kind = UnreadReason::kOrvikB;
  UnreadReason archive;
  archive.kind = UnreadReason::kNotATable;
  archive.fileKind = &zip;
  const struct {
    UnreadReason why;
    std::string text;
  } cases[] = {
      {UnreadReason{}, ""},
      {ExplainUnread(BuiltinCountryRules(), image), "not a table: PNG image"},
      {archive, "not a table: ZIP archive"},
      {orvikB, "a damaged OrvikB file: its header does not fit the records after it"},
      {workbook, "not a readable OpenDocument spreadsheet (ODS): not a zip archive"},
      {nonText, "line 3 holds the byte 0x1A, which no text holds"},
      {size,
       "62,000 bytes, a size no type has; nearest: type 5 \"Ledvik Plexa (rev 4+)\", 155,402 bytes "
       "(2,100 x 74 bytes and their count)"},
      {count,
       "type 5 \"Ledvik Plexa (rev 4+)\": 2,100 records of 74 bytes, but their count says 12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnreadText(kTexts, BuiltinCountryRules(), sized, c.why), c.text) << c.text;
  }
}

}  // namespace
}  // namespace tarvex

#include "engine/type_bids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/text_lines.h"
#include "tests/support/small_random.h"

namespace tarvex {
namespace {

struct Verdict {
  LineProblem::Kind kind;
  std::size_t item = 0;  // kNotANumber: the first item that is no number
};

// What a CSV line (type 9: sixteen items, the name second) should be found
// to have, worked out from its items as the readers split them.
Verdict Expected(std::string_view line, const CsvOptions& options) {
  const std::vector<std::string_view> items =
      SplitItems(line, options.itemSeparator, options.stringSeparator);
  // Empty items after the sixteenth are a spreadsheet's unused columns.
  std::size_t filled = items.size();
  while (filled > 0 && items[filled - 1].empty()) --filled;
  if (items.size() < 16 || filled > 16) return {LineProblem::kFieldCount};
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == 1) continue;
    std::string_view item = items[i];
    // A quoted number is a number: its quotes are not looked at.
    const char quote = static_cast<char>(options.stringSeparator);
    if (quote != 0 && !item.empty() && item.front() == quote) {
      const bool closed = item.size() >= 2 && item.back() == quote;
      item = item.substr(1, item.size() - (closed ? 2 : 1));
    }
    for (const char c : item) {
      const bool number =
          (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == ' ';
      if (!number) return {LineProblem::kNotANumber, i};
    }
  }
  return {LineProblem::kNone};
}

// Lines are classified many bytes at a time where there are no quotes: every
// line, whatever its bytes and wherever its separators fall, must get the
// verdict its items give, and one with other characters where numbers belong
// must name the first such item.
TEST(TypeBidsTest, EveryLineGetsTheVerdictOfItsItems) {
  const char alphabet[] = {'1', '9', '0', ' ',    '.', ',', '-', '+',    ';', ';',
                           ';', 'a', '"', '\xE9', '/', '*', ':', '\x1F', '!'};
  testing::SmallRandom next(77);
  for (const std::uint8_t quote : {std::uint8_t{0}, std::uint8_t{'"'}}) {
    CsvOptions options;
    options.stringSeparator = quote;
    std::string text;
    std::vector<std::string> lines;
    for (int n = 0; n < 3000; ++n) {
      // Mostly well-formed lines, so that every verdict occurs.
      // Names of every length from every position, so that their bytes fall
      // on every block boundary.
      std::string line =
          std::string(1 + next() % 40, '1') + ";" + std::string(1 + next() % 40, 'N');
      for (int item = 2; item < 16; ++item) line += ";" + std::to_string(next() % 1000);
      const std::uint32_t edits = next() % 4;
      for (std::uint32_t e = 0; e < edits && !line.empty(); ++e) {
        line[next() % line.size()] = alphabet[next() % std::size(alphabet)];
      }
      if (next() % 8 == 0) line += std::string(next() % 40, '7');
      lines.push_back(line);
      text += line + "\r\n";
    }
    const std::vector<std::uint8_t> image(text.begin(), text.end());
    // A quote the edits left open may take the next lines into its item.
    if (quote != 0) {
      lines.clear();
      ForEachRecord(image, ';', '"', [&](std::string_view record) {
        lines.emplace_back(record);
        return true;
      });
    }
    const std::vector<LineProblem> problems =
        CheckTextLines(BuiltinCountryRules(), 9, image, options);
    std::size_t next_problem = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Verdict expected = Expected(lines[i], options);
      const bool reported = next_problem < problems.size() && problems[next_problem].line == i;
      const LineProblem found = reported ? problems[next_problem++] : LineProblem{i, {}, {}};
      ASSERT_EQ(found.kind, expected.kind)
          << "quote " << int{quote} << " line " << i << ": " << lines[i];
      if (expected.kind == LineProblem::kNotANumber) {
        ASSERT_EQ(found.item, expected.item) << "line " << i << ": " << lines[i];
      }
    }
    EXPECT_EQ(next_problem, problems.size());
    const std::optional<LineProblem> first =
        FirstLineProblem(BuiltinCountryRules(), 9, image, options);
    ASSERT_EQ(first.has_value(), !problems.empty());
    if (first) {
      EXPECT_EQ(first->line, problems.front().line);
    }
  }
}

// A fixed-size image has no lines to find fault with, even one of text lines.
TEST(TypeBidsTest, FixedSizeRecordsHaveNoLineProblem) {
  for (int type = 0; type < kConversionTypeCount; ++type) {
    const ConversionTypeInfo* info = BuiltinTypeInfo(type);
    if (info->countRule == RecordCountRule::kTextLines || info->sizeClasses.empty()) continue;
    const std::size_t size =
        info->sizeClasses.front() * static_cast<std::size_t>(info->recordLength);
    std::string text;
    while (text.size() < size) text += "1;x\r\n";
    text.resize(size);
    const std::vector<std::uint8_t> image(text.begin(), text.end());
    EXPECT_FALSE(FirstLineProblem(BuiltinCountryRules(), type, image, CsvOptions{})) << type;
  }
}

// Line ends are searched for sixteen bytes at a time: every arrangement of
// CR, LF and CR LF around those blocks must split as the byte rule does.
TEST(TypeBidsTest, LinesSplitAtEveryLineEndWhereverItFalls) {
  testing::SmallRandom next(5);
  for (int round = 0; round < 3000; ++round) {
    std::string text(next() % 70, 'x');
    for (char& c : text) {
      if (const std::uint32_t pick = next() % 12; pick == 0)
        c = '\r';
      else if (pick == 1)
        c = '\n';
    }
    std::vector<std::string_view> expected;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r' && text[i] != '\n') continue;
      expected.push_back(std::string_view(text).substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    if (start < text.size()) expected.push_back(std::string_view(text).substr(start));
    const std::vector<std::uint8_t> image(text.begin(), text.end());
    std::vector<std::string_view> lines;
    ForEachLine(image, [&lines](std::string_view line) {
      lines.push_back(line);
      return true;
    });
    ASSERT_EQ(lines.size(), expected.size()) << text;
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << text;
  }
}

}  // namespace
}  // namespace tarvex

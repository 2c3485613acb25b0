/*
 * Checks the two hints given with a guessed source type: TieText names the types that fit equally
 * well, and SeparatorHintText names the separator the file seems to use.
 */
#include "text/source_choice_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

TEST(SourceChoiceTextTest, TheHintsInTheProgramsWords) {
  const CTextSource texts = CTextSource::Program();
  const struct {
    std::vector<int> tied;
    std::string text;
  } ties[] = {
      {{}, ""},
      {{6, 7}, "the file fits types 6 and 7 equally well (confidence 80); choose one"},
      {{1, 6, 7}, "the file fits types 1, 6 and 7 equally well (confidence 80); choose one"},
  };
  for (const auto& c : ties) {
    SourceChoice choice;
    // An empty list stands for a confident choice, which gets no text although its confidence is
    // set to 80 as well.
    choice.why = c.tied.empty() ? SourceChoice::Why::kConfident : SourceChoice::Why::kTied;
    choice.confidence = 80;
    choice.tied = c.tied;
    EXPECT_EQ(TieText(texts, choice), c.text);
  }
  const struct {
    // 0 means that no separator was noticed; otherwise this is the separator's own character.
    std::uint8_t separator;
    std::string text;
  } separators[] = {
      {0, ""},
      {',', "the file looks comma-separated"},
      {';', "the file looks semicolon-separated"},
  };
  for (const auto& c : separators) {
    SourceChoice choice;
    choice.looksSeparated = c.separator;
    EXPECT_EQ(SeparatorHintText(texts, choice), c.text);
  }
}

}  // namespace
}  // namespace tarvex

/*
 * Checks how one type is picked from the bids of an analysis, or why none is. Each analysis is
 * built by hand from a list of bids, so no file is read, and ChooseSource gets it with the type
 * the user named, if any. A named type wins outright; otherwise the best bid must be confident and
 * stand alone.
 */
#include "engine/source_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/type_bids.h"

namespace tarvex {
namespace {

using Why = SourceChoice::Why;

// Sets only the status and the bids; the rest keeps its defaults.
SourceAnalysis WithBids(std::vector<SourceTypeMatch> matches) {
  SourceAnalysis analysis;
  analysis.status = SourceStatus::kImage;
  analysis.matches = std::move(matches);
  return analysis;
}

TEST(SourceChoiceTest, OnlyAConfidentBidOfItsOwnIsChosen) {
  const int low = kConfidentBid - 1;
  const struct {
    const char* what;
    std::vector<SourceTypeMatch> bids;
    // -1 in either means that there is none. An own type of 20 replaces the type of the winning
    // bid, 9.
    int from, ownType;
    Why why;
    // Here best is an index into the bids, not a type, and it is filled in even when nothing is
    // chosen.
    int type, best, confidence;
    std::vector<int> tied;
  } cases[] = {
      {"no bid", {}, -1, -1, Why::kNotConfident, -1, -1, 0, {}},
      {"below a confident bid",
       {{9, 2, low}, {6, 2, 10}},
       -1,
       -1,
       Why::kNotConfident,
       -1,
       0,
       low,
       {}},
      {"confident, the first of two",
       {{9, 2, 100}, {6, 2, 40}},
       -1,
       -1,
       Why::kConfident,
       9,
       0,
       100,
       {}},
      {"confident, the second of three",
       {{6, 2, 10}, {9, 2, kConfidentBid}, {13, 2, 20}},
       -1,
       -1,
       Why::kConfident,
       9,
       1,
       kConfidentBid,
       {}},
      {"a workbook's own type", {{9, 3, 100}}, -1, 20, Why::kConfident, 20, 0, 100, {}},
      {"tied", {{6, 1, 100}, {7, 1, 100}, {9, 1, 30}}, -1, -1, Why::kTied, -1, 0, 100, {6, 7}},
      {"tied below a confident bid",
       {{6, 1, low}, {7, 1, low}},
       -1,
       -1,
       Why::kNotConfident,
       -1,
       0,
       low,
       {}},
      {"named over a tie", {{6, 1, 100}, {7, 1, 100}}, 7, -1, Why::kNamed, 7, 0, 100, {}},
      {"named with no bid", {}, 3, -1, Why::kNamed, 3, -1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SourceAnalysis analysis = WithBids(c.bids);
    const SourceChoice choice = ChooseSource(analysis, c.from, c.ownType);
    EXPECT_EQ(choice.why, c.why);
    EXPECT_EQ(choice.type, c.type);
    EXPECT_EQ(choice.Chosen(), c.type >= 0);
    EXPECT_EQ(choice.best, c.best);
    EXPECT_EQ(choice.confidence, c.confidence);
    // Every bid counts here, those too low to be chosen included.
    EXPECT_EQ(choice.recognising, c.bids.size());
    EXPECT_EQ(choice.tied, c.tied);
  }
}

TEST(SourceChoiceTest, TheSeparatorHintGoesWithEveryChoice) {
  SourceAnalysis analysis = WithBids({{9, 2, 10}});
  analysis.suggestedItemSeparator = ',';
  // Nothing is named and a bid of 10 is too low, yet the hint is still passed on.
  EXPECT_EQ(ChooseSource(analysis, -1).looksSeparated, ',');
  EXPECT_EQ(ChooseSource(analysis, 9).looksSeparated, ',');
}

}  // namespace
}  // namespace tarvex

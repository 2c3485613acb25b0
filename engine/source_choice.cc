/*
 * Settles which type a source is read as from the bids its analysis holds: a type the user named
 * wins outright, otherwise the best bid counts only when it is confident and no other type shares
 * it.
 */
#include "engine/source_choice.h"

#include "engine/type_bids.h"

namespace tarvex {

SourceChoice ChooseSource(const SourceAnalysis& analysis, int from, int ownType) {
  SourceChoice choice;
  choice.looksSeparated = analysis.suggestedItemSeparator;
  choice.recognising = analysis.matches.size();
  const SourceTypeMatch* best = analysis.Best();
  if (best) {
    // Best() points into `matches`, so the difference is its index.
    choice.best = static_cast<int>(best - analysis.matches.data());
    choice.confidence = best->confidence;
  }
  if (from >= 0) {
    choice.why = SourceChoice::Why::kNamed;
    choice.type = from;
    return choice;
  }
  if (!best || best->confidence < kConfidentBid) return choice;
  choice.tied = analysis.TiedBest();
  if (!choice.tied.empty()) {
    choice.why = SourceChoice::Why::kTied;
    return choice;
  }
  choice.why = SourceChoice::Why::kConfident;
  choice.type = ownType >= 0 ? ownType : best->type;
  return choice;
}

}  // namespace tarvex

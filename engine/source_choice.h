// Which type a source is read as when the user names none, and the hints
// that go with the choice. Both front ends ask here; text/source_choice_text.h
// says the result in words.
#ifndef TARVEX_ENGINE_SOURCE_CHOICE_H_
#define TARVEX_ENGINE_SOURCE_CHOICE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/source_analysis.h"

namespace tarvex {

struct SourceChoice {
  enum class Why {
    kNamed,         // the user named the type
    kConfident,     // the best bid is confident, and no other type's is as high
    kNotConfident,  // no type bids, or the best bid is below kConfidentBid
    kTied,          // several types share the confident best bid
  };
  Why why = Why::kNotConfident;
  int type = -1;                // the type to read the source as; -1 when none is chosen
  int best = -1;                // the best bid's place in the analysis' matches, or -1
  int confidence = 0;           // the best bid's confidence
  std::size_t recognising = 0;  // how many types recognise the source
  std::vector<int> tied;        // kTied: the types that share the best bid
  // When the file looks separated by the other item separator: ',' or ';'.
  std::uint8_t looksSeparated = 0;

  bool Chosen() const { return type >= 0; }
};

// The type `analysis` is read as: `from` when the user named one (>= 0),
// else the best bid when it is confident and not tied. A chosen best bid is
// `ownType` when that is given (a workbook's own type, which its sheet's
// CSV bid stands for), else the bid's type.
SourceChoice ChooseSource(const SourceAnalysis& analysis, int from, int ownType = -1);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_SOURCE_CHOICE_H_

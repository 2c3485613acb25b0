/*
 * Words two hints of a type choice with templates from the caller's text source.
 */
#include "text/source_choice_text.h"

namespace tarvex {

std::string SeparatorHintText(const CTextSource& texts, const SourceChoice& choice) {
  switch (choice.looksSeparated) {
    case ',': return texts(kStrLooksComma);
    case ';': return texts(kStrLooksSemicolon);
    default: return {};
  }
}

std::string TieText(const CTextSource& texts, const SourceChoice& choice) {
  if (choice.tied.size() < 2) return {};
  std::string first;
  // Joins all but the last type, which fills its own place in the template: 3, 9, 12 gives "3, 9"
  // and "12".
  for (std::size_t i = 0; i + 1 < choice.tied.size(); ++i) {
    first += (i == 0 ? "" : ", ") + std::to_string(choice.tied[i]);
  }
  return FormatText(texts(kStrTypesTie),
                    {first, std::to_string(choice.tied.back()), std::to_string(choice.confidence)});
}

}  // namespace tarvex

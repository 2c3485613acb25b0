// The hints of a source's type choice (engine/source_choice.h) in words,
// for both front ends: the command line asks for the program's English,
// the dialog for the module's language.
#ifndef TARVEX_TEXT_SOURCE_CHOICE_TEXT_H_
#define TARVEX_TEXT_SOURCE_CHOICE_TEXT_H_

#include <string>

#include "engine/source_choice.h"
#include "text/localized_strings.h"

namespace tarvex {

// "the file looks comma-separated" (or semicolon-separated) when the choice
// says so; empty otherwise.
std::string SeparatorHintText(const CTextSource& texts, const SourceChoice& choice);

// "the file fits types 3 and 9 equally well (confidence 80); choose one"
// for tied best bids; empty otherwise.
std::string TieText(const CTextSource& texts, const SourceChoice& choice);

}  // namespace tarvex

#endif  // TARVEX_TEXT_SOURCE_CHOICE_TEXT_H_

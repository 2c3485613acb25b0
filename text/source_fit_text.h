// Why a source fits no type well enough to be read without choosing one,
// in words: the closest type and the first line that keeps it from
// fitting, or what else the file is.
#ifndef TARVEX_TEXT_SOURCE_FIT_TEXT_H_
#define TARVEX_TEXT_SOURCE_FIT_TEXT_H_

#include <string>

#include "engine/country_rules.h"
#include "engine/source_analysis.h"
#include "engine/type_bids.h"
#include "text/localized_strings.h"

namespace tarvex {

// What is wrong with `problem`, a line of a source of `type` read under
// `options` ("line 3, item 15 is not a number: "8.59E+12""); texts of the
// source (an item) in UTF-8.
std::string LineProblemText(const CTextSource& texts, const CountryRules& rules,
                            const LineProblem& problem, int type, const CsvOptions& options);

// `why` (ExplainUnread of `source`) in words: "closest fit: type 9 "CSV
// ...", confidence 19 of 100" with the first line problem of a text type
// after "; ", "not a table: PNG image", "the file is empty", ...; empty for
// kind kNone.
std::string UnreadText(const CTextSource& texts, const CountryRules& rules,
                       const SourceAnalysis& source, const UnreadReason& why);

}  // namespace tarvex

#endif  // TARVEX_TEXT_SOURCE_FIT_TEXT_H_

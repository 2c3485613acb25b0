// A table whose every PLU number is empty or 0 is refused: its items would
// all share PLU 0, which is what a reader that dropped every number (a
// spreadsheet that saved its formulas without their values, say) makes of
// a table. The tables whose columns are told by titles are looked at: a
// workbook's sheet, read as the CSV of its items, and a CSV under a line of
// titles.
#ifndef TARVEX_ENGINE_PLU_NUMBERS_CHECK_H_
#define TARVEX_ENGINE_PLU_NUMBERS_CHECK_H_

#include <string_view>

#include "engine/country_rules.h"
#include "engine/source_analysis.h"

namespace tarvex {

// Why such a table is refused: a workbook's sheet, and a CSV.
inline constexpr std::string_view kReasonNoPluNumbers =
    "every PLU number of the sheet is empty or 0";
inline constexpr std::string_view kReasonNoPluNumbersInTable =
    "every PLU number of the table is empty or 0";

// Refuses `analysis` (kCannotOpen, no match, `reason`) when its image, a
// text in the CSV type's layout read with its options, has records and
// none of them a PLU number other than 0; one without a PLU-number column
// is left to the job's preparation, which refuses it as such. Otherwise,
// with `emptyItemEvents`, each empty PLU-number or price item of a column
// that holds values elsewhere becomes an event on its record among the
// analysis's reading events: the reading takes it as 0 without a word (a
// text there the line check reports already). Returns whether it refused.
bool RefuseWithoutPluNumbers(const CountryRules& rules, SourceAnalysis& analysis,
                             std::string_view reason, bool emptyItemEvents);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_PLU_NUMBERS_CHECK_H_

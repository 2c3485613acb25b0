// The loss report for people and programs: a short summary, one line per
// member and kind, and the whole report as JSON.
#ifndef TARVEX_TEXT_LOSS_REPORT_TEXT_H_
#define TARVEX_TEXT_LOSS_REPORT_TEXT_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_dialect.h"
#include "engine/loss_report.h"
#include "text/localized_strings.h"

namespace tarvex {

// The kind of a loss in words ("cut", "not read whole").
std::string LossKindText(const CTextSource& texts, LossEvent::Kind kind);
// What was found ("line 7 has 18 items, type 9 has 16"); empty for none.
std::string LossDetailText(const CTextSource& texts, const LossDetail& detail);
// An option taken from the file ("item separator comma", "2 decimals").
std::string FoundOptionText(const CTextSource& texts, const FoundOption& found);

// A field of a source's header that the record gets nothing from ("field 7
// of the header (id 6, type code 3, size 1)"), and why ("not read: no
// member of the record stands for it").
std::string UnreadFieldText(const CTextSource& texts, const OrvikBFieldNotRead& field);
std::string UnreadWhyText(const CTextSource& texts, OrvikBFieldNotRead::Why why);

// The source's bytes of `event` (its line, or the item of a reading event)
// as UTF-8, decoded as they were read: UTF-8 as it is, a name of a register
// type through the character map, every other text in the code page.
std::string EventLineUtf8(const CountryRules& rules, const LossEvent& event);

// One line per member and kind: "name cut in 12 records (PLU 3, 7, 9, ...)",
// then one per member the destination does not carry.
std::vector<std::string> LossSummary(const LossReport& report);

// {"sourceType", "destinationType", "recordsRead", "recordsWritten",
//  "paddingRecords", "events": [{"record", "pluNumber", "field", "kind",
//  "before", "after", "detail"}], "droppedFields": [{"field", "values"}],
//  "fieldsNotRead": [{"position", "id", "typeCode", "size", "why", "values"}]}
//  (the last only for a source with a header of its own);
//  for an event of reading, "before" is the item as the file holds it, and
//  "detail" says what was found where the kind alone does not; values as
// `tarvex-cli show --json` prints them (texts in UTF-8).
nlohmann::ordered_json LossReportJson(const CountryRules& rules, const LossReport& report);

// JSON text; bytes that are not UTF-8 become U+FFFD.
std::string JsonText(const nlohmann::ordered_json& value, int indent = -1);

}  // namespace tarvex

#endif  // TARVEX_TEXT_LOSS_REPORT_TEXT_H_

// What every JSON document of tarvex-cli and the desktop program shares, so
// that scripts read them alike: an object that opens with the format's
// version, the record's members by their documented names, and amounts as
// decimal text with their decimals ("0.15"), exact whatever their size.
#ifndef TARVEX_TEXT_JSON_OUTPUT_H_
#define TARVEX_TEXT_JSON_OUTPUT_H_

#include <nlohmann/json.hpp>
#include <string>

#include "engine/country_rules.h"
#include "engine/plu_record.h"
#include "engine/record_members.h"

namespace tarvex {

// Raised whenever a document changes in a way a script would notice.
inline constexpr int kJsonFormatVersion = 2;

// A document: {"formatVersion": 2} followed by the members of `body` (an object).
nlohmann::ordered_json JsonDocument(nlohmann::ordered_json body = nlohmann::ordered_json::object());

// The document's opening as text, for one streamed member by member:
// `{"formatVersion":2,`.
std::string JsonDocumentOpening();

// Whether `member` is one a document shows: every member but the name's
// character set (the name is shown in UTF-8 whatever it was read in).
bool ShownInJson(const RecordMember& member);

// `member` of `record` as a document shows it: texts in UTF-8, the price
// (with `priceDecimals`) and the stock as decimal text, other numbers as numbers.
nlohmann::ordered_json MemberJson(const CountryRules& rules, const PLURecord& record,
                                  const RecordMember& member, int priceDecimals);

// Every member ShownInJson of `record`, by name.
nlohmann::ordered_json RecordJson(const CountryRules& rules, const PLURecord& record,
                                  int priceDecimals);

}  // namespace tarvex

#endif  // TARVEX_TEXT_JSON_OUTPUT_H_

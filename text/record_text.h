// The values of a PLURecord as a person reads them: texts in UTF-8, amounts
// with their decimals. Used by the record preview and the loss report.
#ifndef TARVEX_TEXT_RECORD_TEXT_H_
#define TARVEX_TEXT_RECORD_TEXT_H_

#include <string>

#include "engine/country_rules.h"
#include "engine/record_members.h"

namespace tarvex {

// A text member (name or bar code) in UTF-8: a name read from the DOS side
// is first translated to the Windows side, as a conversion to CSV would.
std::string MemberTextUtf8(const CountryRules& rules, const PLURecord& record,
                           const RecordMember& member);

// Any member as a table shows it: texts in UTF-8, the price with
// `priceDecimals`, the stock with three decimals, other numbers as they are.
std::string MemberDisplay(const CountryRules& rules, const PLURecord& record,
                          const RecordMember& member, int priceDecimals);

// What tells a record apart in a message: "PLU 12, Rozok", of the members
// its table carries (`carried`), its bar code only when the table carries
// no PLU numbers; empty when the table carries none of them.
std::string RecordLabel(const CountryRules& rules, const PLURecord& record,
                        const MemberSet& carried);

}  // namespace tarvex

#endif  // TARVEX_TEXT_RECORD_TEXT_H_

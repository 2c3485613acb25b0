/*
 * Turns single values into display text by picking a path from the member's kind and then its
 * rule, with every text leaving through one UTF-8 conversion shared by cells and labels.
 */
#include "text/record_text.h"

#include <cstdio>

#include "fields/number_text.h"
#include "text/text_encoding.h"

namespace tarvex {

std::string MemberTextUtf8(const CountryRules& rules, const PLURecord& record,
                           const RecordMember& member) {
  // Only a name goes through the character map first; other texts are taken from the record as
  // they stand.
  return WindowsTextToUtf8(rules, member.rule == MemberRule::kName
                                      ? WindowsName(record, rules.charMap)
                                      : std::string(TextOf(record, member)));
}

std::string MemberDisplay(const CountryRules& rules, const PLURecord& record,
                          const RecordMember& member, int priceDecimals) {
  switch (member.kind) {
    case MemberKind::kText: return MemberTextUtf8(rules, record, member);
    case MemberKind::kReal: {
      char buffer[64];
      // %g keeps six significant digits, so 0.1234567 shows as 0.123457.
      std::snprintf(buffer, sizeof buffer, "%g", RealOf(record, member));
      return buffer;
    }
    case MemberKind::kInteger: break;
  }
  // Only integers get here; the rule decides whether decimals are placed.
  const std::int64_t value = IntegerOf(record, member);
  if (member.rule == MemberRule::kPrice)
    return FormatNumber(value, priceDecimals < 0 ? 0 : priceDecimals);
  if (member.rule == MemberRule::kStock) return FormatNumber(value, 3);
  return std::to_string(value);
}

std::string RecordLabel(const CountryRules& rules, const PLURecord& record,
                        const MemberSet& carried) {
  std::string parts;
  // `carried` is indexed in step with RecordMembers(), so both must keep the same order. A carried
  // PLU number is printed even when it is zero, while a name or bar code must hold a value.
  for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
    const RecordMember& member = RecordMembers()[m];
    if (!carried[m]) continue;
    if (member.rule == MemberRule::kPluNumber) {
      parts += "PLU " + std::to_string(record.pluNumber);
    } else if (HoldsValue(record, member) &&
               (member.rule == MemberRule::kName ||
                (member.rule == MemberRule::kBarcode && !carried[0]))) {
      parts += (parts.empty() ? "" : ", ") + MemberTextUtf8(rules, record, member);
    }
  }
  return parts;
}

}  // namespace tarvex

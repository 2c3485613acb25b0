/*
 * Builds the JSON in nlohmann's ordered_json, which keeps insertion order, so the format version
 * stays first and a record's members follow the order of RecordMembers.
 */
#include "text/json_output.h"

#include <utility>

#include "text/record_text.h"

namespace tarvex {

nlohmann::ordered_json JsonDocument(nlohmann::ordered_json body) {
  nlohmann::ordered_json document = {{"formatVersion", kJsonFormatVersion}};
  // `body` was taken by value, so its values can be moved out. A member of it called formatVersion
  // would replace the number in place.
  for (auto& [key, value] : body.items()) document[key] = std::move(value);
  return document;
}

// The text ends in a comma, so the caller has to write at least one member and the closing brace
// after it to get valid JSON.
std::string JsonDocumentOpening() {
  return "{\"formatVersion\":" + std::to_string(kJsonFormatVersion) + ',';
}

bool ShownInJson(const RecordMember& member) { return member.rule != MemberRule::kNameKind; }

nlohmann::ordered_json MemberJson(const CountryRules& rules, const PLURecord& record,
                                  const RecordMember& member, int priceDecimals) {
  switch (member.kind) {
    case MemberKind::kText: return MemberTextUtf8(rules, record, member);
    case MemberKind::kReal: return RealOf(record, member);
    case MemberKind::kInteger: break;
  }
  if (member.rule == MemberRule::kPrice || member.rule == MemberRule::kStock) {
    return MemberDisplay(rules, record, member, priceDecimals);
  }
  return IntegerOf(record, member);
}

nlohmann::ordered_json RecordJson(const CountryRules& rules, const PLURecord& record,
                                  int priceDecimals) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const RecordMember& member : RecordMembers()) {
    if (ShownInJson(member)) object[member.name] = MemberJson(rules, record, member, priceDecimals);
  }
  return object;
}

}  // namespace tarvex

// The members of the PLURecord by name, with the field ids that carry each:
// what the record preview shows and what the loss report compares.
#ifndef TARVEX_ENGINE_RECORD_MEMBERS_H_
#define TARVEX_ENGINE_RECORD_MEMBERS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "engine/plu_record.h"

namespace tarvex {

enum class MemberKind { kInteger, kText, kReal };

// What a member means, and so how the transfer rules carry its fields, the
// record's text shows it and the loss report compares it: the one place
// that tells the members apart.
enum class MemberRule : std::uint8_t {
  kPlain,      // a number kept as the low bytes of what its field holds
  kLow32,      // a number kept as the low 32 bits, zero-extended
  kPluNumber,  // the record's number; an ordinal field counts the records
  kNameKind,   // whether the name was read from DOS text; written by no field
  kName,       // a text of at most kMaxNameLength bytes, in the name's character set
  kBarcode,    // a text of at most kMaxBarcodeLength bytes, digits in practice
  kPrice,      // an amount with the run's decimals
  kStock,      // an amount in thousandths
  kSaleMode,   // a number, or two bits of it; the whole number also sets code25
  kReal,       // a floating-point number
};

struct RecordMember {
  std::string_view name;  // the PLURecord member's name
  MemberKind kind;
  MemberRule rule;
  std::array<std::int8_t, 4> ids;  // the field ids that write the member (0: none)
  std::uint8_t offset;             // in the record
  std::uint8_t size;               // bytes (of the text area for kText)
  bool isSigned;                   // kInteger: a signed number
};

// Every member but the reserved bytes, in record order.
std::span<const RecordMember> RecordMembers();

// The member's value as a number (kInteger: the integer; kReal: the double).
std::int64_t IntegerOf(const PLURecord& record, const RecordMember& member);
double RealOf(const PLURecord& record, const RecordMember& member);
// Whether the member holds anything: a number other than zero, a text that
// is not empty.
bool HoldsValue(const PLURecord& record, const RecordMember& member);
// The member's bytes up to the first zero (kText).
std::string TextOf(const PLURecord& record, const RecordMember& member);

// The member field `fieldId` writes, or null.
const RecordMember* MemberOfField(int fieldId);

// Whether `layout` (entries up to its terminator) holds a field of the member.
bool Carries(std::span<const ProtocolEntry> layout, const RecordMember& member);

// The layout of `type` under `rules` (terminator included); empty without one.
std::vector<ProtocolEntry> LayoutOf(const CountryRules& rules, int type);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_RECORD_MEMBERS_H_

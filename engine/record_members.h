// The members of the PLURecord by name, with the field ids that carry each:
// what the record preview shows and what the loss report compares.
#ifndef TARVEX_ENGINE_RECORD_MEMBERS_H_
#define TARVEX_ENGINE_RECORD_MEMBERS_H_

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "engine/plu_record.h"
#include "fields/field_rules.h"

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
  // The member's name wherever the program shows one (JSON, tables, the loss
  // report, column titles): the PLURecord member's, or for the members whose
  // meaning the registers do not name, the one the README documents.
  std::string_view name;
  MemberKind kind;
  MemberRule rule;
  std::array<std::int8_t, 4> ids;  // the field ids that write the member (0: none)
  std::uint8_t offset;             // in the record
  std::uint8_t size;               // bytes (of the text area for kText)
  bool isSigned;                   // kInteger: a signed number
};

namespace record_members_detail {
using enum MemberKind;

#define TARVEX_MEMBER_AS(member, shown, kind, rule, isSigned, ...)             \
  RecordMember {                                                               \
    shown, kind, MemberRule::rule, {__VA_ARGS__}, offsetof(PLURecord, member), \
        sizeof(PLURecord::member), isSigned                                    \
  }
#define TARVEX_MEMBER(member, kind, rule, isSigned, ...) \
  TARVEX_MEMBER_AS(member, #member, kind, rule, isSigned, __VA_ARGS__)

inline constexpr RecordMember kRecordMembers[] = {
    TARVEX_MEMBER(pluNumber, kInteger, kPluNumber, false, kFieldPluNumber),
    TARVEX_MEMBER_AS(nameFromKind3, "nameCharacterSet", kInteger, kNameKind, false),
    TARVEX_MEMBER(name, kText, kName, false, kFieldName),
    TARVEX_MEMBER(barcode, kText, kBarcode, false, kFieldBarcode),
    TARVEX_MEMBER(price, kInteger, kPrice, true, kFieldPrice),
    TARVEX_MEMBER(stock, kInteger, kStock, true, kFieldStock),
    TARVEX_MEMBER(flag6, kInteger, kPlain, false, kFieldFlag6),
    TARVEX_MEMBER(flag7, kInteger, kPlain, false, kFieldFlag7),
    TARVEX_MEMBER(printStockInReport, kInteger, kPlain, false, kFieldPrintStockInReport),
    TARVEX_MEMBER(allowNegativeStock, kInteger, kPlain, false, kFieldAllowNegativeStock),
    TARVEX_MEMBER(allowFractions, kInteger, kPlain, false, kFieldAllowFractions),
    TARVEX_MEMBER(salesUnit, kInteger, kPlain, false, kFieldSalesUnit),
    TARVEX_MEMBER(vatLevel, kInteger, kPlain, false, kFieldVatLevel),
    TARVEX_MEMBER(department, kInteger, kPlain, false, kFieldDepartment),
    TARVEX_MEMBER(saleMode, kInteger, kSaleMode, false, kFieldSaleModeBit0, kFieldSaleModeBit1,
                  kFieldSaleMode),
    TARVEX_MEMBER(priceRegulation, kInteger, kPlain, false, kFieldPriceRegulation),
    TARVEX_MEMBER(extraNumber, kInteger, kPlain, false, kFieldExtra18, kFieldExtra19, kFieldExtra20,
                  kFieldExtra21),
    TARVEX_MEMBER_AS(amount22, "extraAmount", kInteger, kLow32, true, kFieldAmount22),
    TARVEX_MEMBER_AS(real23, "extraReal", kReal, kReal, false, kFieldReal23),
    TARVEX_MEMBER_AS(code24, "extraCode1", kInteger, kPlain, false, kFieldCode24),
    TARVEX_MEMBER_AS(code25, "extraCode2", kInteger, kPlain, false, kFieldCode25),
    TARVEX_MEMBER_AS(code26, "extraCode3", kInteger, kPlain, false, kFieldCode26),
};
#undef TARVEX_MEMBER
#undef TARVEX_MEMBER_AS

// The index in kRecordMembers of each field id's member, -1 for none: an
// index rather than a pointer, since a compiler that keeps null checks (as
// the sanitizers make it) cannot compare an object's address with null in a
// constant expression.
inline constexpr std::array<std::int8_t, 128> kMemberIndexOfField = [] {
  std::array<std::int8_t, 128> table{};
  table.fill(-1);
  for (std::size_t m = 0; m < std::size(kRecordMembers); ++m) {
    for (const std::int8_t id : kRecordMembers[m].ids) {
      if (id > 0 && table[static_cast<std::size_t>(id)] < 0) {
        table[static_cast<std::size_t>(id)] = static_cast<std::int8_t>(m);
      }
    }
  }
  return table;
}();
// No field id writes two members: a field's member is the one whose ids hold it.
static_assert([] {
  std::array<int, 128> members{};
  for (const RecordMember& member : kRecordMembers) {
    for (const std::int8_t id : member.ids) {
      if (id > 0 && ++members[static_cast<std::size_t>(id)] > 1) return false;
    }
  }
  return true;
}());

}  // namespace record_members_detail

// Every member but the reserved bytes, in record order.
constexpr std::span<const RecordMember> RecordMembers() {
  return record_members_detail::kRecordMembers;
}

// The member's value as a number (kInteger: the integer; kReal: the double).
std::int64_t IntegerOf(const PLURecord& record, const RecordMember& member);
double RealOf(const PLURecord& record, const RecordMember& member);
// Whether the member holds anything: a number other than zero, a text that
// is not empty.
bool HoldsValue(const PLURecord& record, const RecordMember& member);
// The member's bytes up to the first zero (kText), in the record.
std::string_view TextOf(const PLURecord& record, const RecordMember& member);

// The index in RecordMembers() of the member field `fieldId` writes, or -1;
// looked up for every event a reading finds.
constexpr int MemberIndexOfField(int fieldId) {
  return fieldId > 0 && fieldId < 128
             ? record_members_detail::kMemberIndexOfField[static_cast<std::size_t>(fieldId)]
             : -1;
}
// The member field `fieldId` writes, or null.
inline const RecordMember* MemberOfField(int fieldId) {
  const int index = MemberIndexOfField(fieldId);
  return index < 0 ? nullptr : &RecordMembers()[static_cast<std::size_t>(index)];
}

// Whether the member is an amount: a number whose text carries decimals
// (the price, the stock, the extra amount and the extra real). What every
// caller asks, rather than naming the fields.
constexpr bool IsAmount(const RecordMember& member) {
  switch (member.rule) {
    case MemberRule::kPrice:
    case MemberRule::kStock:
    case MemberRule::kLow32:  // the extra amount
    case MemberRule::kReal: return true;
    default: return false;
  }
}
// Whether field `fieldId` writes an amount.
constexpr bool IsAmountField(int fieldId) {
  const int index = MemberIndexOfField(fieldId);
  return index >= 0 && IsAmount(RecordMembers()[static_cast<std::size_t>(index)]);
}
// The field codec, below the members, reads the amounts from its own list:
// it is this one.
static_assert([] {
  for (int id = 0; id < 128; ++id) {
    if (IsAmountField(id) != field_rules::IsAmountField(id)) return false;
  }
  return true;
}());

// The place of `member` (one of RecordMembers()) in RecordMembers().
inline std::size_t MemberIndex(const RecordMember& member) {
  return static_cast<std::size_t>(&member - RecordMembers().data());
}
// The first member that `rule` moves (every rule but the small numbers' is one member's).
const RecordMember& MemberByRule(MemberRule rule);

// The members `layout` (entries up to its terminator) holds a field of, by
// index in RecordMembers(): one walk of the layout for every member.
using MemberSet = std::bitset<std::size(record_members_detail::kRecordMembers)>;
MemberSet MembersCarried(std::span<const ProtocolEntry> layout);
// Whether `layout` holds a field of the member.
bool Carries(std::span<const ProtocolEntry> layout, const RecordMember& member);

// The layout of `type` under `rules` (terminator included); empty without one.
std::vector<ProtocolEntry> LayoutOf(const CountryRules& rules, int type);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_RECORD_MEMBERS_H_

#include "engine/record_members.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/catalogue.h"

namespace tarvex {
namespace {

using enum MemberKind;

#define TARVEX_MEMBER(member, kind, rule, isSigned, ...)                                 \
  RecordMember {                                                                         \
#member, kind, MemberRule::rule,                                                     \
        {__VA_ARGS__ }, offsetof(PLURecord, member), sizeof(PLURecord::member), isSigned \
  }

constexpr RecordMember kMembers[] = {
    TARVEX_MEMBER(pluNumber, kInteger, kPluNumber, false, kFieldPluNumber),
    TARVEX_MEMBER(nameFromKind3, kInteger, kNameKind, false),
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
    TARVEX_MEMBER(amount22, kInteger, kLow32, true, kFieldAmount22),
    TARVEX_MEMBER(real23, kReal, kReal, false, kFieldReal23),
    TARVEX_MEMBER(code24, kInteger, kPlain, false, kFieldCode24),
    TARVEX_MEMBER(code25, kInteger, kPlain, false, kFieldCode25),
    TARVEX_MEMBER(code26, kInteger, kPlain, false, kFieldCode26),
};
#undef TARVEX_MEMBER

}  // namespace

std::span<const RecordMember> RecordMembers() { return kMembers; }

std::int64_t IntegerOf(const PLURecord& record, const RecordMember& member) {
  // Packed members are copied out, never referenced.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record) + member.offset;
  switch (member.size) {
    case 1: return bytes[0];
    case 4: {
      std::uint32_t v;
      std::memcpy(&v, bytes, sizeof v);
      return member.isSigned ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{v};
    }
    case 8: {
      std::int64_t v;
      std::memcpy(&v, bytes, sizeof v);
      return v;
    }
    default: return 0;
  }
}

bool HoldsValue(const PLURecord& record, const RecordMember& member) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record) + member.offset;
  switch (member.kind) {
    case MemberKind::kText: return member.size != 0 && bytes[0] != 0;
    case MemberKind::kReal: return RealOf(record, member) != 0.0;  // -0.0 too is zero
    default:
      // An integer is zero when all its bytes are.
      return std::any_of(bytes, bytes + member.size, [](std::uint8_t b) { return b != 0; });
  }
}

double RealOf(const PLURecord& record, const RecordMember& member) {
  if (member.kind != MemberKind::kReal) return 0.0;
  double v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&record) + member.offset, sizeof v);
  return v;
}

std::string TextOf(const PLURecord& record, const RecordMember& member) {
  const auto* text = reinterpret_cast<const char*>(&record) + member.offset;
  return std::string(text, strnlen(text, member.size));
}

bool Carries(std::span<const ProtocolEntry> layout, const RecordMember& member) {
  for (const ProtocolEntry& entry : layout) {
    if (entry.kind == kKindEnd) break;
    for (const std::int8_t id : member.ids) {
      if (id != 0 && entry.fieldId == id) return true;
    }
  }
  return false;
}

std::vector<ProtocolEntry> LayoutOf(const CountryRules& rules, int type) {
  std::vector<ProtocolEntry> layout(kProtocolBufferEntries);
  const int count = GetProtocol(rules, type, layout.data(), kProtocolBufferEntries);
  layout.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  return layout;
}

const RecordMember* MemberOfField(int fieldId) {
  // Asked for every event a reading finds: looked up in a table made once.
  static const std::array<const RecordMember*, 128> kByField = [] {
    std::array<const RecordMember*, 128> table{};
    for (const RecordMember& member : RecordMembers()) {
      for (const std::int8_t id : member.ids) {
        if (id > 0 && !table[static_cast<std::size_t>(id)])
          table[static_cast<std::size_t>(id)] = &member;
      }
    }
    return table;
  }();
  return fieldId > 0 && fieldId < 128 ? kByField[static_cast<std::size_t>(fieldId)] : nullptr;
}

}  // namespace tarvex

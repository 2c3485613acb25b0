#include "engine/record_members.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/catalogue.h"

namespace tarvex {
namespace {

using enum MemberKind;

constexpr RecordMember kMembers[] = {
    {"pluNumber", kInteger, {kFieldPluNumber}},
    {"nameFromKind3", kInteger, {}},
    {"name", kText, {kFieldName}},
    {"barcode", kText, {kFieldBarcode}},
    {"price", kInteger, {kFieldPrice}},
    {"stock", kInteger, {kFieldStock}},
    {"flag6", kInteger, {kFieldFlag6}},
    {"flag7", kInteger, {kFieldFlag7}},
    {"printStockInReport", kInteger, {kFieldPrintStockInReport}},
    {"allowNegativeStock", kInteger, {kFieldAllowNegativeStock}},
    {"allowFractions", kInteger, {kFieldAllowFractions}},
    {"salesUnit", kInteger, {kFieldSalesUnit}},
    {"vatLevel", kInteger, {kFieldVatLevel}},
    {"department", kInteger, {kFieldDepartment}},
    {"saleMode", kInteger, {kFieldSaleModeBit0, kFieldSaleModeBit1, kFieldSaleMode}},
    {"priceRegulation", kInteger, {kFieldPriceRegulation}},
    {"extraNumber", kInteger, {kFieldExtra18, kFieldExtra19, kFieldExtra20, kFieldExtra21}},
    {"amount22", kInteger, {kFieldAmount22}},
    {"real23", kReal, {kFieldReal23}},
    {"code24", kInteger, {kFieldCode24}},
    {"code25", kInteger, {kFieldCode25}},
    {"code26", kInteger, {kFieldCode26}},
};

template <typename T>
T Load(const PLURecord& record, std::size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

}  // namespace

std::span<const RecordMember> RecordMembers() { return kMembers; }

std::int64_t IntegerOf(const PLURecord& record, const RecordMember& member) {
  const std::string_view n = member.name;
  // Packed members are copied out, never referenced.
  if (n == "pluNumber") return Load<std::uint32_t>(record, offsetof(PLURecord, pluNumber));
  if (n == "nameFromKind3") return record.nameFromKind3;
  if (n == "price") return Load<std::int64_t>(record, offsetof(PLURecord, price));
  if (n == "stock") return Load<std::int64_t>(record, offsetof(PLURecord, stock));
  if (n == "flag6") return record.flag6;
  if (n == "flag7") return record.flag7;
  if (n == "printStockInReport") return record.printStockInReport;
  if (n == "allowNegativeStock") return record.allowNegativeStock;
  if (n == "allowFractions") return record.allowFractions;
  if (n == "salesUnit") return record.salesUnit;
  if (n == "vatLevel") return record.vatLevel;
  if (n == "department") return record.department;
  if (n == "saleMode") return record.saleMode;
  if (n == "priceRegulation") return record.priceRegulation;
  if (n == "extraNumber") return Load<std::uint32_t>(record, offsetof(PLURecord, extraNumber));
  if (n == "amount22") return Load<std::int64_t>(record, offsetof(PLURecord, amount22));
  if (n == "code24") return record.code24;
  if (n == "code25") return record.code25;
  if (n == "code26") return record.code26;
  return 0;
}

double RealOf(const PLURecord& record, const RecordMember& member) {
  return member.name == "real23" ? Load<double>(record, offsetof(PLURecord, real23)) : 0.0;
}

std::string TextOf(const PLURecord& record, const RecordMember& member) {
  const auto* area = member.name == "name" ? record.name : record.barcode;
  const std::size_t size = member.name == "name" ? sizeof record.name : sizeof record.barcode;
  const auto* text = reinterpret_cast<const char*>(area);
  return std::string(text, strnlen(text, size));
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

}  // namespace tarvex

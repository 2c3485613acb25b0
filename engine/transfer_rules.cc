#include "engine/transfer_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "engine/record_members.h"

namespace tarvex {
namespace {

// Result of WriteField when the layout cannot hold the record's PLU number.
constexpr int kMaxPluExceeded = 6;
constexpr std::int64_t kStockLimit = 999'999'999;
// Amounts beyond this may overflow when scaled to four decimals.
constexpr std::int64_t kScaleLimit = 100'000'000'000'000;

std::uint8_t LowByte(std::int64_t v) { return static_cast<std::uint8_t>(v); }
std::uint32_t Low32(std::int64_t v) { return static_cast<std::uint32_t>(v); }

// The one-byte member of the record that field `fieldId` is kept in, or null.
std::uint8_t* SmallMember(PLURecord& record, int fieldId) {
  const RecordMember* member = MemberOfField(fieldId);
  if (!member || member->rule != MemberRule::kPlain || member->size != 1) return nullptr;
  return reinterpret_cast<std::uint8_t*>(&record) + member->offset;
}

// Clears `area` and copies at most `limit` bytes of `text` into it.
void StoreText(std::span<std::uint8_t> area, std::size_t clearBytes, std::size_t limit,
               std::string_view text) {
  std::fill_n(area.begin(), std::min(clearBytes, area.size()), 0);
  // An empty view may carry no pointer at all, which memcpy must not get.
  if (const std::size_t n = std::min({limit, text.size(), area.size()}); n > 0) {
    std::memcpy(area.data(), text.data(), n);
  }
}

// The zero-terminated text of a record area, in place.
std::string_view TextOf(std::span<const std::uint8_t> area) {
  const auto* text = reinterpret_cast<const char*>(area.data());
  return std::string_view(text, strnlen(text, area.size()));
}

// A text field's item: in place for the text kinds, else the number as text.
template <typename Store>
void WithText(CFieldCodec& codec, const ProtocolEntry& entry, std::int32_t* cursor, Store store) {
  const bool quoted = entry.delimiter == kDelimQuotedItem;
  if (CFieldCodec::IsTextKind(entry.kind)) {
    store(codec.DecodeTextView(entry, cursor, quoted));
  } else {
    CFieldCodec::NumberTextBuffer buffer;
    store(codec.NumberText(entry, cursor, buffer));
  }
}

// A text longer than the record member that holds it is cut on reading.
[[gnu::noinline, gnu::cold]] void NoteLongText(const CFieldCodec& codec, const ProtocolEntry& entry,
                                               std::string_view text) {
  if (codec.Notes()) codec.Notes()->Add(ReadNote::kCut, entry.fieldId, text);
}

}  // namespace

std::int64_t ScaleByPowerOfTen(std::int64_t v, int power) {
  std::uint64_t u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < power; ++i) u *= 10;
  return static_cast<std::int64_t>(u);
}

bool MarksStockLimit(const ProtocolEntry& entry) {
  return entry.minimum == 9 || entry.maximum == 9;
}

std::int64_t StockWithinLimit(const ProtocolEntry& entry, std::int64_t stock) {
  if (entry.minimum == 9 && stock < -kStockLimit) return 0;
  if (entry.maximum == 9 && stock > kStockLimit) return 0;
  return stock;
}

bool PriceRescaled(const ProtocolEntry& entry, int runDecimals) {
  return entry.decimals == 4 && runDecimals >= 0 && runDecimals <= 3;
}

std::int64_t StoredPrice(const ProtocolEntry& entry, std::int64_t price, int runDecimals) {
  return PriceRescaled(entry, runDecimals) ? ScaleByPowerOfTen(price, 4 - runDecimals) : price;
}

std::int64_t StoredStock(const ProtocolEntry& entry, std::int64_t stock) {
  return entry.decimals == 4 ? ScaleByPowerOfTen(stock, 1) : stock;
}

bool NameChangesSides(const PLURecord& record, const ProtocolEntry& entry) {
  return (record.nameFromKind3 != 0) != (entry.kind == kKindDosText);
}

bool HasUnmappableByte(std::span<const std::uint8_t> name, const CCharMap& charMap, bool toDos) {
  const std::uint8_t* half = charMap.Bytes().data() + (toDos ? 256 : 0);
  for (std::size_t i = 0; i < name.size() && name[i] != 0; ++i) {
    if (half[name[i]] == 0) return true;
  }
  return false;
}

void ReadField(const ProtocolEntry& entry, const TransferContext& table, PLURecord& record,
               CFieldCodec::ReadWay way) {
  CFieldCodec& codec = table.codec;
  std::int32_t* cursor = table.position;
  const int field = entry.fieldId;
  const auto number = [&codec, &entry, way, cursor] {
    return codec.DecodeNumber(entry, way, cursor);
  };
  switch (field) {
    case kFieldPluNumber:
      record.pluNumber = entry.kind == kKindOrdinal ? table.recordsDone : Low32(number());
      return;
    case kFieldName:
      record.nameFromKind3 = entry.kind == kKindDosText ? 1 : 0;
      WithText(codec, entry, cursor, [&record, &codec, &entry](std::string_view text) {
        StoreText(record.name, sizeof record.name, kMaxNameLength, text);
        if (text.size() > kMaxNameLength) [[unlikely]]
          NoteLongText(codec, entry, text);
      });
      return;
    case kFieldPrice: record.price = number(); return;
    case kFieldBarcode:
      WithText(codec, entry, cursor, [&record, &codec, &entry](std::string_view text) {
        StoreText(record.barcode, 30, kMaxBarcodeLength, text);
        if (text.size() > kMaxBarcodeLength) [[unlikely]]
          NoteLongText(codec, entry, text);
      });
      return;
    case kFieldStock: record.stock = number(); return;
    case kFieldSaleModeBit0:
    case kFieldSaleModeBit1: {
      const std::uint8_t bit = field == kFieldSaleModeBit0 ? 1 : 2;
      const bool set = LowByte(number()) != 0;
      record.saleMode =
          static_cast<std::uint8_t>(set ? record.saleMode | bit : record.saleMode & ~bit);
      return;
    }
    case kFieldSaleMode:
      record.saleMode = LowByte(number());
      record.code25 = record.saleMode != 0 ? 1 : 0;
      return;
    case kFieldExtra18:
    case kFieldExtra19:
    case kFieldExtra20:
    case kFieldExtra21: record.extraNumber = Low32(number()); return;
    case kFieldAmount22: record.amount22 = Low32(number()); return;
    case kFieldReal23: record.real23 = codec.DecodeReal(entry, cursor); return;
    default:
      if (std::uint8_t* member = SmallMember(record, field)) {
        *member = LowByte(number());
      }
      return;
  }
}

int WriteField(const ProtocolEntry& entry, const TransferContext& table, PLURecord& record,
               CFieldCodec::WriteWay way) {
  CFieldCodec& codec = table.codec;
  std::int32_t* cursor = table.position;
  const int field = entry.fieldId;
  std::int64_t value = 0;  // the number the field stores
  switch (field) {
    case kFieldPluNumber: {
      const std::uint32_t max = MaxPluNumber(entry);
      if ((record.pluNumber > max || table.recordsDone > max) && entry.kind != kKindText) {
        return kMaxPluExceeded;
      }
      value = record.pluNumber;
      break;
    }
    case kFieldName: {
      if (NameChangesSides(record, entry)) {
        const bool toDos = entry.kind == kKindDosText;
        // A character without a counterpart becomes '?'.
        if (table.notes && HasUnmappableByte(record.name, table.charMap, toDos)) {
          table.notes->nameUnmappable = true;
          table.notes->inexact = true;
        }
        table.charMap.Translate(record.name, !toDos);
      }
      codec.EncodeText(entry, cursor, TextOf(record.name));
      return 0;
    }
    case kFieldPrice: {
      value = StoredPrice(entry, record.price, table.decimalCount);
      if (table.notes) {
        table.notes->storedPrice = value;
        if (PriceRescaled(entry, table.decimalCount) &&
            (record.price > kScaleLimit || record.price < -kScaleLimit)) {
          table.notes->inexact = true;
        }
      }
      break;
    }
    case kFieldBarcode: codec.EncodeText(entry, cursor, TextOf(record.barcode)); return 0;
    case kFieldStock: {
      const std::int64_t stock = record.stock;
      record.stock = StockWithinLimit(entry, stock);
      value = StoredStock(entry, record.stock);
      if (table.notes) {
        table.notes->storedStock = value;
        table.notes->stockLimitMarked = MarksStockLimit(entry);
        // Set, never cleared: a second stock field sees the stock already zeroed.
        if (record.stock != stock) table.notes->stockZeroed = true;
        if (record.stock != stock || stock > kScaleLimit || stock < -kScaleLimit) {
          table.notes->inexact = true;
        }
      }
      break;
    }
    case kFieldSaleModeBit0: value = record.saleMode & 1; break;
    case kFieldSaleModeBit1: value = (record.saleMode >> 1) & 1; break;
    case kFieldSaleMode: value = record.saleMode; break;
    case kFieldExtra18:
    case kFieldExtra19:
    case kFieldExtra20:
    case kFieldExtra21: value = record.extraNumber; break;
    case kFieldAmount22: value = record.amount22; break;
    case kFieldReal23: codec.EncodeReal(entry, cursor, record.real23); return 0;
    default: {
      const std::uint8_t* member = SmallMember(record, field);
      if (!member) return 0;
      value = *member;
      break;
    }
  }
  codec.EncodeNumber(entry, way, cursor, value);
  return 0;
}

FieldPlan PlanFields(std::span<const ProtocolEntry> layout) {
  FieldPlan plan;
  plan.steps.reserve(layout.size());
  for (const ProtocolEntry& entry : layout) {
    if (entry.kind == kKindEnd) {
      plan.ended = true;
      plan.endWidth = entry.width;
      break;
    }
    if (IsTransferable(entry)) plan.steps.push_back(StepOf(entry));
  }
  return plan;
}

void ReadFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record) {
  for (const FieldStep& step : plan.steps) ReadStep(step, table, record);
}

int WriteFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record) {
  for (const FieldStep& step : plan.steps) {
    if (const int result = WriteStep(step, table, record); result != 0) return result;
  }
  return 0;
}

}  // namespace tarvex

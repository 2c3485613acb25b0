// The rules that move one field between a record's bytes and the PLURecord.
//
// A table walks its layout and hands each valid entry to ReadField or
// WriteField. They pick the codec operation for the field id, narrow the
// codec's 64-bit values into the record's members, combine the sale-mode bits,
// translate a name that changes character set, rescale amounts stored with
// four decimals, and refuse a record whose PLU number the layout cannot hold.
// The walk's steps are planned once per layout (PlanFields); for a built-in
// layout, at compile time (ReadFieldsOf, WriteFieldsOf), where the rules,
// being inline, fold to each entry's own case.
#ifndef TARVEX_ENGINE_TRANSFER_RULES_H_
#define TARVEX_ENGINE_TRANSFER_RULES_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/char_map.h"
#include "engine/plu_record.h"
#include "engine/record_members.h"
#include "engine/write_notes.h"
#include "fields/field_codec.h"
#include "fields/read_notes.h"

namespace tarvex {

// What a rule needs of its table.
struct TransferContext {
  CFieldCodec& codec;
  std::int32_t* position;       // the table's record cursor
  std::uint32_t recordsDone;    // records already read from / written to the table
  int decimalCount;             // the run's decimal count (used when writing)
  const CCharMap& charMap;      // translates a name that changes character set
  WriteNotes* notes = nullptr;  // when given: what the rules made of the record written
};

// `v` times 10^power in wrapping 64-bit arithmetic: how amounts are moved to
// a field with four decimals.
std::int64_t ScaleByPowerOfTen(std::int64_t v, int power);
// `value` with `from` decimals as a number with `to` decimals, rounded half
// away from zero. `*exact` is false when that lost digits, or when the
// value does not fit (it is then given back as it is).
std::int64_t MoveDecimals(std::int64_t value, int from, int to, bool* exact);
// The stock member's decimals: it counts thousandths.
inline constexpr int kStockDecimals = 3;

// Whether the entry's minimum or maximum (9) marks the stock's limit.
bool MarksStockLimit(const ProtocolEntry& entry);
// The stock a field keeps: 0 beyond +-999,999,999 units where the entry's
// minimum (below) or maximum (above) is 9, else `stock` itself.
std::int64_t StockWithinLimit(const ProtocolEntry& entry, std::int64_t stock);

// Whether a price field stores the price moved to four decimals: where the
// entry has four and the run's decimal count (`runDecimals`) is 0-3.
bool PriceRescaled(const ProtocolEntry& entry, int runDecimals);
// The number a price field stores.
std::int64_t StoredPrice(const ProtocolEntry& entry, std::int64_t price, int runDecimals);
// The number a stock field stores from a stock within its limit: moved to
// four decimals where the entry has four (stock is kept in thousandths).
std::int64_t StoredStock(const ProtocolEntry& entry, std::int64_t stock);

// Whether a name written by `entry` changes character set: DOS text (kind 3)
// from a Windows name, or the other way.
bool NameChangesSides(const PLURecord& record, const ProtocolEntry& entry);
// Whether a byte of `name` up to its terminator has no counterpart on the
// other side of `charMap` (`toDos`: in the DOS half).
bool HasUnmappableByte(std::span<const std::uint8_t> name, const CCharMap& charMap, bool toDos);

// Moves the entry's field from the record bytes into `record`.
inline void ReadField(const ProtocolEntry& entry, const TransferContext& table, PLURecord& record);

// Moves the entry's field from `record` into the record bytes. Returns 0, or
// 6 when the record must not be written (its PLU number, or the number of
// records already written, exceeds the layout's maximum). A name is
// translated and a stock out of the field's range zeroed in `record` itself,
// so the table hands in its own copy of the record being written.
inline int WriteField(const ProtocolEntry& entry, const TransferContext& table, PLURecord& record);

namespace transfer_rules_detail {

// Result of WriteField when the layout cannot hold the record's PLU number.
inline constexpr int kMaxPluExceeded = 6;
inline constexpr std::int64_t kStockLimit = 999'999'999;
// Amounts beyond this may overflow when scaled to four decimals.
inline constexpr std::int64_t kScaleLimit = 100'000'000'000'000;

inline std::uint8_t LowByte(std::int64_t v) { return static_cast<std::uint8_t>(v); }
inline std::uint32_t Low32(std::int64_t v) { return static_cast<std::uint32_t>(v); }

// The one-byte member of the record that field `fieldId` is kept in, or null.
inline std::uint8_t* SmallMember(PLURecord& record, int fieldId) {
  const RecordMember* member = MemberOfField(fieldId);
  if (!member || member->rule != MemberRule::kPlain || member->size != 1) return nullptr;
  return reinterpret_cast<std::uint8_t*>(&record) + member->offset;
}

// Clears `area` and copies at most `limit` bytes of `text` into it.
inline void StoreText(std::span<std::uint8_t> area, std::size_t clearBytes, std::size_t limit,
                      std::string_view text) {
  std::fill_n(area.begin(), std::min(clearBytes, area.size()), 0);
  // An empty view may carry no pointer at all, which memcpy must not get.
  if (const std::size_t n = std::min({limit, text.size(), area.size()}); n > 0) {
    std::memcpy(area.data(), text.data(), n);
  }
}

// The zero-terminated text of a record area, in place.
inline std::string_view TextOf(std::span<const std::uint8_t> area) {
  const auto* text = reinterpret_cast<const char*>(area.data());
  return std::string_view(text, strnlen(text, area.size()));
}

// A text field's item: in place for the text kinds, else the number as text.
template <typename Store>
inline void WithText(CFieldCodec& codec, const ProtocolEntry& entry, std::int32_t* cursor,
                     Store store) {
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
                                               std::string_view text);

}  // namespace transfer_rules_detail

// The rules themselves, inline: where the entry is a constant (a compiled
// plan) only its field's case remains.
TARVEX_STEP_INLINE void ReadField(const ProtocolEntry& entry, const TransferContext& table,
                                  PLURecord& record) {
  using namespace transfer_rules_detail;
  CFieldCodec& codec = table.codec;
  std::int32_t* cursor = table.position;
  const int field = entry.fieldId;
  switch (field) {
    case kFieldPluNumber:
      record.pluNumber =
          entry.kind == kKindOrdinal ? table.recordsDone : Low32(codec.DecodeNumber(entry, cursor));
      return;
    case kFieldName:
      record.nameFromKind3 = entry.kind == kKindDosText ? 1 : 0;
      WithText(codec, entry, cursor, [&record, &codec, &entry](std::string_view text) {
        StoreText(record.name, sizeof record.name, kMaxNameLength, text);
        if (text.size() > kMaxNameLength) [[unlikely]]
          NoteLongText(codec, entry, text);
      });
      return;
    case kFieldPrice: record.price = codec.DecodeNumber(entry, cursor); return;
    case kFieldBarcode:
      WithText(codec, entry, cursor, [&record, &codec, &entry](std::string_view text) {
        StoreText(record.barcode, 30, kMaxBarcodeLength, text);
        if (text.size() > kMaxBarcodeLength) [[unlikely]]
          NoteLongText(codec, entry, text);
      });
      return;
    case kFieldStock: record.stock = codec.DecodeNumber(entry, cursor); return;
    case kFieldSaleModeBit0:
    case kFieldSaleModeBit1: {
      const std::uint8_t bit = field == kFieldSaleModeBit0 ? 1 : 2;
      const bool set = LowByte(codec.DecodeNumber(entry, cursor)) != 0;
      record.saleMode =
          static_cast<std::uint8_t>(set ? record.saleMode | bit : record.saleMode & ~bit);
      return;
    }
    case kFieldSaleMode:
      record.saleMode = LowByte(codec.DecodeNumber(entry, cursor));
      record.code25 = record.saleMode != 0 ? 1 : 0;
      return;
    case kFieldExtra18:
    case kFieldExtra19:
    case kFieldExtra20:
    case kFieldExtra21: record.extraNumber = Low32(codec.DecodeNumber(entry, cursor)); return;
    case kFieldAmount22: record.amount22 = Low32(codec.DecodeNumber(entry, cursor)); return;
    case kFieldReal23: record.real23 = codec.DecodeReal(entry, cursor); return;
    default:
      if (std::uint8_t* member = SmallMember(record, field)) {
        *member = LowByte(codec.DecodeNumber(entry, cursor));
      }
      return;
  }
}

TARVEX_STEP_INLINE int WriteField(const ProtocolEntry& entry, const TransferContext& table,
                                  PLURecord& record) {
  using namespace transfer_rules_detail;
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
          table.notes->results |= kStepUnmapped;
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
          table.notes->results |= kStepClamped;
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
        if (record.stock != stock) {
          table.notes->stockZeroed = true;
          table.notes->results |= kStepDefaulted;
        }
        if (stock > kScaleLimit || stock < -kScaleLimit) table.notes->results |= kStepClamped;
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
  codec.EncodeNumber(entry, cursor, value);
  return 0;
}

// A layout's transferable entries in order, each with the record member it
// reads into and writes from where that is a plain number (most fields), so
// that a record moves without deciding again, field by field, where each
// value goes. The other fields go through ReadField and WriteField.
struct FieldStep {
  ProtocolEntry entry;
  std::uint8_t member = 0;     // the member's offset in PLURecord
  std::uint8_t readSize = 0;   // 1, 4 or 8 bytes of the decoded number; 0: ReadField
  std::uint8_t writeSize = 0;  // 1 or 4 bytes, unsigned; 0: WriteField
};
// A layout's fields read or written at once (see ReadFieldsOf below).
using ReadFieldsFunction = void (*)(const TransferContext& table, PLURecord& record);
using WriteFieldsFunction = int (*)(const TransferContext& table, PLURecord& record);
struct FieldPlan {
  std::vector<FieldStep> steps;
  bool ended = false;         // the layout has its terminator
  std::uint8_t endWidth = 0;  // the terminator's width (the record length)
  // The same steps compiled, where the layout is a built-in one: what
  // ReadFields and WriteFields run instead of walking the steps.
  ReadFieldsFunction compiledRead = nullptr;
  WriteFieldsFunction compiledWrite = nullptr;
};

// Whether the table moves the entry's field at all (a codec kind and a field id).
constexpr bool IsTransferable(const ProtocolEntry& entry) {
  return entry.kind >= kKindText && entry.kind <= kLastCodecKind &&
         entry.fieldId >= kFirstFieldId && entry.fieldId <= kLastFieldId;
}

// The step of a transferable entry: where its number lives in the record
// when it is a plain number (a size 0 means the field has rules of its own),
// and the codec's ways. A constant expression, so that a layout known when
// the program is compiled is planned then (ReadFieldsOf).
constexpr FieldStep StepOf(const ProtocolEntry& entry) {
  FieldStep step{entry};
  const int index = MemberIndexOfField(entry.fieldId);
  if (index < 0) return step;
  const RecordMember& member = RecordMembers()[static_cast<std::size_t>(index)];
  switch (member.rule) {
    case MemberRule::kPluNumber:
      step.member = member.offset;
      step.readSize = entry.kind == kKindOrdinal ? 0 : 4;
      break;
    // Read as they are; written by rules of their own (scale, limits).
    case MemberRule::kPrice:
    case MemberRule::kStock:
      step.member = member.offset;
      step.readSize = member.size;
      break;
    case MemberRule::kPlain:
      step.member = member.offset;
      step.readSize = step.writeSize = member.size;
      break;
    default: break;
  }
  return step;
}

// Hands `take` the step of each transferable entry of `layout` up to its
// first terminator, and returns that terminator's width, or -1 where the
// layout has none: the one walk that plans a layout, at run time
// (PlanFields) or at compile time (ReadFieldsOf).
template <typename Take>
constexpr int ForEachStep(std::span<const ProtocolEntry> layout, Take&& take) {
  for (const ProtocolEntry& entry : layout) {
    if (entry.kind == kKindEnd) return entry.width;
    if (IsTransferable(entry)) take(StepOf(entry));
  }
  return -1;
}

// The plan of `layout` up to its first terminator.
FieldPlan PlanFields(std::span<const ProtocolEntry> layout);
// The plan of a layout whose fields are read and written by compiled
// functions (a built-in one): its terminator, and no steps, which only the
// walk takes.
FieldPlan CompiledPlan(std::span<const ProtocolEntry> layout, ReadFieldsFunction read,
                       WriteFieldsFunction write);

// One step of a record's read: a plain number decoded straight into its
// member (the low `readSize` bytes, as ReadField narrows it), any other field
// by ReadField. Inline, so that where the step is a constant (ReadFieldsOf)
// the compiler settles the entry's kind, width and range once.
TARVEX_STEP_INLINE void ReadStep(const FieldStep& step, const TransferContext& table,
                                 PLURecord& record) {
  if (step.readSize == 0) {
    ReadField(step.entry, table, record);
    return;
  }
  const std::int64_t value = table.codec.DecodeNumber(step.entry, table.position);
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record) + step.member;
  if (step.readSize == 1) {
    *bytes = static_cast<std::uint8_t>(value);
  } else if (step.readSize == 4) {
    const auto v = static_cast<std::uint32_t>(value);
    std::memcpy(bytes, &v, sizeof v);
  } else {
    std::memcpy(bytes, &value, sizeof value);
  }
}

// One step of a record's write: a plain number encoded straight from its
// member (unsigned, `writeSize` bytes), any other field by WriteField, whose
// result it returns.
TARVEX_STEP_INLINE int WriteStep(const FieldStep& step, const TransferContext& table,
                                 PLURecord& record) {
  if (step.writeSize == 0) return WriteField(step.entry, table, record);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record) + step.member;
  std::int64_t value = *bytes;
  if (step.writeSize != 1) {
    std::uint32_t v;
    std::memcpy(&v, bytes, sizeof v);
    value = v;
  }
  table.codec.EncodeNumber(step.entry, table.position, value);
  return 0;
}

namespace transfer_rules_detail {
void WalkReadFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record);
int WalkWriteFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record);
}  // namespace transfer_rules_detail
// ReadField, then WriteField, of every step in turn (the compiled plan where
// there is one); WriteFields stops at the first field that refuses the
// record and returns its result. Inline, so that a compiled plan costs its
// call and nothing more per record.
inline void ReadFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record) {
  if (plan.compiledRead) return plan.compiledRead(table, record);
  transfer_rules_detail::WalkReadFields(plan, table, record);
}
inline int WriteFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record) {
  if (plan.compiledWrite) return plan.compiledWrite(table, record);
  return transfer_rules_detail::WalkWriteFields(plan, table, record);
}

// ReadFields and WriteFields of a layout known when the program is compiled
// (a built-in one): the same steps, planned by StepOf at compile time and
// laid out one after the other, so that no step decides at run time what its
// entry is.
namespace transfer_rules_detail {
template <const auto& kLayout>
inline constexpr auto kSteps = [] {
  constexpr std::size_t kCount = [] {
    std::size_t count = 0;
    ForEachStep(kLayout, [&count](const FieldStep&) { ++count; });
    return count;
  }();
  std::array<FieldStep, kCount> steps{};
  std::size_t n = 0;
  ForEachStep(kLayout, [&steps, &n](const FieldStep& step) { steps[n++] = step; });
  return steps;
}();
}  // namespace transfer_rules_detail
template <const auto& kLayout>
void ReadFieldsOf(const TransferContext& table, PLURecord& record) {
  constexpr const auto& steps = transfer_rules_detail::kSteps<kLayout>;
  [&]<std::size_t... I>(std::index_sequence<I...>) { (ReadStep(steps[I], table, record), ...); }
  (std::make_index_sequence<steps.size()>{});
}
template <const auto& kLayout>
int WriteFieldsOf(const TransferContext& table, PLURecord& record) {
  constexpr const auto& steps = transfer_rules_detail::kSteps<kLayout>;
  int result = 0;
  // Stops at the first step that refuses the record, as WriteFields does.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    static_cast<void>((((result = WriteStep(steps[I], table, record)) == 0) && ...));
  }
  (std::make_index_sequence<steps.size()>{});
  return result;
}

}  // namespace tarvex

#endif  // TARVEX_ENGINE_TRANSFER_RULES_H_

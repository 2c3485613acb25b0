// The rules that move one field between a record's bytes and the PLURecord.
//
// A table walks its layout and hands each valid entry to ReadField or
// WriteField. They pick the codec operation for the field id, narrow the
// codec's 64-bit values into the record's members, combine the sale-mode bits,
// translate a name that changes character set, rescale amounts stored with
// four decimals, and refuse a record whose PLU number the layout cannot hold.
#ifndef TARVEX_ENGINE_TRANSFER_RULES_H_
#define TARVEX_ENGINE_TRANSFER_RULES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "engine/char_map.h"
#include "engine/plu_record.h"
#include "engine/record_members.h"
#include "engine/write_notes.h"
#include "fields/field_codec.h"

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

// Moves the entry's field from the record bytes into `record`. `way` is the
// entry's way of reading numbers (CFieldCodec::ReadWayOf) or the general one.
void ReadField(const ProtocolEntry& entry, const TransferContext& table, PLURecord& record,
               CFieldCodec::ReadWay way = CFieldCodec::ReadWay::kGeneral);

// Moves the entry's field from `record` into the record bytes. Returns 0, or
// 6 when the record must not be written (its PLU number, or the number of
// records already written, exceeds the layout's maximum). A name is
// translated and a stock out of the field's range zeroed in `record` itself,
// so the table hands in its own copy of the record being written.
// `way` is the entry's way of writing numbers (CFieldCodec::WriteWayOf) or
// the general one.
int WriteField(const ProtocolEntry& entry, const TransferContext& table, PLURecord& record,
               CFieldCodec::WriteWay way = CFieldCodec::WriteWay::kGeneral);

// A layout's transferable entries in order, each with the record member it
// reads into and writes from where that is a plain number (most fields), so
// that a record moves without deciding again, field by field, where each
// value goes. The other fields go through ReadField and WriteField.
struct FieldStep {
  ProtocolEntry entry;
  std::uint8_t member = 0;     // the member's offset in PLURecord
  std::uint8_t readSize = 0;   // 1, 4 or 8 bytes of the decoded number; 0: ReadField
  std::uint8_t writeSize = 0;  // 1 or 4 bytes, unsigned; 0: WriteField
  CFieldCodec::ReadWay readWay = CFieldCodec::ReadWay::kGeneral;
  CFieldCodec::WriteWay writeWay = CFieldCodec::WriteWay::kGeneral;
};
struct FieldPlan {
  std::vector<FieldStep> steps;
  bool ended = false;         // the layout has its terminator
  std::uint8_t endWidth = 0;  // the terminator's width (the record length)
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
  step.readWay = CFieldCodec::ReadWayOf(entry);
  step.writeWay = CFieldCodec::WriteWayOf(entry);
  const RecordMember* member = MemberOfField(entry.fieldId);
  if (!member) return step;
  switch (member->rule) {
    case MemberRule::kPluNumber:
      step.member = member->offset;
      step.readSize = entry.kind == kKindOrdinal ? 0 : 4;
      break;
    // Read as they are; written by rules of their own (scale, limits).
    case MemberRule::kPrice:
    case MemberRule::kStock:
      step.member = member->offset;
      step.readSize = member->size;
      break;
    case MemberRule::kPlain:
      step.member = member->offset;
      step.readSize = step.writeSize = member->size;
      break;
    default: break;
  }
  return step;
}

// The plan of `layout` up to its first terminator.
FieldPlan PlanFields(std::span<const ProtocolEntry> layout);

// One step of a record's read: a plain number decoded straight into its
// member (the low `readSize` bytes, as ReadField narrows it), any other field
// by ReadField. Inline, so that where the step is a constant (ReadFieldsOf)
// the compiler settles the entry's kind, width, range and way once.
[[gnu::always_inline]] inline void ReadStep(const FieldStep& step, const TransferContext& table,
                                            PLURecord& record) {
  if (step.readSize == 0) {
    ReadField(step.entry, table, record, step.readWay);
    return;
  }
  const std::int64_t value = table.codec.DecodeNumber(step.entry, step.readWay, table.position);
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
[[gnu::always_inline]] inline int WriteStep(const FieldStep& step, const TransferContext& table,
                                            PLURecord& record) {
  if (step.writeSize == 0) return WriteField(step.entry, table, record, step.writeWay);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record) + step.member;
  std::int64_t value = *bytes;
  if (step.writeSize != 1) {
    std::uint32_t v;
    std::memcpy(&v, bytes, sizeof v);
    value = v;
  }
  table.codec.EncodeNumber(step.entry, step.writeWay, table.position, value);
  return 0;
}

// ReadField, then WriteField, of every step in turn; WriteFields stops at the
// first field that refuses the record and returns its result.
void ReadFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record);
int WriteFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record);

// ReadFields and WriteFields of a layout known when the program is compiled
// (a built-in one): the same steps, planned by StepOf at compile time and
// laid out one after the other, so that no step decides at run time what its
// entry is.
using ReadFieldsFunction = void (*)(const TransferContext& table, PLURecord& record);
using WriteFieldsFunction = int (*)(const TransferContext& table, PLURecord& record);
namespace transfer_rules_detail {
template <const auto& kLayout>
constexpr std::size_t StepCount() {
  std::size_t count = 0;
  for (const ProtocolEntry& entry : kLayout) {
    if (entry.kind == kKindEnd) break;
    if (IsTransferable(entry)) ++count;
  }
  return count;
}
template <const auto& kLayout>
inline constexpr auto kSteps = [] {
  std::array<FieldStep, StepCount<kLayout>()> steps{};
  std::size_t n = 0;
  for (const ProtocolEntry& entry : kLayout) {
    if (entry.kind == kKindEnd) break;
    if (IsTransferable(entry)) steps[n++] = StepOf(entry);
  }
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

/*
 * Adjusts prices, stocks and names to what a layout entry asks for, and prepares and runs the
 * field steps that move a record in or out. A plan comes either from walking the layout into steps
 * or from a pair of ready-made read and write functions. The two walkers run the steps in layout
 * order, and only writing can stop early.
 */
#include "engine/transfer_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "engine/record_members.h"

namespace tarvex {
namespace transfer_rules_detail {

void NoteLongText(const CFieldCodec& codec, const ProtocolEntry& entry, std::string_view text) {
  if (codec.Notes()) codec.Notes()->Add(ReadNote::kCut, entry.fieldId, text);
}

}  // namespace transfer_rules_detail

// Multiplies as unsigned, so a product too large for 64 bits wraps instead of being undefined
// signed overflow; a power of 0 or less returns the value unchanged.
std::int64_t ScaleByPowerOfTen(std::int64_t v, int power) {
  std::uint64_t u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < power; ++i) u *= 10;
  return static_cast<std::int64_t>(u);
}

std::int64_t MoveDecimals(std::int64_t value, int from, int to, bool* exact) {
  *exact = true;
  std::int64_t moved = value;
  for (int d = from; d < to; ++d) {
    if (__builtin_mul_overflow(moved, std::int64_t{10}, &moved)) {
      *exact = false;
      // `moved` holds a wrapped product here, so the untouched input is returned with `*exact`
      // false.
      return value;
    }
  }
  if (to >= from) return moved;
  std::int64_t divisor = 1;
  for (int d = to; d < from; ++d) divisor *= 10;
  const std::int64_t quotient = value / divisor;
  const std::int64_t remainder = value % divisor;
  if (remainder == 0) return quotient;
  *exact = false;
  // Halves round away from zero: 1255 from 3 decimals to 2 gives 125 remainder 5, hence 126, and
  // -1255 gives -126.
  const bool awayFromZero = (remainder < 0 ? -remainder : remainder) * 2 >= divisor;
  return awayFromZero ? quotient + (value < 0 ? -1 : 1) : quotient;
}

bool MarksStockLimit(const ProtocolEntry& entry) {
  return entry.minimum == 9 || entry.maximum == 9;
}

// A stock past a marked limit becomes 0 and is not clamped to the limit; each bound counts only if
// its own marker is 9.
std::int64_t StockWithinLimit(const ProtocolEntry& entry, std::int64_t stock) {
  if (entry.minimum == 9 && stock < -transfer_rules_detail::kStockLimit) return 0;
  if (entry.maximum == 9 && stock > transfer_rules_detail::kStockLimit) return 0;
  return stock;
}

bool PriceRescaled(const ProtocolEntry& entry, int runDecimals) {
  return entry.decimals == 4 && runDecimals >= 0 && runDecimals <= 3;
}

// With 2 run decimals, 199 is stored as 19900 in a four-decimal entry; run decimals outside 0 to 3
// leave the price as it is.
std::int64_t StoredPrice(const ProtocolEntry& entry, std::int64_t price, int runDecimals) {
  return PriceRescaled(entry, runDecimals) ? ScaleByPowerOfTen(price, 4 - runDecimals) : price;
}

std::int64_t StoredStock(const ProtocolEntry& entry, std::int64_t stock) {
  return entry.decimals == 4 ? ScaleByPowerOfTen(stock, 1) : stock;
}

bool NameChangesSides(const PLURecord& record, const ProtocolEntry& entry) {
  return (record.nameFromKind3 != 0) != (entry.kind == kKindDosText);
}

// Looks no further than the first zero byte, so padding after the name does not count.
bool HasUnmappableByte(std::span<const std::uint8_t> name, const CCharMap& charMap, bool toDos) {
  for (std::size_t i = 0; i < name.size() && name[i] != 0; ++i) {
    if (charMap.Unmappable(name[i], !toDos)) return true;
  }
  return false;
}

FieldPlan PlanFields(std::span<const ProtocolEntry> layout) {
  FieldPlan plan;
  plan.steps.reserve(layout.size());
  const int endWidth =
      ForEachStep(layout, [&plan](const FieldStep& step) { plan.steps.push_back(step); });
  // A negative width from the walk means the layout has no end entry.
  plan.ended = endWidth >= 0;
  plan.endWidth = static_cast<std::uint8_t>(plan.ended ? endWidth : 0);
  return plan;
}

// Leaves `steps` empty, so the step walkers would move nothing with such a plan.
FieldPlan CompiledPlan(std::span<const ProtocolEntry> layout, ReadFieldsFunction read,
                       WriteFieldsFunction write) {
  FieldPlan plan;
  const auto end = std::find_if(layout.begin(), layout.end(),
                                [](const ProtocolEntry& entry) { return entry.kind == kKindEnd; });
  plan.ended = end != layout.end();
  plan.endWidth = plan.ended ? end->width : 0;
  plan.compiledRead = read;
  plan.compiledWrite = write;
  return plan;
}

namespace transfer_rules_detail {

void WalkReadFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record) {
  for (const FieldStep& step : plan.steps) ReadStep(step, table, record);
}

int WalkWriteFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record) {
  for (const FieldStep& step : plan.steps) {
    // The first nonzero result ends the walk; steps before it have already run.
    if (const int result = WriteStep(step, table, record); result != 0) return result;
  }
  return 0;
}

}  // namespace transfer_rules_detail
}  // namespace tarvex

// The rules that move one field between a record's bytes and the PLURecord.
//
// A table walks its layout and hands each valid entry to ReadField or
// WriteField. They pick the codec operation for the field id, narrow the
// codec's 64-bit values into the record's members, combine the sale-mode bits,
// translate a name that changes character set, rescale amounts stored with
// four decimals, and refuse a record whose PLU number the layout cannot hold.
#ifndef TARVEX_ENGINE_TRANSFER_RULES_H_
#define TARVEX_ENGINE_TRANSFER_RULES_H_

#include <cstdint>
#include <span>
#include <vector>

#include "engine/char_map.h"
#include "engine/plu_record.h"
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

// The plan of `layout` up to its first terminator.
FieldPlan PlanFields(std::span<const ProtocolEntry> layout);

// ReadField, then WriteField, of every step in turn; WriteFields stops at the
// first field that refuses the record and returns its result.
void ReadFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record);
int WriteFields(const FieldPlan& plan, const TransferContext& table, PLURecord& record);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_TRANSFER_RULES_H_

// The canonical PLU record and record layouts (protocols).
//
// Every conversion moves one record at a time from the source into the single
// process-wide PLURecord and from there into the destination. A protocol is an
// array of 10-byte ProtocolEntry values that ends with the first kind-0 entry
// (the terminator, whose width is the record length); its entry count always
// includes that terminator. The byte layouts are shared with country modules
// and declared in modules/api/tarvex_module.h.
#ifndef TARVEX_ENGINE_PLU_RECORD_H_
#define TARVEX_ENGINE_PLU_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "modules/api/tarvex_module.h"

namespace tarvex {

// Canonical field ids (ProtocolEntry::fieldId).
enum FieldId : std::int8_t {
  kFieldPluNumber = 1,
  kFieldName = 2,
  kFieldPrice = 3,
  kFieldBarcode = 4,
  kFieldStock = 5,
  kFieldFlag6 = 6,
  kFieldFlag7 = 7,
  kFieldPrintStockInReport = 8,
  kFieldAllowNegativeStock = 9,
  kFieldAllowFractions = 10,
  kFieldSalesUnit = 11,
  kFieldDepartment = 12,
  kFieldVatLevel = 13,
  kFieldSaleModeBit0 = 14,
  kFieldSaleModeBit1 = 15,
  kFieldSaleMode = 16,
  kFieldPriceRegulation = 17,
  kFieldExtra18 = 18,
  kFieldExtra19 = 19,
  kFieldExtra20 = 20,
  kFieldExtra21 = 21,
  kFieldAmount22 = 22,
  kFieldReal23 = 23,
  kFieldCode24 = 24,
  kFieldCode25 = 25,
  kFieldCode26 = 26,
};

inline constexpr int kFirstFieldId = 1;
inline constexpr int kLastFieldId = 26;

// Longest name and bar code kept in the record (the rest of each area is zero).
inline constexpr std::size_t kMaxNameLength = 50;
inline constexpr std::size_t kMaxBarcodeLength = 25;

// A protocol never holds more entries than this, terminator included.
inline constexpr int kMaxProtocolEntries = 255;
// Tables keep their protocol in a buffer of this many entries.
inline constexpr int kProtocolBufferEntries = 100;

// The record's process-wide instance, shared with the module record hooks.
PLURecord& ThePLURecord();

// Sets all 256 bytes of the process-wide record to zero.
void ClearRecord();

// Returns the number of entries up to and including the first terminator,
// or 0 when none occurs within the first 255 entries of `entries`.
int CountEntries(std::span<const ProtocolEntry> entries);

// Copies the protocol `entries` into `buffer`, which holds `capacity` entries
// (capacity is taken as an unsigned 8-bit number). Returns the entry count,
// -2 when `entries` has no terminator, -1 (copying nothing) when the count
// exceeds the capacity.
int CopyProtocol(ProtocolEntry* buffer, std::span<const ProtocolEntry> entries, int capacity);

// The largest PLU number a field-1 entry allows: bytes 6-8 as a 24-bit
// little-endian number.
std::uint32_t MaxPluNumber(const ProtocolEntry& entry);

// Static checks of the layouts shared with modules.
static_assert(sizeof(ProtocolEntry) == 10);
static_assert(offsetof(ProtocolEntry, kind) == 0);
static_assert(offsetof(ProtocolEntry, fieldId) == 1);
static_assert(offsetof(ProtocolEntry, offset) == 2);
static_assert(offsetof(ProtocolEntry, width) == 3);
static_assert(offsetof(ProtocolEntry, decimals) == 4);
static_assert(offsetof(ProtocolEntry, delimiter) == 5);
static_assert(offsetof(ProtocolEntry, minimum) == 6);
static_assert(offsetof(ProtocolEntry, maximum) == 7);
static_assert(offsetof(ProtocolEntry, defaultValue) == 8);
static_assert(offsetof(ProtocolEntry, bias) == 9);

static_assert(sizeof(PLURecord) == 256);
static_assert(offsetof(PLURecord, pluNumber) == 0);
static_assert(offsetof(PLURecord, nameFromKind3) == 4);
static_assert(offsetof(PLURecord, name) == 5 && sizeof(PLURecord::name) == 55);
static_assert(offsetof(PLURecord, barcode) == 60 && sizeof(PLURecord::barcode) == 40);
static_assert(offsetof(PLURecord, price) == 100);
static_assert(offsetof(PLURecord, stock) == 110);
static_assert(offsetof(PLURecord, flag6) == 120);
static_assert(offsetof(PLURecord, flag7) == 121);
static_assert(offsetof(PLURecord, printStockInReport) == 122);
static_assert(offsetof(PLURecord, allowNegativeStock) == 123);
static_assert(offsetof(PLURecord, allowFractions) == 124);
static_assert(offsetof(PLURecord, salesUnit) == 125);
static_assert(offsetof(PLURecord, vatLevel) == 126);
static_assert(offsetof(PLURecord, department) == 127);
static_assert(offsetof(PLURecord, saleMode) == 128);
static_assert(offsetof(PLURecord, priceRegulation) == 129);
static_assert(offsetof(PLURecord, extraNumber) == 130);
static_assert(offsetof(PLURecord, amount22) == 140);
static_assert(offsetof(PLURecord, real23) == 150);
static_assert(offsetof(PLURecord, code24) == 160);
static_assert(offsetof(PLURecord, code25) == 161);
static_assert(offsetof(PLURecord, code26) == 162);
static_assert(offsetof(PLURecord, reserved163) == 163);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_PLU_RECORD_H_

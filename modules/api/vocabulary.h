// The names everyone uses for the parts of the module contract: field ids of
// the PLURecord, codec kinds and delimiter modes of a ProtocolEntry, and the
// initialize and finalize method ids of a destination type. The codec, the
// engine and the country modules all name things from here. The byte layout
// of the shared structures is checked at compile time at the end.
#ifndef TARVEX_MODULES_API_VOCABULARY_H_
#define TARVEX_MODULES_API_VOCABULARY_H_

#include <cstddef>
#include <cstdint>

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

// How a field's bytes encode its value (ProtocolEntry::kind).
enum CodecKind : std::int8_t {
  kKindEnd = 0,          // terminator of a layout
  kKindText = 1,         // decimal number or free text
  kKindWindowsText = 2,  // text in the PC's Windows code page
  kKindDosText = 3,      // text in the register's DOS character set
  kKindSpacePadded = 4,  // right-aligned, leading spaces
  kKindZeroPadded = 5,   // right-aligned digits, leading zeros, fixed width
  kKindQuantity = 6,     // number with a '+'/'-' marker that extends its range
  kKindBcd = 7,          // packed BCD, high nibble first
  kKindSigned = 8,       // signed little-endian binary integer
  kKindUnsigned = 9,     // unsigned little-endian binary integer
  kKindBits = 10,        // bit field; ProtocolEntry::decimals is the bit position
  kKindDouble = 11,      // IEEE 754 double, little-endian
  kKindOrdinal = 12,     // no bytes; field 1 reads the record's ordinal
};

inline constexpr int kLastCodecKind = kKindOrdinal;

// Where a text field ends and whether the record cursor moves past it
// (ProtocolEntry::delimiter).
enum DelimiterMode : std::int8_t {
  kDelimFixed = 0,       // fixed position, cursor stays
  kDelimFixedWidth = 1,  // fixed width at the cursor, or up to an item separator
  kDelimItem = 2,        // up to and including the next item separator
  kDelimLine = 3,        // up to and including the line end
  kDelimQuotedItem = 4,  // as kDelimItem; texts may be enclosed in string separators
};

// ProtocolEntry::decimals value meaning "the run's decimal count".
inline constexpr std::uint8_t kRunDecimals = 255;

// What a destination type does before its first record (ImportInitializeMethod).
enum InitializeMethodId : std::int32_t {
  kInitNothing = 0,
  kInitOrvikBHeader = 4,  // the OrvikB header with a record count of 0
};

// How a destination type is completed (ImportFinalizeMethod).
enum FinalizeMethodId : std::int32_t {
  kFinalNothing = 0,
  kFinalPad = 1,                      // padding records up to the size class
  kFinalCountTrailer = 2,             // a 16-bit record count after the records
  kFinalPadAndTrailer = 3,            // both
  kFinalOrvikBCount = 4,              // the record count patched into the OrvikB header
  kFinalDefinitionFile = 5,           // "head.out" beside the destination
  kFinalCommentedDefinitionFile = 6,  // "head.out" with a description on every line
};

// The byte layouts shared with modules.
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

#endif  // TARVEX_MODULES_API_VOCABULARY_H_

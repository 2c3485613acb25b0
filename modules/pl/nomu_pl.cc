// Country module PL: types 2, 9, 14 and 15 only, each with a layout of its
// own; type 2 becomes a destination with the size classes 1500 and 2000;
// code-page pair 1 for names. Caption "Tarvex ver.2.00 PL".
#define TARVEX_BUILDING_MODULE
#include <iterator>

#include "modules/api/module_support.h"
#include "modules/api/tarvex_module.h"

namespace {

using tarvex::module_support::End;
using tarvex::module_support::Field;
using tarvex::module_support::Plu;

constexpr uint8_t R = 255;  // the run's decimal count

// Columns: kind, field id, offset, width, decimals/bit, delimiter, min, max, default, bias.

// Type 2: 63 bytes; four-digit PLU numbers up to 2000, eleven-character stock.
constexpr ProtocolEntry kLayout2[] = {
    Plu(4, 0, 4, 0, 2000),
    Field(3, 2, 4, 14, 0, 0, 0, 0, 0, 0),     // name
    Field(1, 3, 18, 9, R, 0, 0, 0, 0, 0),     // price
    Field(1, 6, 27, 1, 0, 0, 0, 1, 0, 0),     // flag6
    Field(1, 7, 28, 1, 0, 0, 0, 1, 0, 0),     // flag7
    Field(1, 8, 29, 1, 0, 0, 0, 1, 0, 0),     // printStockInReport
    Field(1, 9, 30, 1, 0, 0, 0, 1, 0, 0),     // allowNegativeStock
    Field(1, 10, 31, 1, 0, 0, 0, 1, 0, 0),    // allowFractions
    Field(1, 11, 32, 1, 0, 0, 1, 8, 1, 0),    // salesUnit
    Field(1, 16, 33, 1, 0, 0, 0, 3, 0, 0),    // saleMode
    Field(1, 17, 34, 1, 0, 0, 1, 8, 1, 0),    // priceRegulation
    Field(1, 13, 35, 1, 0, 0, 0, 7, 0, 0),    // vatLevel
    Field(5, 21, 36, 2, 0, 0, 0, 50, 0, 0),   // extraNumber
    Field(5, 4, 38, 13, 0, 0, 0, 0, 0, 0),    // barcode
    Field(6, 5, 51, 11, 3, 0, 0, 0, 0, 0),    // stock
    Field(1, 24, 62, 1, 0, 0, 0, 0, 0, 0),    // code24
    End(63),
};

// Type 9: one CSV line per record.
constexpr ProtocolEntry kLayout9[] = {
    Plu(1, 0, 0, 2, 2000),
    Field(2, 2, 0, 0, 0, 2, 0, 0, 0, 0),      // name
    Field(1, 3, 0, 0, R, 2, 0, 0, 0, 0),      // price
    Field(1, 6, 0, 0, 0, 2, 0, 1, 0, 0),      // flag6
    Field(1, 7, 0, 0, 0, 2, 0, 1, 0, 0),      // flag7
    Field(1, 8, 0, 0, 0, 2, 0, 1, 0, 0),      // printStockInReport
    Field(1, 9, 0, 0, 0, 2, 0, 1, 0, 0),      // allowNegativeStock
    Field(1, 10, 0, 0, 0, 2, 0, 1, 0, 0),     // allowFractions
    Field(1, 11, 0, 0, 0, 2, 1, 8, 1, 0),     // salesUnit
    Field(1, 16, 0, 0, 0, 2, 0, 3, 0, 0),     // saleMode
    Field(1, 17, 0, 0, 0, 2, 1, 8, 1, 0),     // priceRegulation
    Field(1, 13, 0, 0, 0, 2, 0, 7, 0, 0),     // vatLevel
    Field(1, 21, 0, 0, 0, 2, 0, 50, 0, 0),    // extraNumber
    Field(5, 4, 0, 13, 0, 2, 0, 0, 0, 0),     // barcode
    Field(1, 5, 0, 0, 3, 3, 0, 0, 0, 0),      // stock
    End(0),
};

// Types 14 and 15: 34 bytes; the sale mode spans bit 7 of byte 24 and bit 0 of byte 25.
constexpr ProtocolEntry kLayout14And15[] = {
    Plu(8, 0, 2, 0, 10000),
    Field(7, 4, 2, 7, 0, 0, 0, 0, 0, 0),      // barcode
    Field(2, 2, 9, 14, 0, 0, 0, 0, 0, 0),     // name
    Field(10, 6, 23, 1, 0, 0, 0, 1, 0, 0),    // flag6
    Field(10, 7, 23, 1, 1, 0, 0, 1, 0, 0),    // flag7
    Field(10, 8, 23, 1, 2, 0, 0, 1, 0, 0),    // printStockInReport
    Field(10, 9, 23, 1, 3, 0, 0, 1, 0, 0),    // allowNegativeStock
    Field(10, 10, 23, 1, 4, 0, 0, 1, 0, 0),   // allowFractions
    Field(10, 11, 23, 3, 5, 0, 1, 8, 1, -1),  // salesUnit
    Field(10, 16, 24, 2, 7, 0, 0, 3, 0, 0),   // saleMode
    Field(10, 17, 25, 3, 1, 0, 1, 8, 1, -1),  // priceRegulation
    Field(10, 13, 25, 4, 4, 0, 0, 7, 0, 0),   // vatLevel
    Field(10, 21, 24, 7, 0, 0, 0, 50, 0, 0),  // extraNumber
    Field(8, 3, 26, 4, R, 0, 0, 0, 0, 0),     // price
    Field(8, 5, 30, 4, 3, 0, 0, 0, 0, 0),     // stock
    End(34),
};

constexpr uint32_t kType2RecordLength = 63;
constexpr uint32_t kType2SizeClasses[] = {1500, 2000};

}  // namespace

extern "C" {

CountryCode ImportCountryCode(int32_t) { return 0x504C; }

int32_t ImportSupportedConversion(int32_t type, int32_t) {
  return (type == 2 || type == 9 || type == 14 || type == 15) ? 1 : 0;
}

int32_t ImportGetPLUlen(int32_t type) { return (type == 14 || type == 15) ? 34 : 0; }

int32_t ImportTestPLUs(int32_t type, const uint8_t*, uint32_t size) {
  if (type != 2) return -1;
  for (uint32_t records : kType2SizeClasses) {
    if (size == kType2RecordLength * records) return static_cast<int32_t>(records);
  }
  return -1;
}

int32_t ImportGetProtocol(int32_t type, ProtocolEntry* entries, int32_t capacity) {
  using tarvex::module_support::CopyLayout;
  switch (type) {
    case 2: return CopyLayout(entries, kLayout2, std::size(kLayout2), capacity);
    case 9: return CopyLayout(entries, kLayout9, std::size(kLayout9), capacity);
    case 14:
    case 15: return CopyLayout(entries, kLayout14And15, std::size(kLayout14And15), capacity);
    default: return 0;
  }
}

int32_t ImportGetNextFinalPLUCount(int32_t type, uint32_t count) {
  if (type != 2) return -1;
  for (uint32_t records : kType2SizeClasses) {
    if (count <= records) return static_cast<int32_t>(records);
  }
  return -2;
}

int32_t ImportStringTable(uint8_t*) { return 1; }  // CP852 / CP1250

}  // extern "C"

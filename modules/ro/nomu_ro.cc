// Country module RO: ten source and twelve destination types; own layouts
// for types 0, 3, 11, 12, 14 and 15; the built-in layouts of types 5, 6, 8
// and 9 amended in place (VAT level 0-4, price regulation 1-9); narrower
// size classes; code-page pair 1 for names. Caption "Tarvex ver.2.00 RO".
#define TARVEX_BUILDING_MODULE
#include <array>
#include <iterator>

#include "modules/api/module_support.h"
#include "modules/api/tarvex_module.h"

namespace {

using tarvex::module_support::End;
using tarvex::module_support::Field;
using tarvex::module_support::Plu;

constexpr uint8_t R = 255;  // the run's decimal count

// Columns: kind, field id, offset, width, decimals/bit, delimiter, min, max, default, bias.

// Types 0 and 3 share this 64-byte record but for the PLU limit and the stock's decimals.
constexpr std::array<ProtocolEntry, 18> BackOfficeRecord(uint32_t maxPlu, uint8_t stockDecimals) {
  return {{
      Plu(4, 0, 5, 0, maxPlu),
      Field(3, 2, 5, 14, 0, 0, 0, 0, 0, 0),      // name
      Field(1, 3, 19, 10, R, 0, 0, 0, 0, 0),     // price
      Field(1, 6, 29, 1, 0, 0, 0, 1, 0, 0),      // flag6
      Field(1, 7, 30, 1, 0, 0, 0, 1, 0, 0),      // flag7
      Field(1, 8, 31, 1, 0, 0, 0, 1, 0, 0),      // printStockInReport
      Field(1, 9, 32, 1, 0, 0, 0, 1, 0, 0),      // allowNegativeStock
      Field(1, 10, 33, 1, 0, 0, 0, 1, 0, 0),     // allowFractions
      Field(1, 11, 34, 1, 0, 0, 1, 8, 1, 0),     // salesUnit
      Field(5, 12, 35, 1, 0, 0, 1, 8, 1, 0),     // department
      Field(1, 16, 36, 1, 0, 0, 0, 3, 0, 0),     // saleMode
      Field(1, 17, 37, 1, 0, 0, 1, 9, 9, 0),     // priceRegulation
      Field(1, 13, 38, 1, 0, 0, 0, 4, 0, 0),     // vatLevel
      Field(5, 18, 39, 2, 0, 0, 0, 15, 0, 0),    // extraNumber
      Field(5, 4, 41, 13, 0, 0, 0, 0, 0, 0),     // barcode
      Field(6, 5, 54, 9, stockDecimals, 0, 0, 0, 0, 0),  // stock
      Field(1, 24, 63, 1, 0, 0, 0, 0, 0, 0),     // code24
      End(64),
  }};
}

constexpr auto kLayout0 = BackOfficeRecord(1000, 0);
constexpr auto kLayout3 = BackOfficeRecord(10000, 3);

// Types 11 and 12: the 34-byte register record.
constexpr ProtocolEntry kLayout11And12[] = {
    Plu(8, 0, 2, 0, 10000),
    Field(7, 4, 2, 7, 0, 0, 0, 0, 0, 0),      // barcode
    Field(2, 2, 9, 14, 0, 0, 0, 0, 0, 0),     // name
    Field(10, 6, 23, 1, 0, 0, 0, 1, 0, 0),    // flag6
    Field(10, 7, 23, 1, 1, 0, 0, 1, 0, 0),    // flag7
    Field(10, 8, 23, 1, 2, 0, 0, 1, 0, 0),    // printStockInReport
    Field(10, 9, 23, 1, 3, 0, 0, 1, 0, 0),    // allowNegativeStock
    Field(10, 10, 23, 1, 4, 0, 0, 1, 0, 0),   // allowFractions
    Field(10, 11, 23, 3, 5, 0, 1, 8, 1, -1),  // salesUnit
    Field(10, 12, 24, 3, 0, 0, 1, 8, 1, -1),  // department
    Field(10, 16, 24, 2, 3, 0, 0, 3, 0, 0),   // saleMode
    Field(10, 17, 24, 4, 5, 0, 1, 9, 9, -1),  // priceRegulation
    Field(10, 13, 25, 3, 1, 0, 0, 4, 5, 0),   // vatLevel
    Field(10, 18, 25, 4, 4, 0, 0, 15, 0, 0),  // extraNumber
    Field(8, 3, 26, 4, R, 0, 0, 0, 0, 0),     // price
    Field(8, 5, 30, 4, 3, 0, 0, 0, 0, 0),     // stock
    End(34),
};

// Type 14: the built-in 36-byte record with price regulation 1-9 and VAT level 0-4.
constexpr ProtocolEntry kLayout14[] = {
    Plu(8, 0, 2, 0, 10000),
    Field(7, 4, 2, 7, 0, 0, 0, 0, 0, 0),      // barcode
    Field(2, 2, 9, 14, 0, 0, 0, 0, 0, 0),     // name
    Field(10, 6, 23, 1, 0, 0, 0, 1, 0, 0),    // flag6
    Field(10, 7, 23, 1, 1, 0, 0, 1, 0, 0),    // flag7
    Field(10, 8, 23, 1, 2, 0, 0, 1, 0, 0),    // printStockInReport
    Field(10, 9, 23, 1, 3, 0, 0, 1, 0, 0),    // allowNegativeStock
    Field(10, 10, 23, 1, 4, 0, 0, 1, 0, 0),   // allowFractions
    Field(10, 11, 23, 3, 5, 0, 1, 8, 1, -1),  // salesUnit
    Field(10, 12, 24, 8, 0, 0, 1, 30, 1, -1), // department
    Field(10, 16, 26, 2, 0, 0, 0, 3, 0, 0),   // saleMode
    Field(10, 17, 26, 4, 2, 0, 1, 9, 9, -1),  // priceRegulation
    Field(10, 13, 25, 3, 0, 0, 0, 4, 5, 0),   // vatLevel
    Field(10, 18, 25, 4, 3, 0, 0, 15, 0, 0),  // extraNumber
    Field(8, 3, 28, 4, R, 0, 0, 0, 0, 0),     // price
    Field(8, 5, 32, 4, 3, 0, 0, 0, 0, 0),     // stock
    End(36),
};

// Type 15: 42 bytes with a 20-byte name and field 26.
constexpr ProtocolEntry kLayout15[] = {
    Plu(8, 0, 2, 0, 10000),
    Field(7, 4, 2, 7, 0, 0, 0, 0, 0, 0),      // barcode
    Field(2, 2, 9, 20, 0, 0, 0, 0, 0, 0),     // name
    Field(10, 6, 29, 1, 0, 0, 0, 1, 0, 0),    // flag6
    Field(10, 7, 29, 1, 1, 0, 0, 1, 0, 0),    // flag7
    Field(10, 8, 29, 1, 2, 0, 0, 1, 0, 0),    // printStockInReport
    Field(10, 9, 29, 1, 3, 0, 0, 1, 0, 0),    // allowNegativeStock
    Field(10, 10, 29, 1, 4, 0, 0, 1, 0, 0),   // allowFractions
    Field(10, 11, 29, 3, 5, 0, 1, 8, 1, -1),  // salesUnit
    Field(10, 12, 30, 8, 0, 0, 1, 30, 1, -1), // department
    Field(10, 16, 32, 2, 0, 0, 0, 3, 0, 0),   // saleMode
    Field(10, 17, 32, 4, 2, 0, 1, 9, 9, -1),  // priceRegulation
    Field(10, 13, 31, 3, 0, 0, 0, 4, 5, 0),   // vatLevel
    Field(10, 18, 31, 4, 3, 0, 0, 15, 0, 0),  // extraNumber
    Field(8, 3, 34, 4, R, 0, 0, 0, 0, 0),     // price
    Field(8, 5, 38, 4, 3, 0, 0, 0, 0, 0),     // stock
    Field(10, 26, 32, 1, 6, 0, 0, 1, 0, 0),   // code26
    End(42),
};

constexpr int32_t kPatchBuiltIn = -2;

// Amends the built-in layout the program copied into `entries`.
int32_t AmendBuiltInLayout(int32_t type, ProtocolEntry* entries, int32_t capacity) {
  if (entries[0].kind == 0) return kPatchBuiltIn;  // still cleared: ask for the built-in layout
  const int limit = static_cast<uint8_t>(capacity);
  for (int i = 0; i < limit; ++i) {
    ProtocolEntry& e = entries[i];
    if (e.kind == 0) return i + 1;
    if (e.fieldId == 1 && type == 8) {
      e.minimum = 0x34;  // maximum PLU number 2100
      e.maximum = 0x08;
    } else if (e.fieldId == 13) {
      e.maximum = 4;
    } else if (e.fieldId == 17) {
      e.maximum = 9;
      e.defaultValue = 9;
    }
  }
  return -1;
}

}  // namespace

extern "C" {

CountryCode ImportCountryCode(int32_t) { return 0x524F; }

int32_t ImportSupportedConversion(int32_t type, int32_t direction) {
  switch (static_cast<uint32_t>(type)) {
    case 0: case 3: case 5: case 6: case 8: case 9: case 11: case 12: case 14: case 15: case 18:
      return 1;
    case 19: return static_cast<uint8_t>(direction);
    default: return 0;
  }
}

int32_t ImportGetPLUlen(int32_t type) {
  switch (type) {
    case 0: return 64;
    case 11:
    case 12: return 34;
    case 15: return 42;
    default: return -1;
  }
}

int32_t ImportTestPLUs(int32_t type, const uint8_t*, uint32_t size) {
  const int32_t length = ImportGetPLUlen(type);
  switch (type) {
    case 0: return size == 64000 ? 1000 : 0;
    case 11:
    case 12:
    case 15: {
      const auto record = static_cast<uint32_t>(length);
      return size % record == 0 ? static_cast<int32_t>(size / record) : 0;
    }
    default: return -1;
  }
}

int32_t ImportGetProtocol(int32_t type, ProtocolEntry* entries, int32_t capacity) {
  using tarvex::module_support::CopyLayout;
  switch (type) {
    case 0: return CopyLayout(entries, kLayout0.data(), kLayout0.size(), capacity);
    case 3: return CopyLayout(entries, kLayout3.data(), kLayout3.size(), capacity);
    case 11:
    case 12: return CopyLayout(entries, kLayout11And12, std::size(kLayout11And12), capacity);
    case 14: return CopyLayout(entries, kLayout14, std::size(kLayout14), capacity);
    case 15: return CopyLayout(entries, kLayout15, std::size(kLayout15), capacity);
    case 5:
    case 6:
    case 8:
    case 9: return AmendBuiltInLayout(type, entries, capacity);
    default: return -1;
  }
}

int32_t ImportGetNextFinalPLUCount(int32_t type, uint32_t count) {
  switch (type) {
    case 0: return count <= 1000 ? 1000 : -2;
    case 3: return count <= 2400 ? 2400 : (count <= 10000 ? 10000 : -1);
    case 5: return count <= 2100 ? 2100 : -2;
    default: return -1;
  }
}

int32_t ImportStringTable(uint8_t*) { return 1; }  // CP852 / CP1250

}  // extern "C"

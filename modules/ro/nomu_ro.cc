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

using namespace tarvex;
using namespace tarvex::module_support;

// Columns: kind, field, offset, width, decimals/bit, delimiter, min, max, default, bias.

// Types 0 and 3 share this 64-byte record but for the PLU limit and the stock's decimals.
constexpr std::array<ProtocolEntry, 18> BackOfficeRecord(uint32_t maxPlu, uint8_t stockDecimals) {
  // The outer braces are the std::array, the inner ones the array inside it. The 18 in the return
  // type counts the End entry: one entry more does not compile, one fewer leaves a zeroed entry
  // after End. Each offset is the previous offset plus width, for example 5 + 14 = 19 for the
  // price.
  return {{
      Plu(kKindSpacePadded, 0, 5, D0, maxPlu),
      F(kKindDosText, kFieldName, 5, 14, 0, D0, 0, 0, 0, 0),
      F(kKindText, kFieldPrice, 19, 10, R, D0, 0, 0, 0, 0),
      F(kKindText, kFieldFlag6, 29, 1, 0, D0, 0, 1, 0, 0),
      F(kKindText, kFieldFlag7, 30, 1, 0, D0, 0, 1, 0, 0),
      F(kKindText, kFieldPrintStockInReport, 31, 1, 0, D0, 0, 1, 0, 0),
      F(kKindText, kFieldAllowNegativeStock, 32, 1, 0, D0, 0, 1, 0, 0),
      F(kKindText, kFieldAllowFractions, 33, 1, 0, D0, 0, 1, 0, 0),
      F(kKindText, kFieldSalesUnit, 34, 1, 0, D0, 1, 8, 1, 0),
      F(kKindZeroPadded, kFieldDepartment, 35, 1, 0, D0, 1, 8, 1, 0),
      F(kKindText, kFieldSaleMode, 36, 1, 0, D0, 0, 3, 0, 0),
      F(kKindText, kFieldPriceRegulation, 37, 1, 0, D0, 1, 9, 9, 0),
      F(kKindText, kFieldVatLevel, 38, 1, 0, D0, 0, 4, 0, 0),
      F(kKindZeroPadded, kFieldExtra18, 39, 2, 0, D0, 0, 15, 0, 0),
      F(kKindZeroPadded, kFieldBarcode, 41, 13, 0, D0, 0, 0, 0, 0),
      F(kKindQuantity, kFieldStock, 54, 9, stockDecimals, D0, 0, 0, 0, 0),
      F(kKindText, kFieldCode24, 63, 1, 0, D0, 0, 0, 0, 0),
      End(64),
  }};
}

// The limit of 1000 goes with the 64000 bytes (1000 * 64) that ImportTestPLUs expects of type 0;
// stock has no decimals.
constexpr auto kLayout0 = BackOfficeRecord(1000, 0);
// The limit of 10000 is also the upper size class of type 3 in ImportGetNextFinalPLUCount.
constexpr auto kLayout3 = BackOfficeRecord(10000, 3);

// Types 11 and 12: the 34-byte register record.
constexpr auto kLayout11And12 = Layout(
    Plu(kKindSigned, 0, 2, D0, 10000),
    F(kKindBcd, kFieldBarcode, 2, 7, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 9, 14, 0, D0, 0, 0, 0, 0),
    RegisterFlags(23),
    F(kKindBits, kFieldDepartment, 24, 3, 0, D0, 1, 8, 1, -1),
    F(kKindBits, kFieldSaleMode, 24, 2, 3, D0, 0, 3, 0, 0),
    F(kKindBits, kFieldPriceRegulation, 24, 4, 5, D0, 1, 9, 9, -1),
    F(kKindBits, kFieldVatLevel, 25, 3, 1, D0, 0, 4, 5, 0),
    F(kKindBits, kFieldExtra18, 25, 4, 4, D0, 0, 15, 0, 0),
    F(kKindSigned, kFieldPrice, 26, 4, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 30, 4, 3, D0, 0, 0, 0, 0),
    End(34));

// Type 14: the built-in 36-byte record with price regulation 1-9 and VAT level 0-4.
constexpr auto kLayout14 = Layout(
    Plu(kKindSigned, 0, 2, D0, 10000),
    F(kKindBcd, kFieldBarcode, 2, 7, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 9, 14, 0, D0, 0, 0, 0, 0),
    RegisterFlags(23),
    F(kKindBits, kFieldDepartment, 24, 8, 0, D0, 1, 30, 1, -1),
    F(kKindBits, kFieldSaleMode, 26, 2, 0, D0, 0, 3, 0, 0),
    F(kKindBits, kFieldPriceRegulation, 26, 4, 2, D0, 1, 9, 9, -1),
    F(kKindBits, kFieldVatLevel, 25, 3, 0, D0, 0, 4, 5, 0),
    F(kKindBits, kFieldExtra18, 25, 4, 3, D0, 0, 15, 0, 0),
    F(kKindSigned, kFieldPrice, 28, 4, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 32, 4, 3, D0, 0, 0, 0, 0),
    End(36));

// Type 15: 42 bytes with a 20-byte name and field 26.
constexpr auto kLayout15 = Layout(
    Plu(kKindSigned, 0, 2, D0, 10000),
    F(kKindBcd, kFieldBarcode, 2, 7, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 9, 20, 0, D0, 0, 0, 0, 0),
    RegisterFlags(29),
    F(kKindBits, kFieldDepartment, 30, 8, 0, D0, 1, 30, 1, -1),
    F(kKindBits, kFieldSaleMode, 32, 2, 0, D0, 0, 3, 0, 0),
    F(kKindBits, kFieldPriceRegulation, 32, 4, 2, D0, 1, 9, 9, -1),
    F(kKindBits, kFieldVatLevel, 31, 3, 0, D0, 0, 4, 5, 0),
    F(kKindBits, kFieldExtra18, 31, 4, 3, D0, 0, 15, 0, 0),
    F(kKindSigned, kFieldPrice, 34, 4, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 38, 4, 3, D0, 0, 0, 0, 0),
    F(kKindBits, kFieldCode26, 32, 1, 6, D0, 0, 1, 0, 0),
    End(42));

// Returned while the caller's entries do not yet hold a layout to amend. It is unrelated to the -2
// of ImportGetNextFinalPLUCount, which reports a count above the size class.
constexpr int32_t kPatchBuiltIn = -2;

// Amends the built-in layout the program copied into `entries`.
int32_t AmendBuiltInLayout(int32_t type, ProtocolEntry* entries, int32_t capacity) {
  // Needs room for at least one entry, since this is read before the capacity is looked at.
  if (entries[0].kind == kKindEnd) return kPatchBuiltIn;  // still cleared: ask for the built-in layout
  // The low byte of the capacity is the limit: 40 stays 40, but 256 becomes 0, so the loop does
  // not run and the result is -1.
  const int limit = static_cast<uint8_t>(capacity);
  for (int i = 0; i < limit; ++i) {
    ProtocolEntry& e = entries[i];
    // The count includes the End entry: End at index 15 gives 16. Entries behind it are not
    // touched.
    if (e.kind == kKindEnd) return i + 1;
    if (e.fieldId == kFieldPluNumber && type == 8) {
      // The limit is split over two fields, low byte in minimum and high byte in maximum: 0x08 *
      // 256 + 0x34 = 2048 + 52 = 2100. For this field they are therefore not a lower and an upper
      // bound.
      e.minimum = 0x34;  // maximum PLU number 2100
      e.maximum = 0x08;
    } else if (e.fieldId == kFieldVatLevel) {
      // The minimum and the default stay as the built-in layout has them.
      e.maximum = 4;
    } else if (e.fieldId == kFieldPriceRegulation) {
      e.maximum = 9;
      // The default moves along with the maximum, to the same 9 that this module's own layouts
      // use.
      e.defaultValue = 9;
    }
  }
  // No End entry within the limit. Amendments made on the way stay in the entries.
  return -1;
}

}  // namespace

extern "C" {

CountryCode ImportCountryCode(int32_t) { return 0x524F; }

int32_t ImportSupportedConversion(int32_t type, int32_t direction) {
  switch (static_cast<uint32_t>(type)) {
    case 0: case 3: case 5: case 6: case 8: case 9: case 11: case 12: case 14: case 15: case 18:
      return 1;
    // Here the direction decides: its low byte is the answer, so 0 refuses the type and 1 accepts
    // it. The types above ignore the direction.
    case 19: return static_cast<uint8_t>(direction);
    default: return 0;
  }
}

// These lengths repeat the End marks of the layouts, and ImportTestPLUs divides by them, so a
// changed layout needs its new length here too.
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
  // This is -1 for a type without a length, so it is converted to unsigned and used as a divisor
  // only inside the cases that have one.
  const int32_t length = ImportGetPLUlen(type);
  switch (type) {
    // Type 0 is accepted at its full size class alone; a shorter file of whole 64-byte records
    // gives 0.
    case 0: return size == 64000 ? 1000 : 0;
    case 11:
    case 12:
    case 15: {
      const auto record = static_cast<uint32_t>(length);
      // 3400 bytes of type 11 give 100 records, 3401 leave a remainder and give 0. An empty file
      // also gives 0. Types 11 and 12 share a length, so the size cannot tell them apart.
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
    case 12: return CopyLayout(entries, kLayout11And12.data(), kLayout11And12.size(), capacity);
    case 14: return CopyLayout(entries, kLayout14.data(), kLayout14.size(), capacity);
    case 15: return CopyLayout(entries, kLayout15.data(), kLayout15.size(), capacity);
    case 5:
    case 6:
    case 8:
    // Unlike the cases above, these types change what is already in the entries, so the built-in
    // layout must be there before the call.
    case 9: return AmendBuiltInLayout(type, entries, capacity);
    default: return -1;
  }
}

int32_t ImportGetNextFinalPLUCount(int32_t type, uint32_t count) {
  switch (type) {
    case 0: return count <= 1000 ? 1000 : -2;
    // 2400 records stay at 2400, 2401 go up to 10000, and 10001 give -1.
    case 3: return count <= 2400 ? 2400 : (count <= 10000 ? 10000 : -1);
    case 5: return count <= 2100 ? 2100 : -2;
    default: return -1;
  }
}

int32_t ImportStringTable(uint8_t*) { return 1; }  // CP852 / CP1250

}  // extern "C"

// Country module PL: types 2, 9, 14 and 15 only, each with a layout of its
// own; type 2 becomes a destination with the size classes 1500 and 2000;
// code-page pair 1 for names. Caption "Tarvex ver.2.00 PL".
#define TARVEX_BUILDING_MODULE
#include <iterator>

#include "modules/api/module_support.h"
#include "modules/api/tarvex_module.h"

namespace {

using namespace tarvex;
using namespace tarvex::module_support;

// Columns: kind, field, offset, width, decimals/bit, delimiter, min, max, default, bias.

// Type 2: 63 bytes; four-digit PLU numbers up to 2000, eleven-character stock.
constexpr ProtocolEntry kLayout2[] = {
    Plu(kKindSpacePadded, 0, 4, D0, 2000),
    F(kKindDosText, kFieldName, 4, 14, 0, D0, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 18, 9, R, D0, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 27, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 28, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 29, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 30, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 31, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 32, 1, 0, D0, 1, 8, 1, 0),
    F(kKindText, kFieldSaleMode, 33, 1, 0, D0, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 34, 1, 0, D0, 1, 8, 1, 0),
    F(kKindText, kFieldVatLevel, 35, 1, 0, D0, 0, 7, 0, 0),
    F(kKindZeroPadded, kFieldExtra21, 36, 2, 0, D0, 0, 50, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 38, 13, 0, D0, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 51, 11, 3, D0, 0, 0, 0, 0),
    F(kKindText, kFieldCode24, 62, 1, 0, D0, 0, 0, 0, 0),
    End(63),
};

// Type 9: one CSV line per record.
constexpr ProtocolEntry kLayout9[] = {
    Plu(kKindText, 0, 0, D2, 2000),
    F(kKindWindowsText, kFieldName, 0, 0, 0, D2, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 0, 0, R, D2, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 0, 0, 0, D2, 1, 8, 1, 0),
    F(kKindText, kFieldSaleMode, 0, 0, 0, D2, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 0, 0, 0, D2, 1, 8, 1, 0),
    F(kKindText, kFieldVatLevel, 0, 0, 0, D2, 0, 7, 0, 0),
    F(kKindText, kFieldExtra21, 0, 0, 0, D2, 0, 50, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 0, 13, 0, D2, 0, 0, 0, 0),
    F(kKindText, kFieldStock, 0, 0, 3, D3, 0, 0, 0, 0),
    End(0),
};

// Types 14 and 15: 34 bytes; the sale mode spans bit 7 of byte 24 and bit 0 of byte 25.
constexpr auto kLayout14And15 = Layout(
    Plu(kKindSigned, 0, 2, D0, 10000),
    F(kKindBcd, kFieldBarcode, 2, 7, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 9, 14, 0, D0, 0, 0, 0, 0),
    RegisterFlags(23),
    F(kKindBits, kFieldSaleMode, 24, 2, 7, D0, 0, 3, 0, 0),
    F(kKindBits, kFieldPriceRegulation, 25, 3, 1, D0, 1, 8, 1, -1),
    F(kKindBits, kFieldVatLevel, 25, 4, 4, D0, 0, 7, 0, 0),
    F(kKindBits, kFieldExtra21, 24, 7, 0, D0, 0, 50, 0, 0),
    F(kKindSigned, kFieldPrice, 26, 4, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 30, 4, 3, D0, 0, 0, 0, 0),
    End(34));

// Equals the End mark of kLayout2, whose last field is one byte at offset 62. A change to that
// layout must be carried over here, because ImportTestPLUs multiplies this length by the size
// classes.
constexpr uint32_t kType2RecordLength = 63;
// Keep these in ascending order: ImportGetNextFinalPLUCount returns the first class that holds the
// count, so with 2000 in front 10 records would give 2000 instead of 1500. The last class equals
// the PLU limit in kLayout2.
constexpr uint32_t kType2SizeClasses[] = {1500, 2000};

}  // namespace

extern "C" {

// The ASCII letters P (0x50) and L (0x4C), the first in the higher byte.
CountryCode ImportCountryCode(int32_t) { return 0x504C; }

// The second argument is ignored, so a type gets the same answer whatever is passed there.
int32_t ImportSupportedConversion(int32_t type, int32_t) {
  return (type == 2 || type == 9 || type == 14 || type == 15) ? 1 : 0;
}

// The 34 must stay equal to the End mark of kLayout14And15.
int32_t ImportGetPLUlen(int32_t type) { return (type == 14 || type == 15) ? 34 : 0; }

// Recognises type 2 by its size alone, without reading the data: 94500 bytes are 63 * 1500 and
// give 1500, 126000 give 2000. Any other size gives -1, even one of whole records such as 94563
// (1501 records).
int32_t ImportTestPLUs(int32_t type, const uint8_t*, uint32_t size) {
  if (type != 2) return -1;
  for (uint32_t records : kType2SizeClasses) {
    if (size == kType2RecordLength * records) return static_cast<int32_t>(records);
  }
  return -1;
}

// The count handed to CopyLayout includes the End entry. A type without a layout here gives 0 and
// leaves the entries untouched.
int32_t ImportGetProtocol(int32_t type, ProtocolEntry* entries, int32_t capacity) {
  using tarvex::module_support::CopyLayout;
  switch (type) {
    case 2: return CopyLayout(entries, kLayout2, std::size(kLayout2), capacity);
    case 9: return CopyLayout(entries, kLayout9, std::size(kLayout9), capacity);
    case 14:
    case 15: return CopyLayout(entries, kLayout14And15.data(), kLayout14And15.size(), capacity);
    default: return 0;
  }
}

// Rounds the record count up to a size class: 0 and 1500 give 1500, 1501 gives 2000. A count of
// 2001 fits no class and gives -2, which keeps it apart from the -1 of types without size classes.
int32_t ImportGetNextFinalPLUCount(int32_t type, uint32_t count) {
  if (type != 2) return -1;
  for (uint32_t records : kType2SizeClasses) {
    if (count <= records) return static_cast<int32_t>(records);
  }
  return -2;
}

// The buffer stays unwritten; the return value alone carries the answer.
int32_t ImportStringTable(uint8_t*) { return 1; }  // CP852 / CP1250

}  // extern "C"

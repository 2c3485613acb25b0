/*
 * Holds the field tables of the built-in conversion types and hands out, for a type number, the
 * table together with the read and write functions generated from it. Each table opens with the
 * PLU number and closes with the record's length, or with 0 where the records are delimited lines.
 * BuiltinOf is the one switch from number to table; the three public functions each call it and
 * pick one part of the result. The tables are compile-time constants, so there is nothing to set
 * up and no order of calls to keep.
 */
#include "engine/builtin_layouts.h"

#include <cstdint>

#include "modules/api/module_support.h"

namespace tarvex {
namespace {

using namespace module_support;

// Columns: kind, field, offset, width, decimals/bit, delimiter, min, max, default, bias.
// The tables are laid out a field a line, as the columns read.
// clang-format off

// Pseudo-type -1: alternative register record, 34 bytes.
constexpr auto kLayoutAlternative = Layout(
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

// Type 0 "Ledvik K3": 63 bytes.
constexpr ProtocolEntry kLayout0[] = {
    Plu(kKindSpacePadded, 0, 5, D0, 1000),
    F(kKindDosText, kFieldName, 5, 14, 0, D0, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 19, 9, R, D0, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 28, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 29, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 30, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 31, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 32, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 33, 1, 0, D0, 1, 8, 1, 0),
    F(kKindZeroPadded, kFieldDepartment, 34, 1, 0, D0, 1, 8, 1, 0),
    F(kKindText, kFieldSaleMode, 35, 1, 0, D0, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 36, 1, 0, D0, 1, 8, 8, 0),
    F(kKindText, kFieldVatLevel, 37, 1, 0, D0, 0, 6, 0, 0),
    F(kKindZeroPadded, kFieldExtra18, 38, 2, 0, D0, 0, 15, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 40, 13, 0, D0, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 53, 9, 3, D0, 0, 0, 0, 0),
    F(kKindText, kFieldCode24, 62, 1, 0, D0, 0, 0, 0, 0),
    End(63),
};

// Type 1 "Ledvik K5": 47 bytes; no stock, the sale mode as two one-digit flags.
constexpr ProtocolEntry kLayout1[] = {
    Plu(kKindSpacePadded, 0, 4, D0, 3100),
    F(kKindText, kFieldPrice, 4, 9, R, D0, 0, 0, 0, 0),
    F(kKindDosText, kFieldName, 13, 14, 0, D0, 0, 0, 0, 0),
    F(kKindZeroPadded, kFieldDepartment, 27, 1, 0, D0, 1, 8, 1, 0),
    F(kKindText, kFieldFlag7, 28, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldSaleModeBit0, 29, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldSaleModeBit1, 30, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldFlag6, 31, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldPriceRegulation, 32, 1, 0, D0, 1, 8, 8, 0),
    F(kKindText, kFieldCode25, 33, 1, 0, D0, 1, 8, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 34, 13, 0, D0, 0, 0, 0, 0),
    End(47),
};

// Type 2 "Ledvik Plexa (rev 1)": 63 bytes; department default 0.
constexpr ProtocolEntry kLayout2[] = {
    Plu(kKindSpacePadded, 0, 5, D0, 10000),
    F(kKindDosText, kFieldName, 5, 14, 0, D0, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 19, 9, R, D0, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 28, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 29, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 30, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 31, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 32, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 33, 1, 0, D0, 1, 8, 1, 0),
    F(kKindZeroPadded, kFieldDepartment, 34, 1, 0, D0, 1, 8, 0, 0),
    F(kKindText, kFieldSaleMode, 35, 1, 0, D0, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 36, 1, 0, D0, 1, 8, 8, 0),
    F(kKindText, kFieldVatLevel, 37, 1, 0, D0, 0, 6, 0, 0),
    F(kKindZeroPadded, kFieldExtra18, 38, 2, 0, D0, 0, 15, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 40, 13, 0, D0, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 53, 9, 3, D0, 0, 0, 0, 0),
    F(kKindText, kFieldCode24, 62, 1, 0, D0, 0, 0, 0, 0),
    End(63),
};

// Type 3 "Ledvik Plexa (rev 2)": 64 bytes; 14-digit bar code.
constexpr ProtocolEntry kLayout3[] = {
    Plu(kKindSpacePadded, 0, 5, D0, 10000),
    F(kKindDosText, kFieldName, 5, 14, 0, D0, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 19, 9, R, D0, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 28, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 29, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 30, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 31, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 32, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 33, 1, 0, D0, 1, 8, 1, 0),
    F(kKindZeroPadded, kFieldDepartment, 34, 1, 0, D0, 1, 8, 1, 0),
    F(kKindText, kFieldSaleMode, 35, 1, 0, D0, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 36, 1, 0, D0, 1, 8, 8, 0),
    F(kKindText, kFieldVatLevel, 37, 1, 0, D0, 0, 6, 0, 0),
    F(kKindZeroPadded, kFieldExtra18, 38, 2, 0, D0, 0, 15, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 40, 14, 0, D0, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 54, 9, 3, D0, 0, 0, 0, 0),
    F(kKindText, kFieldCode24, 63, 1, 0, D0, 0, 0, 0, 0),
    End(64),
};

// Type 4 "Ledvik Plexa (rev 3)": 71 bytes; 20-byte name.
constexpr ProtocolEntry kLayout4[] = {
    Plu(kKindSpacePadded, 0, 5, D0, 10000),
    F(kKindDosText, kFieldName, 5, 20, 0, D0, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 25, 9, R, D0, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 34, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 35, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 36, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 37, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 38, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 39, 1, 0, D0, 1, 8, 1, 0),
    F(kKindZeroPadded, kFieldDepartment, 40, 1, 0, D0, 1, 8, 1, 0),
    F(kKindText, kFieldSaleMode, 41, 1, 0, D0, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 42, 1, 0, D0, 1, 8, 8, 0),
    F(kKindText, kFieldVatLevel, 43, 1, 0, D0, 0, 6, 0, 0),
    F(kKindZeroPadded, kFieldExtra20, 44, 3, 0, D0, 0, 0, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 47, 14, 0, D0, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 61, 9, 3, D0, 0, 0, 0, 0),
    F(kKindText, kFieldCode24, 70, 1, 0, D0, 0, 0, 0, 0),
    End(71),
};

// Type 5 "Ledvik Plexa (rev 4+)": 74 bytes, followed in the file by a count trailer.
constexpr ProtocolEntry kLayout5[] = {
    Plu(kKindSpacePadded, 0, 5, D0, 10000),
    F(kKindDosText, kFieldName, 5, 20, 0, D0, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 25, 9, R, D0, 0, 0, 0, 0),
    F(kKindText, kFieldVatLevel, 34, 1, 0, D0, 0, 6, 0, 0),
    F(kKindZeroPadded, kFieldDepartment, 35, 2, 0, D0, 1, 30, 1, 0),
    F(kKindText, kFieldFlag6, 37, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 38, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldSaleMode, 39, 1, 0, D0, 0, 3, 0, 0),
    F(kKindZeroPadded, kFieldExtra20, 40, 3, 0, D0, 0, 0, 0, 0),
    F(kKindText, kFieldSalesUnit, 43, 1, 0, D0, 1, 8, 1, 0),
    F(kKindText, kFieldPrintStockInReport, 44, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 45, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 46, 1, 0, D0, 0, 1, 0, 0),
    F(kKindText, kFieldPriceRegulation, 47, 1, 0, D0, 1, 8, 8, 0),
    F(kKindZeroPadded, kFieldBarcode, 48, 14, 0, D0, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 62, 11, 3, D0, 0, 0, 0, 0),
    F(kKindText, kFieldCode24, 73, 1, 0, D0, 0, 0, 0, 0),
    End(74),
};

// Type 6 "TxtPlexa (Orvik-K3 & Orvik-K5 Plexa)": one line per record.
constexpr ProtocolEntry kLayout6[] = {
    Plu(kKindText, 0, 0, D2, 10000),
    F(kKindDosText, kFieldName, 0, 0, 0, D2, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 0, 0, R, D2, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 0, 1, 0, D1, 1, 8, 1, 0),
    F(kKindZeroPadded, kFieldDepartment, 0, 1, 0, D1, 1, 8, 1, 0),
    F(kKindText, kFieldSaleMode, 0, 1, 0, D1, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 0, 1, 0, D1, 1, 8, 8, 0),
    F(kKindText, kFieldVatLevel, 0, 1, 0, D1, 0, 6, 0, 0),
    F(kKindZeroPadded, kFieldExtra18, 0, 2, 0, D2, 0, 15, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 0, 14, 0, D2, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 0, 0, 3, D3, 0, 0, 0, 0),
    End(0),
};

// Type 7 "TxtPlexa (Orvik-K7a)".
constexpr ProtocolEntry kLayout7[] = {
    Plu(kKindText, 0, 0, D2, 18000),
    F(kKindDosText, kFieldName, 0, 0, 0, D2, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 0, 0, R, D2, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 0, 1, 0, D1, 1, 8, 1, 0),
    F(kKindZeroPadded, kFieldDepartment, 0, 1, 0, D1, 1, 8, 1, 0),
    F(kKindText, kFieldSaleMode, 0, 1, 0, D1, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 0, 1, 0, D1, 1, 8, 8, 0),
    F(kKindText, kFieldVatLevel, 0, 1, 0, D1, 0, 6, 0, 0),
    F(kKindZeroPadded, kFieldExtra19, 0, 3, 0, D2, 0, 0, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 0, 14, 0, D2, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 0, 0, 3, D3, 0, 0, 0, 0),
    End(0),
};

// Type 8 "TxtPlexa (Orvik-K2 Pokko)": two-character department.
constexpr ProtocolEntry kLayout8[] = {
    Plu(kKindText, 0, 0, D2, 10000),
    F(kKindDosText, kFieldName, 0, 0, 0, D2, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 0, 0, R, D2, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 0, 1, 0, D1, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 0, 1, 0, D1, 1, 8, 1, 0),
    F(kKindZeroPadded, kFieldDepartment, 0, 2, 0, D1, 1, 30, 1, 0),
    F(kKindText, kFieldSaleMode, 0, 1, 0, D1, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 0, 1, 0, D1, 1, 8, 8, 0),
    F(kKindText, kFieldVatLevel, 0, 1, 0, D1, 0, 6, 0, 0),
    F(kKindZeroPadded, kFieldExtra18, 0, 2, 0, D2, 0, 15, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 0, 14, 0, D2, 0, 0, 0, 0),
    F(kKindQuantity, kFieldStock, 0, 0, 3, D3, 0, 0, 0, 0),
    End(0),
};

// Type 9 "CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)".
constexpr ProtocolEntry kLayout9[] = {
    Plu(kKindText, 0, 0, D2, 18000),
    F(kKindWindowsText, kFieldName, 0, 0, 0, D2, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 0, 0, R, D2, 0, 0, 0, 0),
    F(kKindText, kFieldFlag6, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldFlag7, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldSalesUnit, 0, 0, 0, D2, 1, 8, 1, 0),
    F(kKindText, kFieldDepartment, 0, 0, 0, D2, 1, 8, 1, 0),
    F(kKindText, kFieldSaleMode, 0, 0, 0, D2, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 0, 0, 0, D2, 1, 8, 8, 0),
    F(kKindText, kFieldVatLevel, 0, 0, 0, D2, 0, 6, 0, 0),
    F(kKindText, kFieldExtra21, 0, 0, 0, D2, 0, 0, 0, 0),
    F(kKindZeroPadded, kFieldBarcode, 0, 14, 0, D2, 0, 0, 0, 0),
    F(kKindText, kFieldStock, 0, 0, 3, D3, 0, 0, 0, 0),
    End(0),
};

// Types 11 "OrvikP (Orvik-K3)" and 12 "OrvikP (Orvik-K5)": 46 bytes.
constexpr auto kLayout11And12 = Layout(
    Plu(kKindSigned, 0, 2, D0, 10000),
    F(kKindBcd, kFieldBarcode, 2, 7, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 9, 14, 0, D0, 0, 0, 0, 0),
    RegisterFlags(23),
    F(kKindBits, kFieldDepartment, 24, 3, 0, D0, 1, 8, 1, -1),
    F(kKindBits, kFieldSaleMode, 24, 2, 3, D0, 0, 3, 0, 0),
    F(kKindBits, kFieldPriceRegulation, 24, 3, 5, D0, 1, 8, 8, -1),
    F(kKindBits, kFieldVatLevel, 25, 4, 0, D0, 0, 6, 7, 0),
    F(kKindBits, kFieldExtra18, 25, 4, 4, D0, 0, 15, 0, 0),
    F(kKindSigned, kFieldPrice, 26, 4, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 42, 4, 3, D0, 0, 0, 0, 0),
    F(kKindDouble, kFieldReal23, 30, 8, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldAmount22, 38, 4, 3, D0, 0, 0, 0, 0),
    End(46));

// Type 13 "OrvikP (Orvik-K7a)": 42 bytes; 20-byte name.
constexpr auto kLayout13 = Layout(
    Plu(kKindSigned, 0, 2, D0, 18000),
    F(kKindBcd, kFieldBarcode, 2, 7, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 9, 20, 0, D0, 0, 0, 0, 0),
    RegisterFlags(29),
    F(kKindBits, kFieldDepartment, 30, 3, 0, D0, 1, 8, 1, -1),
    F(kKindBits, kFieldSaleMode, 30, 2, 3, D0, 0, 3, 0, 0),
    F(kKindBits, kFieldPriceRegulation, 30, 3, 5, D0, 1, 8, 8, -1),
    F(kKindBits, kFieldVatLevel, 31, 4, 0, D0, 0, 6, 7, 0),
    F(kKindBits, kFieldExtra19, 32, 10, 6, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldPrice, 34, 4, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 38, 4, 3, D0, 0, 0, 0, 0),
    End(42));

// Types 14 "OrvikP (Orvik-K2a Pokko)" and 15 "OrvikP (Orvik-K2b Pokko)": 36 bytes;
// byte 27 is covered by no entry.
constexpr auto kLayout14And15 = Layout(
    Plu(kKindSigned, 0, 2, D0, 10000),
    F(kKindBcd, kFieldBarcode, 2, 7, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 9, 14, 0, D0, 0, 0, 0, 0),
    RegisterFlags(23),
    F(kKindBits, kFieldDepartment, 24, 8, 0, D0, 1, 30, 1, -1),
    F(kKindBits, kFieldSaleMode, 26, 2, 0, D0, 0, 3, 0, 0),
    F(kKindBits, kFieldPriceRegulation, 26, 3, 2, D0, 1, 8, 8, -1),
    F(kKindBits, kFieldVatLevel, 25, 4, 0, D0, 0, 6, 7, 0),
    F(kKindBits, kFieldExtra18, 25, 4, 4, D0, 0, 15, 0, 0),
    F(kKindSigned, kFieldPrice, 28, 4, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 32, 4, 3, D0, 0, 0, 0, 0),
    End(36));

// Type 16 "OrvikP (Orvik-K2c Pokko)": 38 bytes; 9-byte bar code, byte 29 uncovered.
constexpr auto kLayout16 = Layout(
    Plu(kKindSigned, 0, 2, D0, 5400),
    F(kKindBcd, kFieldBarcode, 2, 9, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 11, 14, 0, D0, 0, 0, 0, 0),
    RegisterFlags(25),
    F(kKindBits, kFieldDepartment, 26, 8, 0, D0, 1, 30, 1, -1),
    F(kKindBits, kFieldSaleMode, 28, 2, 0, D0, 0, 3, 0, 0),
    F(kKindBits, kFieldPriceRegulation, 28, 3, 2, D0, 1, 8, 8, -1),
    F(kKindBits, kFieldVatLevel, 27, 4, 0, D0, 0, 6, 7, 0),
    F(kKindBits, kFieldExtra18, 27, 4, 4, D0, 0, 15, 0, 0),
    F(kKindSigned, kFieldPrice, 30, 4, R, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 34, 4, 3, D0, 0, 0, 0, 0),
    End(38));

// Type 18 "TxtK7 (Orvik-K7b)": one line per record, in the order of "head.out".
constexpr ProtocolEntry kLayout18[] = {
    Plu(kKindText, 0, 0, D2, 65535),
    F(kKindZeroPadded, kFieldBarcode, 0, 18, 0, D2, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 0, 0, 0, D2, 0, 0, 0, 0),
    F(kKindText, kFieldPrice, 0, 0, 4, D2, 0, 0, 0, 0),
    F(kKindText, kFieldStock, 0, 0, 4, D2, 9, 9, 0, 0),
    F(kKindText, kFieldDepartment, 0, 0, 0, D2, 1, 64, 0, 0),
    F(kKindText, kFieldVatLevel, 0, 0, 0, D2, 0, 6, 0, 0),
    F(kKindText, kFieldSalesUnit, 0, 0, 0, D2, 0, 15, 0, 0),
    F(kKindText, kFieldSaleMode, 0, 0, 0, D2, 0, 3, 0, 0),
    F(kKindText, kFieldPriceRegulation, 0, 0, 0, D2, 1, 9, 0, 0),
    F(kKindText, kFieldPrintStockInReport, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldAllowFractions, 0, 0, 0, D2, 0, 1, 0, 0),
    F(kKindText, kFieldAllowNegativeStock, 0, 0, 0, D3, 0, 1, 0, 0),
    End(0),
};

// Type 19 "OrvikB": 56-byte records after the 94-byte self-describing header.
constexpr ProtocolEntry kLayout19[] = {
    Plu(kKindSigned, 0, 4, D0, 999999),
    F(kKindSigned, kFieldBarcode, 4, 8, 0, D0, 0, 0, 0, 0),
    F(kKindWindowsText, kFieldName, 12, 20, 0, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldPrice, 32, 8, 4, D0, 0, 0, 0, 0),
    F(kKindSigned, kFieldStock, 40, 8, 4, D0, 9, 9, 0, 0),
    F(kKindSigned, kFieldDepartment, 48, 1, 0, D0, 1, 64, 0, 0),
    F(kKindSigned, kFieldVatLevel, 49, 1, 0, D0, 0, 6, 0, 0),
    F(kKindSigned, kFieldSalesUnit, 50, 1, 0, D0, 0, 15, 0, -1),
    F(kKindSigned, kFieldSaleMode, 51, 1, 0, D0, 0, 3, 0, 0),
    F(kKindSigned, kFieldPriceRegulation, 52, 1, 0, D0, 0, 9, 9, 0),
    F(kKindSigned, kFieldPrintStockInReport, 53, 1, 0, D0, 0, 1, 0, 0),
    F(kKindSigned, kFieldAllowFractions, 54, 1, 0, D0, 0, 1, 0, 0),
    F(kKindSigned, kFieldAllowNegativeStock, 55, 1, 0, D0, 0, 1, 0, 0),
    End(56),
};
// clang-format on

// A built-in layout with its compiled read and write.
struct Builtin {
  // A view of a table with static storage, so it stays valid for the whole run and nobody has to
  // free it. The closing End entry is counted in its size.
  std::span<const ProtocolEntry> layout;
  // Null here and in write, beside an empty layout, is how a type without a built-in layout looks;
  // the three are set together or not at all.
  ReadFieldsFunction read = nullptr;
  WriteFieldsFunction write = nullptr;
};
// Taking the table by reference as a template argument gives every table its own instance of
// ReadFieldsOf and WriteFieldsOf, with offsets and widths known at compile time. The argument has
// to be a constant object with static storage, which the tables are by standing at namespace
// scope. The auto lets it take both forms used above, plain arrays of different lengths and the
// result of Layout.
template <const auto& kLayout>
Builtin Of() {
  // The view and both functions come from the same kLayout, so the description and the code that
  // handles the bytes cannot drift apart: a width changed in a table changes all three at once.
  return {kLayout, &ReadFieldsOf<kLayout>, &WriteFieldsOf<kLayout>};
}

// A new table takes effect only once it has a case here. The result is a small struct of a view
// and two pointers, so asking again costs little more than the switch. Types with the same record
// share a case and with it the same table and functions.
Builtin BuiltinOf(int type) {
  switch (type) {
    // Bytes 24 and 25 are packed to the last bit: 3 for the department, 2 for the sale mode, 4 for
    // the price regulation, 3 for the VAT level and 4 for kFieldExtra18 make 16. The price
    // regulation starts at bit 5, so its fourth bit runs over into byte 25 and the VAT level
    // begins there at bit 1. It needs that fourth bit because 1 to 9 with the bias of -1 becomes 0
    // to 8.
    case kAlternativeRegisterType: return Of<kLayoutAlternative>();
    // The columns join without gaps: the name at 5 is 14 wide, so the price starts at 19, and the
    // last field at 62 ends at the 63 that End gives. Widening a field means moving every later
    // offset and that total too.
    case 0: return Of<kLayout0>();
    // The price comes before the name here, so offsets cannot be carried over from type 0. The
    // sale mode, 0 to 3, is split over bytes 29 and 30, low bit first: mode 2 is a 0 at 29 and a 1
    // at 30.
    case 1: return Of<kLayout1>();
    // The columns are those of type 0; only the number closing the PLU entry and the department's
    // default differ. The tables are separate all the same, so a change to one does not reach the
    // other.
    case 2: return Of<kLayout2>();
    // The bar code is one byte wider than in type 2, which moves the stock from 53 to 54,
    // kFieldCode24 from 62 to 63 and the end to 64. Nothing before the bar code moves.
    case 3: return Of<kLayout3>();
    // Six more bytes of name and a three-digit kFieldExtra20 in place of the two-digit
    // kFieldExtra18 make 64 + 6 + 1 = 71. The bar code, at 40 in type 3, therefore starts at 47.
    case 4: return Of<kLayout4>();
    // This is not type 4 with wider columns: between price and bar code the fields stand in
    // another order, the VAT level and the department first. The department gains one byte and the
    // stock two, so 71 + 3 = 74. End measures one record; the trailer has no entry, so code that
    // divides a file into records has to set it apart.
    case 5: return Of<kLayout5>();
    // A line type finds a field by its turn and its delimiter, so the offsets are 0 and swapping
    // two entries would change the format. Width 0 stands for a column of no set width, such as
    // the name, while the flags keep their one character.
    case 6: return Of<kLayout6>();
    // It follows type 6 up to the VAT level, apart from the number closing the PLU entry. Then
    // comes kFieldExtra19 with three characters where type 6 has kFieldExtra18 with two; these are
    // different fields, not two widths of one.
    case 7: return Of<kLayout7>();
    // Only the department differs from type 6. Its width of 2 and its maximum of 30 belong
    // together, as one digit ends at 9.
    case 8: return Of<kLayout8>();
    // The name is Windows text here but DOS text in types 6 to 8, so a letter outside ASCII can be
    // another byte. The small fields have no set width, and the stock is plain text instead of
    // kKindQuantity; the bar code alone keeps a width, 14 padded with zeros.
    case 9: return Of<kLayout9>();
    // Entries with offsets need not follow the order of the bytes: the stock at 42 is listed
    // before the fields at 30 and 38. Together these three cover bytes 30 to 45, up to the 46 of
    // End. The price regulation ends at 8, so with its bias it fits 3 bits and byte 24 is exactly
    // full: 3 + 2 + 3.
    case 11:
    case 12: return Of<kLayout11And12>();
    // kFieldExtra19 takes 10 bits from bit 6 of byte 32, two there and eight in byte 33, right up
    // to the price at 34. Ten bits hold 0 to 1023, enough for the three digits type 7 gives this
    // field. Bits 4 to 7 of byte 31 and 0 to 5 of byte 32 belong to no entry.
    case 13: return Of<kLayout13>();
    // Department 30 becomes 29 with its bias, too much for 3 bits, so the department has byte 24
    // to itself. The sale mode and price regulation sit in byte 26 instead, at bits 0 to 1 and 2
    // to 4.
    case 14:
    case 15: return Of<kLayout14And15>();
    // Nine BCD bytes hold 18 digits, against 14 in the seven bytes of types 14 and 15. Those two
    // bytes are the whole difference in position: the name moves from 9 to 11, the price from 28
    // to 30 and the end from 36 to 38, while the bits within the bytes stay the same.
    case 16: return Of<kLayout16>();
    // The bar code follows the PLU number directly and is 18 wide, while types 6 to 9 have it near
    // the end with 14. The stock has four decimals here and three there, so a fourth decimal has
    // no place in those types.
    case 18: return Of<kLayout18>();
    // Offsets count from the start of a record, not of the file: after the header, record n from 0
    // starts at 94 + 56 * n, the third one at 206. Price and stock are eight-byte integers with
    // four decimals, so 12.5 is held as 125000. The eight one-byte fields from 48 on fill the
    // record up to 56.
    case 19: return Of<kLayout19>();
    // A number without a case, such as 10 or 17, gives an empty view and two null pointers instead
    // of an error.
    default: return {};
  }
}

}  // namespace

// Empty for a type without a built-in layout; otherwise the first entry is the PLU number's and
// the last is End.
std::span<const ProtocolEntry> BuiltinLayout(int type) { return BuiltinOf(type).layout; }

// The result may be null and has to be tested before it is called. It fits only records of the
// type asked for, or of the type sharing its case, since the offsets are fixed in the function.
ReadFieldsFunction BuiltinReadFields(int type) { return BuiltinOf(type).read; }

// Types 11 and 12 get the same pointer, as do 14 and 15, so the pointer does not tell which type
// was asked for. It is null exactly when the read function is.
WriteFieldsFunction BuiltinWriteFields(int type) { return BuiltinOf(type).write; }

}  // namespace tarvex

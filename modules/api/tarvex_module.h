/* The binary contract between Tarvex and its country modules.
 *
 * A country module is a shared library named "nomu_" + two characters +
 * ".dll" that exports some of the twelve plain C functions declared below,
 * looked up by name. Program and module exchange only the fixed-layout
 * structures of this header; a module links against nothing of the program,
 * keeps no state and allocates nothing.
 *
 * All multi-byte integers are little-endian. The structures are packed: their
 * byte offsets are part of the contract, checked at compile time in
 * modules/api/vocabulary.h, which also names field ids, codec kinds,
 * delimiter modes and method ids. */
#ifndef TARVEX_MODULES_API_TARVEX_MODULE_H_
#define TARVEX_MODULES_API_TARVEX_MODULE_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* The canonical 256-byte record every conversion moves through. */
typedef struct PLURecord {
  uint32_t pluNumber;          /* 0   field 1 */
  uint8_t nameFromKind3;       /* 4   1 when the name came through a kind-3 entry */
  uint8_t name[55];            /* 5   field 2, at most 50 bytes, zero-terminated */
  uint8_t barcode[40];         /* 60  field 4, at most 25 digits, zero-terminated */
  int64_t price;               /* 100 field 3, minor units of the run */
  uint8_t reserved108[2];
  int64_t stock;               /* 110 field 5, thousandths */
  uint8_t reserved118[2];
  uint8_t flag6;               /* 120 field 6 */
  uint8_t flag7;               /* 121 field 7 */
  uint8_t printStockInReport;  /* 122 field 8 */
  uint8_t allowNegativeStock;  /* 123 field 9 */
  uint8_t allowFractions;      /* 124 field 10 */
  uint8_t salesUnit;           /* 125 field 11 */
  uint8_t vatLevel;            /* 126 field 13 */
  uint8_t department;          /* 127 field 12 */
  uint8_t saleMode;            /* 128 field 16; bit 0 is field 14, bit 1 field 15 */
  uint8_t priceRegulation;     /* 129 field 17 */
  uint32_t extraNumber;        /* 130 fields 18-21 */
  uint8_t reserved134[6];
  int64_t amount22;            /* 140 field 22 */
  uint8_t reserved148[2];
  double real23;               /* 150 field 23 */
  uint8_t reserved158[2];
  uint8_t code24;              /* 160 field 24 */
  uint8_t code25;              /* 161 field 25 */
  uint8_t code26;              /* 162 field 26 */
  uint8_t reserved163[93];
} PLURecord;

/* One field of a record layout; a layout ends with the first entry of kind 0,
 * whose width is the record length. */
typedef struct ProtocolEntry {
  int8_t kind;           /* codec kind 1-12, 0 = terminator */
  int8_t fieldId;        /* PLURecord field id 1-26 */
  uint8_t offset;        /* byte offset in the record (or from the cursor) */
  uint8_t width;         /* bytes, characters or bits; record length in the terminator */
  uint8_t decimals;      /* implied decimals, 255 = the run's; bit position for kind 10 */
  int8_t delimiter;      /* text delimiter mode 0-4 */
  uint8_t minimum;       /* field 1: bytes 6-8 hold the 24-bit maximum PLU number */
  uint8_t maximum;
  uint8_t defaultValue;
  int8_t bias;           /* stored value = canonical value + bias */
} ProtocolEntry;

#pragma pack(pop)

/* Size of the CharMap: a DOS-to-Windows half followed by a Windows-to-DOS half. */
#define TARVEX_CHARMAP_SIZE 512

/* Packed country code returned by ImportCountryCode. */
typedef uint64_t CountryCode;

/* The twelve exports. Every integer is 32-bit; -1 means "no opinion" where
 * the program has a built-in answer. */
typedef CountryCode (*ImportCountryCodeFn)(int32_t unused);
typedef int32_t (*ImportSupportedConversionFn)(int32_t type, int32_t direction);
typedef int32_t (*ImportGetPLUlenFn)(int32_t type);
typedef int32_t (*ImportTestPLUsFn)(int32_t type, const uint8_t* image, uint32_t size);
typedef int32_t (*ImportDecodePLUFn)(int32_t type, PLURecord* record, const uint8_t* bytes,
                                     int32_t index);
typedef int32_t (*ImportEncodePLUFn)(int32_t type, uint8_t* buffer, const PLURecord* record);
typedef int32_t (*ImportInitializeMethodFn)(int32_t type);
typedef int32_t (*ImportFinalizeMethodFn)(int32_t type);
typedef int32_t (*ImportGetProtocolFn)(int32_t type, ProtocolEntry* entries, int32_t capacity);
typedef int32_t (*ImportGetNextFinalPLUCountFn)(int32_t type, uint32_t count);
typedef int32_t (*ImportStringTableFn)(uint8_t* charMap);
typedef int32_t (*ImportLoadStringFn)(void* module, uint32_t id, char* buffer, int32_t capacity);

/* The exports as a module defines them (each module defines only those it
 * offers). Modules are built with hidden visibility by default. */
#ifdef TARVEX_BUILDING_MODULE
#define TARVEX_EXPORT __attribute__((visibility("default")))
TARVEX_EXPORT CountryCode ImportCountryCode(int32_t unused);
TARVEX_EXPORT int32_t ImportSupportedConversion(int32_t type, int32_t direction);
TARVEX_EXPORT int32_t ImportGetPLUlen(int32_t type);
TARVEX_EXPORT int32_t ImportTestPLUs(int32_t type, const uint8_t* image, uint32_t size);
TARVEX_EXPORT int32_t ImportDecodePLU(int32_t type, PLURecord* record, const uint8_t* bytes,
                                      int32_t index);
TARVEX_EXPORT int32_t ImportEncodePLU(int32_t type, uint8_t* buffer, const PLURecord* record);
TARVEX_EXPORT int32_t ImportInitializeMethod(int32_t type);
TARVEX_EXPORT int32_t ImportFinalizeMethod(int32_t type);
TARVEX_EXPORT int32_t ImportGetProtocol(int32_t type, ProtocolEntry* entries, int32_t capacity);
TARVEX_EXPORT int32_t ImportGetNextFinalPLUCount(int32_t type, uint32_t count);
TARVEX_EXPORT int32_t ImportStringTable(uint8_t* charMap);
TARVEX_EXPORT int32_t ImportLoadString(void* module, uint32_t id, char* buffer, int32_t capacity);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TARVEX_MODULES_API_TARVEX_MODULE_H_ */

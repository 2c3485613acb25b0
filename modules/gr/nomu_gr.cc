// Country module GR: back-office type 2 (also as a destination, with a
// 2200-record size class) and CSV, and a map for the ten Greek capitals
// without a Latin look-alike; the fourteen with one are written as that
// Latin letter, as the registers' national set holds them. Caption
// "Tarvex ver.2.00 GR".
#define TARVEX_BUILDING_MODULE
#include <iterator>

#include "modules/api/module_support.h"
#include "modules/api/tarvex_module.h"

namespace {

using tarvex::module_support::NationalPair;

// CP737 code and CP1253 code of Γ Δ Θ Λ Ξ Π Σ Φ Ψ Ω.
constexpr NationalPair kCapitals[] = {
    {0x82, 0xC3}, {0x83, 0xC4}, {0x87, 0xC8}, {0x8A, 0xCB}, {0x8D, 0xCE},
    {0x8F, 0xD0}, {0x91, 0xD3}, {0x94, 0xD6}, {0x96, 0xD8}, {0x97, 0xD9},
};

// The Latin letter and CP1253 code of Α Β Ε Ζ Η Ι Κ Μ Ν Ο Ρ Τ Υ Χ.
constexpr NationalPair kLookAlikes[] = {
    {'A', 0xC1}, {'B', 0xC2}, {'E', 0xC5}, {'Z', 0xC6}, {'H', 0xC7}, {'I', 0xC9}, {'K', 0xCA},
    {'M', 0xCC}, {'N', 0xCD}, {'O', 0xCF}, {'P', 0xD1}, {'T', 0xD4}, {'Y', 0xD5}, {'X', 0xD7},
};

constexpr uint32_t kRecordLength = 63;
constexpr uint32_t kSizeClasses[] = {2200, 2400, 10000};

}  // namespace

extern "C" {

CountryCode ImportCountryCode(int32_t) { return 0x4752; }

int32_t ImportSupportedConversion(int32_t type, int32_t) {
  return (type == 2 || type == 9) ? 1 : 0;
}

int32_t ImportTestPLUs(int32_t type, const uint8_t*, uint32_t size) {
  if (type != 2) return -1;
  for (uint32_t records : kSizeClasses) {
    if (size == kRecordLength * records) return static_cast<int32_t>(records);
  }
  return -1;
}

int32_t ImportGetNextFinalPLUCount(int32_t type, uint32_t count) {
  if (type != 2) return -1;
  for (uint32_t records : kSizeClasses) {
    if (count <= records) return static_cast<int32_t>(records);
  }
  return -1;
}

int32_t ImportStringTable(uint8_t* charMap) {
  tarvex::module_support::BuildNationalMap(charMap, kCapitals, std::size(kCapitals));
  tarvex::module_support::AddLookAlikes(charMap, kLookAlikes, std::size(kLookAlikes));
  return 0;
}

}  // extern "C"

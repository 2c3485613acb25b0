// Codec kinds and delimiter modes: bytes 0 and 5 of a ProtocolEntry.
#ifndef TARVEX_FIELDS_CODEC_KINDS_H_
#define TARVEX_FIELDS_CODEC_KINDS_H_

#include <cstdint>

namespace tarvex {

// How a field's bytes encode its value.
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

// Where a text field ends and whether the record cursor moves past it.
enum DelimiterMode : std::int8_t {
  kDelimFixed = 0,       // fixed position, cursor stays
  kDelimFixedWidth = 1,  // fixed width at the cursor, or up to an item separator
  kDelimItem = 2,        // up to and including the next item separator
  kDelimLine = 3,        // up to and including the line end
  kDelimQuotedItem = 4,  // as kDelimItem; texts may be enclosed in string separators
};

// ProtocolEntry::decimals value meaning "the run's decimal count".
inline constexpr std::uint8_t kRunDecimals = 255;

}  // namespace tarvex

#endif  // TARVEX_FIELDS_CODEC_KINDS_H_

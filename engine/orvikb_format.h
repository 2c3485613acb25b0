// The OrvikB (type 19) file: a 94-byte self-describing header followed by
// 56-byte records.
//
//   offset  width  content
//        0      4  format tag, 368
//        4      4  0
//        8      4  number of field descriptors N (13 when written here)
//       12    6xN  descriptors: u16 field id, u16 type code, u16 size
//    12+6N      4  number of records R (patched when the file is finalized)
//    16+6N    SxR  records, S = the sum of the descriptor sizes
//
// All numbers are little-endian. The writer copies a constant header; the
// readers (the export to CSV, and the type-19 source table that reads the
// records into PLURecords) take whatever descriptors a file has.
#ifndef TARVEX_ENGINE_ORVIKB_FORMAT_H_
#define TARVEX_ENGINE_ORVIKB_FORMAT_H_

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/plu_record.h"
#include "fields/little_endian.h"
#include "modules/api/vocabulary.h"

namespace tarvex {

inline constexpr std::uint32_t kOrvikBTag = 368;
// The header's words before the descriptors.
inline constexpr std::uint32_t kOrvikBTagOffset = 0;
inline constexpr std::uint32_t kOrvikBReservedOffset = 4;
inline constexpr std::uint32_t kOrvikBFieldCountOffset = 8;
inline constexpr std::uint32_t kOrvikBDescriptorsOffset = 12;
inline constexpr std::uint32_t kOrvikBDescriptorSize = 6;
inline constexpr std::uint32_t kOrvikBCountSize = 4;

struct OrvikBDescriptor {
  std::uint16_t id;
  std::uint16_t typeCode;
  std::uint16_t size;
};

// A descriptor as the file holds it: id, type code and size, 16 bits each.
constexpr OrvikBDescriptor LoadOrvikBDescriptor(const std::uint8_t* bytes) {
  return {LoadLe16(bytes), LoadLe16(bytes + 2), LoadLe16(bytes + 4)};
}
inline void StoreOrvikBDescriptor(std::uint8_t* bytes, const OrvikBDescriptor& d) {
  StoreLittleEndian(bytes, 2, d.id);
  StoreLittleEndian(bytes + 2, 2, d.typeCode);
  StoreLittleEndian(bytes + 4, 2, d.size);
}

// The descriptors of the files written here, in record order.
inline constexpr OrvikBDescriptor kOrvikBDescriptors[] = {
    {0, 5, 4}, {1, 8, 8},  {2, 6, 20}, {3, 0, 8},  {5, 1, 8},  {7, 3, 1},  {8, 3, 1},
    {9, 3, 1}, {10, 3, 1}, {13, 3, 1}, {14, 3, 1}, {15, 3, 1}, {16, 3, 1},
};

// The header and records of the files written here follow from their
// descriptors: the record count right after them, then the records.
inline constexpr std::uint32_t kOrvikBCountOffset =
    kOrvikBDescriptorsOffset + kOrvikBDescriptorSize * std::size(kOrvikBDescriptors);
inline constexpr std::uint32_t kOrvikBHeaderSize = kOrvikBCountOffset + kOrvikBCountSize;
inline constexpr std::uint32_t kOrvikBRecordSize = [] {
  std::uint32_t size = 0;
  for (const OrvikBDescriptor& d : kOrvikBDescriptors) size += d.size;
  return size;
}();
static_assert(kOrvikBCountOffset == 90 && kOrvikBHeaderSize == 94 && kOrvikBRecordSize == 56,
              "the type-19 layout and the files other programs read have this header");

// Field id outside the PLURecord given to descriptors that are exported
// without a canonical meaning.
inline constexpr int kOrvikBUnmappedField = 27;

// The field id a descriptor id stands for, or nothing when the descriptor is skipped.
constexpr std::optional<int> OrvikBFieldId(std::uint16_t descriptorId) {
  switch (descriptorId) {
    case 0: return kFieldPluNumber;
    case 1: return kFieldBarcode;
    case 2: return kFieldName;
    case 3:
    case 4: return kFieldPrice;
    case 5: return kFieldStock;
    case 7: return kFieldDepartment;
    case 8: return kFieldVatLevel;
    case 9: return kFieldSalesUnit;
    case 10: return kFieldSaleMode;
    case 13: return kFieldPriceRegulation;
    case 14: return kFieldPrintStockInReport;
    case 15: return kFieldAllowFractions;
    case 16: return kFieldAllowNegativeStock;
    case 29: return kFieldAmount22;
    case 30: return kFieldReal23;
    case 6:
    case 11:
    case 12: return kOrvikBUnmappedField;
    default:
      if (descriptorId >= 17 && descriptorId <= 26) return kOrvikBUnmappedField;
      return std::nullopt;
  }
}

struct OrvikBEncoding {
  CodecKind kind;
  std::uint8_t decimals;
};

// The codec kind and decimals of a descriptor type code, or nothing when skipped.
constexpr std::optional<OrvikBEncoding> OrvikBEncodingOf(std::uint16_t typeCode) {
  switch (typeCode) {
    case 0:
    case 1: return OrvikBEncoding{kKindSigned, 4};
    case 2: return OrvikBEncoding{kKindUnsigned, 2};
    case 3:
    case 4:
    case 5:
    case 8: return OrvikBEncoding{kKindUnsigned, 0};
    case 6:
    case 7: return OrvikBEncoding{kKindWindowsText, 0};
    default: return std::nullopt;
  }
}

// What the header of an image says, checked against the image: the one
// reading of OrvikB headers, for the probe, the export and the table that
// reads the records alike. All arithmetic is 64-bit (and the product
// checked), so no value of a malformed file wraps into an accepted length.
struct OrvikBHeader {
  enum class Verdict : std::uint8_t {
    kNotOrvikB,  // no OrvikB tag: some other file
    kRefused,    // the tag, with a header the file does not bear out
    kAccepted,   // records to read
  };
  Verdict verdict = Verdict::kNotOrvikB;
  std::string problem;  // kRefused: why, in English
  std::vector<OrvikBDescriptor> descriptors;
  std::uint64_t recordSize = 0;   // S, the sum of the descriptor sizes
  std::uint32_t recordCount = 0;  // R as the header gives it
  std::uint64_t firstRecord = 0;  // offset of the first record; 0: the header ends before it

  bool Accepted() const { return verdict == Verdict::kAccepted; }
};

// Reads and checks the header of `image`. Accepted only with records whose
// fields lie within reach of a layout entry (byte 255), as many as the
// rest of the image holds exactly.
OrvikBHeader ReadOrvikBHeader(std::span<const std::uint8_t> image);

// Who a layout built from a header is for: the CSV export (every field
// with an encoding, ids without a member included, bar codes of at least
// 18 digits) or the PLU record (only the fields a member takes).
enum class OrvikBUse : std::uint8_t { kExport, kRecord };

// A field of a header that the record gets nothing from, and why.
struct OrvikBFieldNotRead {
  enum Why : std::uint8_t {
    kNoMember,     // its id stands for no member of the record
    kNoEncoding,   // its type code has no encoding
    kTooWide,      // a number wider than the 8 bytes a number has
    kMemberTaken,  // an earlier field of the header gave the member already
  };
  std::size_t position;  // 1-based place among the descriptors
  OrvikBDescriptor descriptor;
  std::uint64_t offset;  // in the record
  Why why;
};

struct OrvikBLayout {
  std::vector<ProtocolEntry> entries;       // the terminator last (width 0)
  std::vector<OrvikBFieldNotRead> notRead;  // kRecord: the fields left out
};

// The layout of the records a header describes, fields at their offsets.
OrvikBLayout BuildOrvikBLayout(std::span<const OrvikBDescriptor> descriptors, OrvikBUse use);

// A field of an accepted image that the record gets nothing from, with the
// records whose bytes of it are not all zero.
struct OrvikBUnreadField {
  OrvikBFieldNotRead field;
  std::uint32_t values;
};
// The fields of `image` a type-19 source table leaves out; none when the
// image is no accepted OrvikB file.
std::vector<OrvikBUnreadField> OrvikBFieldsNotRead(std::span<const std::uint8_t> image);

// The 94-byte header written at the start of every OrvikB file; its record
// count (offset 90) is 0 until the file is finalized.
std::array<std::uint8_t, kOrvikBHeaderSize> OrvikBHeaderTemplate();

// The definition file "head.out" written beside type 17 and 18 destinations:
// one line "id:type;size" per descriptor, each ended by CR LF, in Windows
// code page 1250, followed by one zero byte that belongs to the file. The
// commented form adds a tab and a Slovak description to every line.
inline constexpr char kDefinitionFileName[] = "head.out";
std::string DefinitionFileContents(bool commented);
// The path of the definition file in the folder of `destinationPath`.
std::string DefinitionFileBeside(const std::string& destinationPath);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_ORVIKB_FORMAT_H_

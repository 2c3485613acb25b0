/*
 * Checks the header of an OrvikB image, turns its field descriptors into layout entries, and makes
 * the header and definition file that describe the built-in descriptors. An image passes through
 * ReadOrvikBHeader first, which accepts it only when the counted records fill it to the last byte.
 * BuildOrvikBLayout and OrvikBFieldsNotRead lean on that check: the first narrows offsets to
 * single bytes, the second steps through the records without testing each field's end. A refused
 * header carries a text saying what did not fit.
 */
#include "engine/orvikb_format.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/path_names.h"
#include "fields/little_endian.h"

namespace tarvex {
namespace {

// Descriptions of the descriptors' fields, in Windows code page 1250 (the
// register software shows them as they are).
constexpr const char* kSlovakComments[] = {
    "ID z\xE1znamu: (1 \xF7 999 999)",
    "\xE8iarov\xFD k\xF3"
    "d",
    "text",
    "cena 1",
    "stav z\xE1sob",
    "priradenie k DPT (1 \xF7 64)",
    "priradenie k hladine DPH (0 \xF7 6) (0 znamen\xE1 bez DPH)",
    "priradenie k predajnej jednotke (0 - nie, 1 \xF7 15)",
    "mo\x9Enos\x9D predaja: 0 - zak\xE1zan\xFD predaj, 1 - mo\x9Enos\x9D zadania ceny z "
    "kl\xE1vesnice, 2 - mo\x9Enos\x9D pou\x9Eitia naprogramovanej ceny, 3 - mo\x9Enos\x9D "
    "zadania ceny a pou\x9Eitia naprogramovanej ceny",
    "regul\xE1"
    "cia ceny (1 \xF7 10)",
    "tla\xE8 stavu z\xE1soby predajnej polo\x9Eky v PLU uz\xE1vierke:0 - nie,1 - \xE1no",
    "mo\x9Enos\x9D predaja zlomkov\xE9ho mno\x9Estva:0 - nie,1 - \xE1no",
    "mo\x9Enos\x9D predaja, ak je z\xE1soba z\xE1porn\xE1:0 - nie,1 - \xE1no",
};
// DefinitionFileContents reads both tables with one index. This compares their lengths alone, so a
// descriptor that is moved needs its description moved with it.
static_assert(std::size(kSlovakComments) == std::size(kOrvikBDescriptors));

// ProtocolEntry offsets and widths are single bytes.
constexpr std::uint64_t kMaxEntryByte = 255;
// The widest number the codec reads.
constexpr std::uint16_t kMaxNumberBytes = 8;

// The same two conditions under which BuildOrvikBLayout makes an entry for the export. The
// record's use adds further ones, so a field that passes there passes here too, and the reach
// check in ReadOrvikBHeader covers both uses.
bool ProducesEntry(const OrvikBDescriptor& d) {
  return OrvikBFieldId(d.id).has_value() && OrvikBEncodingOf(d.typeCode).has_value();
}

std::string Bytes(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

OrvikBHeader Refused(OrvikBHeader header, std::string problem) {
  header.verdict = OrvikBHeader::Verdict::kRefused;
  header.problem = std::move(problem);
  return header;
}

// Checks what follows the descriptors: the record count, and records
// filling the rest of the image exactly.
OrvikBHeader CheckRecords(OrvikBHeader header, std::span<const std::uint8_t> image,
                          std::uint64_t countOffset) {
  // The subtraction cannot wrap: the caller has already found that the descriptors, which end at
  // `countOffset`, lie within the image.
  if (image.size() - countOffset < kOrvikBCountSize) {
    return Refused(std::move(header),
                   "the file ends before the record count (" + Bytes(image.size()) + ")");
  }
  header.recordCount = LoadLe32(image.data() + countOffset);
  header.firstRecord = countOffset + kOrvikBCountSize;
  const std::uint64_t rest = image.size() - header.firstRecord;
  // A record of no bytes would make any record count fit.
  if (header.recordSize == 0) return Refused(std::move(header), "its fields have no bytes");
  std::uint64_t expected = 0;
  // With records of 40 bytes and a count of 3, exactly 120 bytes must follow; 119 or 121 are
  // refused. A product too large for 64 bits is refused as well, since its wrapped value might
  // happen to equal `rest`.
  if (__builtin_mul_overflow(header.recordSize, std::uint64_t{header.recordCount}, &expected) ||
      expected != rest) {
    return Refused(std::move(header), "the header counts " + std::to_string(header.recordCount) +
                                          " records of " + Bytes(header.recordSize) +
                                          ", the file holds " + Bytes(rest) + " after the header");
  }
  // Reached with a count of 0 only when nothing follows the header; a count of 0 with bytes after
  // it has failed the comparison above.
  if (header.recordCount == 0) return Refused(std::move(header), "the header counts no records");
  header.verdict = OrvikBHeader::Verdict::kAccepted;
  return header;
}

}  // namespace

OrvikBHeader ReadOrvikBHeader(std::span<const std::uint8_t> image) {
  OrvikBHeader header;
  // An image that is too short or has another tag is not refused: it goes back with its verdict
  // untouched and no problem text, as some other kind of file. The size is tested first, so that
  // the tag is not loaded from beyond the end.
  if (image.size() < kOrvikBFieldCountOffset ||
      LoadLe32(image.data() + kOrvikBTagOffset) != kOrvikBTag) {
    return header;
  }
  if (LoadLe32(image.data() + kOrvikBReservedOffset) != 0) {
    return Refused(std::move(header), "the word after the OrvikB tag is not 0");
  }
  if (image.size() < kOrvikBDescriptorsOffset) {
    return Refused(std::move(header),
                   "the file ends within the header (" + Bytes(image.size()) + ")");
  }
  const std::uint32_t fieldCount = LoadLe32(image.data() + kOrvikBFieldCountOffset);
  if (fieldCount == 0) return Refused(std::move(header), "the header lists no fields");
  // Multiplied in 64 bits, as a large 32-bit count would wrap and pass the next check. That check
  // also comes before the resize, so a false count cannot ask for more descriptors than the image
  // has bytes for.
  const std::uint64_t descriptorBytes = std::uint64_t{kOrvikBDescriptorSize} * fieldCount;
  if (image.size() - kOrvikBDescriptorsOffset < descriptorBytes) {
    return Refused(std::move(header), "the header lists " + std::to_string(fieldCount) +
                                          " fields, the file ends within them (" +
                                          Bytes(image.size()) + ")");
  }
  const std::uint8_t* raw = image.data() + kOrvikBDescriptorsOffset;
  header.descriptors.resize(fieldCount);
  std::uint64_t offset = 0;
  std::size_t beyondReach = 0;  // 1-based: the first exported field a layout cannot reach
  for (std::uint32_t i = 0; i < fieldCount; ++i) {
    const OrvikBDescriptor d = LoadOrvikBDescriptor(raw + std::uint64_t{kOrvikBDescriptorSize} * i);
    header.descriptors[i] = d;
    // Start and size are tested apart because an entry stores each in its own byte: a field of 20
    // bytes at offset 250 passes, one at offset 256 does not. Fields that give no entry may lie
    // anywhere.
    if (beyondReach == 0 && ProducesEntry(d) &&
        (offset > kMaxEntryByte || d.size > kMaxEntryByte)) {
      beyondReach = i + 1;
    }
    offset += d.size;
  }
  header.recordSize = offset;
  // The records are checked before the reach is judged, so a file whose size does not fit its
  // header is refused for that reason first.
  header = CheckRecords(std::move(header), image, kOrvikBDescriptorsOffset + descriptorBytes);
  if (header.Accepted() && beyondReach > 0) {
    return Refused(std::move(header),
                   "field " + std::to_string(beyondReach) + " lies beyond byte 255 of its record");
  }
  return header;
}

// Expects descriptors of an accepted header, or others whose offsets and sizes fit a byte. For the
// export, fields without an entry are left out silently and two fields may share an id; for the
// record, each field left out is listed with its reason.
OrvikBLayout BuildOrvikBLayout(std::span<const OrvikBDescriptor> descriptors, OrvikBUse use) {
  OrvikBLayout layout;
  std::vector<bool> taken(kLastFieldId + 1, false);
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    const OrvikBDescriptor& d = descriptors[i];
    const auto field = OrvikBFieldId(d.id);
    const auto encoding = OrvikBEncodingOf(d.typeCode);
    std::optional<OrvikBFieldNotRead::Why> notRead;
    // The first test that applies gives the reason, so a field with neither member nor encoding is
    // listed as having no member. The bound on the field id also keeps the index into `taken`
    // within range further down.
    if (!field || (use == OrvikBUse::kRecord && *field > kLastFieldId)) {
      notRead = OrvikBFieldNotRead::kNoMember;
    } else if (!encoding) {
      notRead = OrvikBFieldNotRead::kNoEncoding;
    } else if (use == OrvikBUse::kRecord && encoding->kind != kKindWindowsText &&
               d.size > kMaxNumberBytes) {
      notRead = OrvikBFieldNotRead::kTooWide;
    } else if (use == OrvikBUse::kRecord && taken[static_cast<std::size_t>(*field)]) {
      notRead = OrvikBFieldNotRead::kMemberTaken;
    }
    if (notRead) {
      if (use == OrvikBUse::kRecord) layout.notRead.push_back({i + 1, d, offset, *notRead});
    } else {
      // The first readable field of a member wins, and later ones are listed as kMemberTaken. A
      // field left out as too wide does not claim its member, so a later one can still fill it.
      if (use == OrvikBUse::kRecord) taken[static_cast<std::size_t>(*field)] = true;
      ProtocolEntry entry{};
      entry.kind = encoding->kind;
      entry.fieldId = static_cast<std::int8_t>(*field);
      entry.offset = static_cast<std::uint8_t>(offset);
      entry.width = static_cast<std::uint8_t>(d.size);
      entry.decimals = encoding->decimals;
      // An amount written as text has its decimals in its text: read as the
      // record holds it (the run's for a price, thousandths for a stock).
      if (use == OrvikBUse::kRecord && encoding->kind == kKindWindowsText) {
        if (*field == kFieldPrice) entry.decimals = kRunDecimals;
        if (*field == kFieldStock) entry.decimals = 3;
      }
      // The export keeps bar codes of at least 18 digits; the record its digits.
      entry.defaultValue = use == OrvikBUse::kExport && d.id == 1 ? 18 : 0;
      layout.entries.push_back(entry);
    }
    // Fields left out still occupy their bytes: with sizes 4, 18 and 2 the third field starts at
    // 22, whether or not the second gave an entry.
    offset += d.size;
  }
  layout.entries.push_back(ProtocolEntry{});  // terminator
  return layout;
}

std::vector<OrvikBUnreadField> OrvikBFieldsNotRead(std::span<const std::uint8_t> image) {
  std::vector<OrvikBUnreadField> unread;
  const OrvikBHeader header = ReadOrvikBHeader(image);
  if (!header.Accepted()) return unread;
  for (const OrvikBFieldNotRead& field :
       BuildOrvikBLayout(header.descriptors, OrvikBUse::kRecord).notRead) {
    std::uint32_t values = 0;
    // Visits the field once per record. With the first record at 100, records of 40 bytes, three
    // of them and a field offset of 10, it stops at 110, 150 and 190, and 230 is past the image's
    // 220 bytes. The accepted header ensures a step above 0 and a whole record at each stop.
    for (std::uint64_t start = header.firstRecord + field.offset; start < image.size();
         start += header.recordSize) {
      const auto bytes = image.subspan(start, field.descriptor.size);
      // Adds 1 for a record with at least one byte other than 0 in the field, however many there
      // are; a field of no bytes adds nothing.
      values += std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
    }
    unread.push_back({field, values});
  }
  return unread;
}

std::array<std::uint8_t, kOrvikBHeaderSize> OrvikBHeaderTemplate() {
  std::array<std::uint8_t, kOrvikBHeaderSize> header{};
  StoreLittleEndian(&header[kOrvikBTagOffset], 4, kOrvikBTag);
  StoreLittleEndian(&header[kOrvikBReservedOffset], 4, 0);
  StoreLittleEndian(&header[kOrvikBFieldCountOffset], 4,
                    static_cast<std::uint32_t>(std::size(kOrvikBDescriptors)));
  std::uint8_t* out = &header[kOrvikBDescriptorsOffset];
  for (const OrvikBDescriptor& d : kOrvikBDescriptors) {
    StoreOrvikBDescriptor(out, d);
    out += kOrvikBDescriptorSize;
  }
  // A placeholder: ReadOrvikBHeader refuses a count of 0, so the number of records has to be
  // stored here before the file can be read back.
  StoreLittleEndian(&header[kOrvikBCountOffset], kOrvikBCountSize, 0);
  return header;
}

std::string DefinitionFileBeside(const std::string& destinationPath) {
  // No separator is added between the two, so the folder has to end with its own.
  return std::string(FolderOf(destinationPath)) + kDefinitionFileName;
}

// One line per descriptor, as id:type;size, so id 7, type 2 and size 4 give 7:2;4. The
// descriptions are code page bytes and must not be converted on the way to the file.
std::string DefinitionFileContents(bool commented) {
  std::string text;
  for (std::size_t i = 0; i < std::size(kOrvikBDescriptors); ++i) {
    const OrvikBDescriptor& d = kOrvikBDescriptors[i];
    text += std::to_string(d.id) + ':' + std::to_string(d.typeCode) + ';' + std::to_string(d.size);
    if (commented) text += std::string("\t//") + kSlovakComments[i];
    text += "\r\n";
  }
  // The closing zero byte is part of the string and counted in its size; passing the text on as a
  // C string would lose it.
  text.push_back('\0');
  return text;
}

}  // namespace tarvex

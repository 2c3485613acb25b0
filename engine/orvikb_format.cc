/*
 * Builds the fixed parts of a conversion's output from one table, kOrvikBDescriptors: the header
 * bytes of a type-19 file and the text of the head.out definition file. Both functions walk the
 * table in the same order, so an id, type code or size changed there reaches both outputs.
 */
#include "engine/orvikb_format.h"

#include <iterator>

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
// DefinitionFileContents pairs descriptions with descriptors by index, so a descriptor added
// without one must fail here instead of reading past the array.
static_assert(std::size(kSlovakComments) == std::size(kOrvikBDescriptors));

}  // namespace

std::array<std::uint8_t, kOrvikBHeaderSize> OrvikBHeaderTemplate() {
  std::array<std::uint8_t, kOrvikBHeaderSize> header{};
  StoreLittleEndian(&header[kOrvikBTagOffset], 4, kOrvikBTag);
  StoreLittleEndian(&header[kOrvikBReservedOffset], 4, 0);
  StoreLittleEndian(&header[kOrvikBFieldCountOffset], 4,
                    static_cast<std::uint32_t>(std::size(kOrvikBDescriptors)));
  // Thirteen descriptors of 6 bytes fill offsets 12 to 89, so `out` stops at 90, where the record
  // count goes.
  std::uint8_t* out = &header[kOrvikBDescriptorsOffset];
  for (const OrvikBDescriptor& d : kOrvikBDescriptors) {
    StoreOrvikBDescriptor(out, d);
    out += kOrvikBDescriptorSize;
  }
  StoreLittleEndian(&header[kOrvikBCountOffset], kOrvikBCountSize, 0);
  return header;
}

std::string DefinitionFileBeside(const std::string& destinationPath) {
  // A path without '/' has an empty folder, which leaves the bare name "head.out".
  return std::string(FolderOf(destinationPath)) + kDefinitionFileName;
}

std::string DefinitionFileContents(bool commented) {
  std::string text;
  for (std::size_t i = 0; i < std::size(kOrvikBDescriptors); ++i) {
    const OrvikBDescriptor& d = kOrvikBDescriptors[i];
    text += std::to_string(d.id) + ':' + std::to_string(d.typeCode) + ';' + std::to_string(d.size);
    if (commented) text += std::string("\t//") + kSlovakComments[i];
    text += "\r\n";
  }
  // This byte counts in size(); writing the result as a C string would drop it.
  text.push_back('\0');
  return text;
}

}  // namespace tarvex

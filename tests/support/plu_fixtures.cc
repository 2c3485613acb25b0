/*
 * Builds PLU records in memory, writes them as table images through the engine's own destination
 * tables, and reads images back through its source tables. Writing goes to a CMemoryTarget, so no
 * disk file is involved, and the rules used by default come from a single hook that widens the set
 * of writable types. Other helpers start from a finished image and alter it, by adding a field to
 * each OrvikB record or cutting off the end. A refused write throws, whereas reading just stops at
 * the first record that is not moved.
 */
#include "tests/support/plu_fixtures.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "engine/catalogue.h"
#include "engine/orvikb_format.h"
#include "engine/plu_table.h"
#include "tests/support/temp_dir.h"

namespace tarvex::testing {
namespace {

int SupportEveryDirection(std::int32_t type, std::int32_t) {
  // Types 0 to 9 and 11 to 16 get 1; type 10, negative numbers and 17 upwards get -1. The
  // direction argument is ignored.
  return (type >= 0 && type <= 9) || (type >= 11 && type <= 16) ? 1 : -1;
}

}  // namespace

const CountryRules& EveryTypeWritable() {
  // Built on the first call and shared afterwards, so the returned reference stays valid between
  // tests.
  static const CountryRules rules = [] {
    ModuleHooks hooks;
    hooks.ImportSupportedConversion = SupportEveryDirection;
    return CountryRules::FromHooks(hooks);
  }();
  return rules;
}

PLURecord MakeRecord(std::uint32_t plu, const std::string& name, std::int64_t price,
                     std::int64_t stock, const std::string& barcode) {
  // Zeroing the whole record first ends short texts with zero bytes, which NameOf and BarcodeOf
  // rely on to find their length. Longer texts are cut at the maximum, counted in bytes.
  PLURecord record{};
  record.pluNumber = plu;
  std::memcpy(record.name, name.data(), std::min(name.size(), kMaxNameLength));
  std::memcpy(record.barcode, barcode.data(), std::min(barcode.size(), kMaxBarcodeLength));
  record.price = price;
  record.stock = stock;
  record.flag6 = 1;
  record.printStockInReport = 1;
  record.allowFractions = 1;
  record.salesUnit = 2;
  record.department = 3;
  record.vatLevel = 2;
  record.saleMode = 3;
  record.priceRegulation = 4;
  return record;
}

std::vector<PLURecord> NumberedRecords(std::uint32_t count) {
  std::vector<PLURecord> records;
  records.reserve(count);
  for (std::uint32_t i = 1; i <= count; ++i) {
    records.push_back(MakeRecord(i, "Item " + std::to_string(i), 100 * i, 1000 * i, ""));
  }
  return records;
}

std::vector<std::uint8_t> OrvikBWithField(const std::vector<PLURecord>& records, std::uint16_t id,
                                          std::uint16_t typeCode, std::uint16_t size,
                                          const std::vector<std::uint64_t>& values) {
  const std::vector<std::uint8_t> plain = WriteImage(kOrvikBType, records);
  std::vector<std::uint8_t> out(plain.begin(), plain.begin() + kOrvikBCountOffset);
  out[kOrvikBFieldCountOffset] = static_cast<std::uint8_t>(std::size(kOrvikBDescriptors) + 1);
  out.resize(out.size() + kOrvikBDescriptorSize);
  // The new descriptor takes the place where the record count stood in the plain image; the count
  // and the rest of the header follow it unchanged, as the number of records is the same.
  StoreOrvikBDescriptor(out.data() + kOrvikBCountOffset, {id, typeCode, size});
  out.insert(out.end(), plain.begin() + kOrvikBCountOffset, plain.begin() + kOrvikBHeaderSize);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto record = plain.begin() + kOrvikBHeaderSize + i * kOrvikBRecordSize;
    out.insert(out.end(), record, record + kOrvikBRecordSize);
    const std::uint64_t value = i < values.size() ? values[i] : 0;
    for (std::uint16_t b = 0; b < size; ++b) {
      // Lowest byte first: 0x0102 in a field of size 2 becomes 02 01. From the ninth byte on zeros
      // are written, because shifting a 64-bit value by 64 or more is undefined.
      out.push_back(b < 8 ? static_cast<std::uint8_t>(value >> (8 * b)) : 0);
    }
  }
  return out;
}

std::string NameOf(const PLURecord& record) {
  // strnlen stops at the field's end, so a name that fills it without a closing zero is still read
  // correctly.
  return std::string(reinterpret_cast<const char*>(record.name),
                     strnlen(reinterpret_cast<const char*>(record.name), sizeof record.name));
}

std::string BarcodeOf(const PLURecord& record) {
  return std::string(reinterpret_cast<const char*>(record.barcode),
                     strnlen(reinterpret_cast<const char*>(record.barcode), sizeof record.barcode));
}

std::vector<std::uint8_t> WriteImage(int type, const std::vector<PLURecord>& records,
                                     const CountryRules& rules) {
  CMemoryTarget memory;
  auto table = CPLUTable::OpenDestination(rules, type, "image", TextOptions{}, memory);
  for (const PLURecord& record : records) {
    if (table->WriteRecord(record) != kRecordMoved) throw std::runtime_error("fixture not written");
  }
  if (!table->Publish()) throw std::runtime_error("fixture not published");
  // Looked up only after Publish has succeeded, under the name given to OpenDestination; if
  // nothing is stored there, the result is an empty image.
  const auto written = memory.Files().find("image");
  return written == memory.Files().end() ? std::vector<std::uint8_t>() : written->second;
}

std::vector<PLURecord> ReadImage(int type, const std::vector<std::uint8_t>& image,
                                 const CountryRules& rules, const TextOptions& options) {
  auto table = CPLUTable::OpenSource(rules, type, image, options);
  std::vector<PLURecord> records;
  PLURecord record{};
  while (table->ReadRecord(record) == kRecordMoved) records.push_back(record);
  return records;
}

std::vector<std::uint8_t> CutShort(std::vector<std::uint8_t> image, std::size_t bytes) {
  // The size is unsigned, so cutting more than there is would wrap round; 10 bytes less 4 leaves
  // 6, less 12 leaves none.
  image.resize(image.size() > bytes ? image.size() - bytes : 0);
  return image;
}

std::vector<std::uint8_t> PngStart() {
  // The signature, then the 13-byte IHDR chunk of a 1 x 1 picture.
  return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
          0,    0,   1,   0,   0,    0,    1,    8,    6, 0, 0, 0,  0x1F, 0x15, 0xC4, 0x89};
}

ConversionOutcome ConvertAnalysis(const CountryRules& rules, const SourceAnalysis& analysis,
                                  int sourceType, int destinationType, CMemoryTarget& memory,
                                  LossReport& report) {
  ConversionJob job;
  // Image, options and events must all be taken for the same source type, so that the run sees one
  // consistent reading. The result is stored in the caller's target under "out".
  job.sourceImage = analysis.ImageFor(sourceType);
  job.sourceType = sourceType;
  job.destinationType = destinationType;
  job.destinationPath = "out";
  job.options = analysis.OptionsFor(sourceType);
  job.sourceEvents = analysis.EventsFor(sourceType);
  job.output = &memory;
  job.report = &report;
  ConversionObserver observer;
  return RunConversion(rules, job, observer);
}

}  // namespace tarvex::testing

// Feeds arbitrary bytes to everything that reads a source file: the
// source-type scan, the conversion of every recognised type into a writable
// type, and the OrvikB probe and export. Nothing may crash or touch memory
// outside its buffers, whatever the bytes are.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/source_analysis.h"
#include "tests/support/temp_dir.h"

namespace {

using tarvex::CsvOptions;

const tarvex::testing::TempDir& Scratch() {
  static const auto* dir = new tarvex::testing::TempDir;
  return *dir;
}

std::vector<int> WritableTypes() {
  std::vector<int> types;
  for (int type = 0; type < tarvex::kConversionTypeCount; ++type) {
    if (tarvex::SupportedConversion(type, tarvex::kAsDestination)) types.push_back(type);
  }
  return types;
}

// The CSV options are taken from the last byte so that the image stays intact.
CsvOptions OptionsFrom(std::uint8_t b) {
  CsvOptions csv;
  csv.itemSeparator = (b & 1) ? ',' : ';';
  csv.stringSeparator = "\0\"'\0"[(b >> 1) & 3];
  csv.decimalCount = static_cast<std::int8_t>((b >> 3) & 3);
  csv.ignoreDecimalSeparator = (b >> 5) & 1;
  return csv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > tarvex::kMaxSourceSize) return 0;
  static const std::vector<int> writable = WritableTypes();
  const CsvOptions csv = OptionsFrom(size ? data[size - 1] : 0);

  // The image as the program holds it: the file's bytes and one zero byte.
  std::vector<std::uint8_t> image(data, data + size);
  image.push_back(0);
  const std::span<const std::uint8_t> source = std::span(image).first(size);

  tarvex::ConversionObserver observer;
  std::size_t pick = size;
  for (const tarvex::SourceTypeMatch& match : tarvex::ScanSourceTypes(source, csv)) {
    tarvex::ConversionJob job;
    job.sourceImage = source;
    job.sourceType = match.type;
    job.destinationType = writable[pick++ % writable.size()];
    job.destinationPath = Scratch().Path("out");
    job.options = csv;
    tarvex::RunConversion(job, observer);
  }

  const std::string path = Scratch().Path("source");
  tarvex::testing::WriteFileBytes(path, std::vector<std::uint8_t>(data, data + size));
  if (tarvex::OrvikBSourceRecords(path, csv) > 0) {
    tarvex::ConversionJob job;
    job.sourceType = 19;
    job.destinationType = 17;
    job.sourcePath = path;
    job.destinationPath = Scratch().Path("out.csv");
    job.options = csv;
    tarvex::RunConversion(job, observer);
  }
  return 0;
}

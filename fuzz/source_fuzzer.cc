// Feeds arbitrary bytes to everything that reads a source file: the source
// analysis (OrvikB probe and type scan), the conversion of every recognised
// type into a writable type, and the OrvikB export. Nothing may crash or touch memory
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
  const tarvex::CountryRules& rules = tarvex::BuiltinCountryRules();
  static const std::vector<int> writable = tarvex::WritableTypes(rules);
  const CsvOptions csv = OptionsFrom(size ? data[size - 1] : 0);

  // The source goes through the same analysis as a file the user chooses.
  const std::string path = Scratch().Path("source");
  tarvex::testing::WriteFileBytes(path, std::vector<std::uint8_t>(data, data + size));
  const tarvex::SourceAnalysis source = tarvex::AnalyseSource(rules, path, csv);

  tarvex::ConversionObserver observer;
  if (source.status == tarvex::SourceStatus::kOrvikB) {
    tarvex::ConversionJob job;
    job.sourceType = tarvex::kOrvikBType;
    job.destinationType = tarvex::ExportTypeOf(tarvex::kOrvikBType);
    job.sourcePath = path;
    job.destinationPath = Scratch().Path("out.csv");
    job.options = csv;
    tarvex::RunConversion(rules, job, observer);
    return 0;
  }
  std::size_t pick = size;
  for (const tarvex::SourceTypeMatch& match : source.matches) {
    tarvex::ConversionJob job;
    job.sourceImage = source.Image();
    job.sourceType = match.type;
    job.destinationType = writable[pick++ % writable.size()];
    job.destinationPath = Scratch().Path("out");
    job.options = csv;
    tarvex::RunConversion(rules, job, observer);
  }
  return 0;
}

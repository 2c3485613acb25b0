// Feeds arbitrary bytes to the OrvikB probe and, when it accepts them, to the
// export into CSV, written in memory.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/conversion_run.h"
#include "engine/source_analysis.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvex;
  const std::span<const std::uint8_t> image(data, size);
  if (OrvikBRecordCount(image) == 0) return 0;
  ConversionJob job;
  job.sourceImage = image;
  job.sourceType = kOrvikBType;
  job.destinationType = ExportTypeOf(kOrvikBType);
  job.destinationPath = "out.csv";
  job.options = fuzz::OptionsFrom(size ? data[size - 1] : 0);
  CMemoryTarget memory;
  job.output = &memory;
  ConversionObserver observer;
  RunConversion(BuiltinCountryRules(), job, observer);
  return 0;
}

// Feeds arbitrary bytes to the one reading of OrvikB headers and to the
// type-19 source table built on it (which must read no record from a
// header it refuses) and, when the header is accepted, to the export into
// CSV and to a conversion into a writable type the input chooses, both
// written in memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/loss_event_builder.h"
#include "engine/orvikb_format.h"
#include "engine/plu_table.h"
#include "engine/source_analysis.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace tarvex;

void Run(std::span<const std::uint8_t> image, int destinationType, const CsvOptions& options) {
  ConversionJob job;
  job.sourceImage = image;
  job.sourceType = kOrvikBType;
  job.destinationType = destinationType;
  job.destinationPath = "out";
  job.options = options;
  CMemoryTarget memory;
  job.output = &memory;
  LossReport report;
  job.report = &report;
  ConversionObserver observer;
  RunConversion(BuiltinCountryRules(), job, observer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> image(data, size);
  const std::uint8_t last = size ? data[size - 1] : 0;
  const CsvOptions options = fuzz::OptionsFrom(last);
  const OrvikBHeader header = ReadOrvikBHeader(image);

  auto table = CPLUTable::OpenSource(BuiltinCountryRules(), kOrvikBType, image,
                                     TextOptions::ForSource(options));
  std::vector<LossEvent> events;
  CLossEventBuilder builder(events);
  table->CheckReading(&builder);
  PLURecord record{};
  while (table->ReadRecord(record) == kRecordMoved) {
  }
  if (!header.Accepted() && table->RecordsDone() != 0) __builtin_trap();
  const std::vector<OrvikBUnreadField> unread = OrvikBFieldsNotRead(image);
  if (!header.Accepted() && !unread.empty()) __builtin_trap();
  if (OrvikBRecordCount(image) != header.recordCount * header.Accepted()) __builtin_trap();
  if (!header.Accepted()) return 0;

  Run(image, ExportTypeOf(kOrvikBType), options);
  const std::vector<int> writable = WritableTypes(BuiltinCountryRules());
  Run(image, writable[(last >> 2) % writable.size()], options);
  return 0;
}

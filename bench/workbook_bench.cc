// An 18,000-record item master read from and written to a workbook, each
// against the same through CSV: the whole way of a front end (analysis, job,
// run), in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "tests/support/plu_fixtures.h"
#include "workbook/format_job.h"

namespace tarvex {
namespace {

constexpr std::uint32_t kRecords = 18000;

const std::vector<std::uint8_t>& MasterCsv() {
  static const std::vector<std::uint8_t> csv = [] {
    std::vector<PLURecord> records;
    for (std::uint32_t plu = 1; plu <= kRecords; ++plu) {
      records.push_back(testing::MakeRecord(plu, "Item " + std::to_string(plu), 100 + plu,
                                            1000 * plu, std::to_string(8590000000000ull + plu)));
    }
    return testing::WriteImage(kCsvType, records);
  }();
  return csv;
}

CsvOptions Options() {
  CsvOptions options;
  options.given = 0;
  return options;
}

// Converts `source` into `type` in memory; returns the records written and
// the destination's bytes in `out` when given.
std::uint32_t Convert(std::span<const std::uint8_t> source, int type,
                      std::vector<std::uint8_t>* out = nullptr) {
  const SourceFile file = AnalyseSourceBytes(BuiltinCountryRules(), source, Options());
  const int from = file.IsWorkbook() ? file.workbookType : kCsvType;
  CMemoryTarget memory;
  FormatJob format =
      PrepareFormatJob(BuiltinCountryRules(), file, "", from, type, "out", Options(), &memory);
  ConversionObserver observer;
  const ConversionOutcome outcome =
      RunConversion(BuiltinCountryRules(), format.prepared.job, observer);
  if (out) *out = memory.Files().at("out");
  return outcome.recordsWritten;
}

const std::vector<std::uint8_t>& Source(int type) {
  static const std::vector<std::uint8_t> xlsx = [] {
    std::vector<std::uint8_t> bytes;
    Convert(MasterCsv(), kXlsxType, &bytes);
    return bytes;
  }();
  static const std::vector<std::uint8_t> ods = [] {
    std::vector<std::uint8_t> bytes;
    Convert(MasterCsv(), kOdsType, &bytes);
    return bytes;
  }();
  return type == kXlsxType ? xlsx : type == kOdsType ? ods : MasterCsv();
}

void PerRecord(benchmark::State& state, std::int64_t records) {
  state.SetItemsProcessed(records);
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The master in the format range(0) read and converted into type 13.
void BM_ReadFormat(benchmark::State& state) {
  const std::vector<std::uint8_t>& source = Source(static_cast<int>(state.range(0)));
  std::int64_t records = 0;
  for (auto _ : state) records += Convert(source, 13);
  PerRecord(state, records);
}
BENCHMARK(BM_ReadFormat)
    ->ArgName("format")
    ->Arg(kCsvType)
    ->Arg(kXlsxType)
    ->Arg(kOdsType)
    ->Unit(benchmark::kMillisecond);

// The master CSV converted into the format range(0).
void BM_WriteFormat(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  std::int64_t records = 0;
  for (auto _ : state) records += Convert(MasterCsv(), type);
  PerRecord(state, records);
}
BENCHMARK(BM_WriteFormat)
    ->ArgName("format")
    ->Arg(kCsvType)
    ->Arg(kXlsxType)
    ->Arg(kOdsType)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvex

// Records per second of the engine on the largest images: reading,
// writing, whole conversions, the OrvikB export and the source-type scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/plu_table.h"
#include "engine/source_analysis.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::MakeRecord;

// `count` records; PLU numbers repeat after `maxPlu` so that every layout takes them.
std::vector<PLURecord> Records(std::uint32_t count, std::uint32_t maxPlu = 10000) {
  std::vector<PLURecord> records;
  records.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t plu = i % maxPlu + 1;
    records.push_back(MakeRecord(plu, "Item " + std::to_string(plu), 100 + i, 1000 * i,
                                 std::to_string(8590000000000ull + i)));
  }
  return records;
}

// The largest image of each source benchmarked here, built once.
const std::vector<std::uint8_t>& Image(int type) {
  // The writer stops at the layout's 10000 PLUs: two 9000-record halves make 18000.
  static const std::vector<std::uint8_t> type4 = [] {
    std::vector<std::uint8_t> half = testing::WriteImage(4, Records(9000));
    std::vector<std::uint8_t> whole = half;
    whole.insert(whole.end(), half.begin(), half.end());
    return whole;
  }();
  static const std::vector<std::uint8_t> csv = testing::WriteImage(9, Records(18000, 18000));
  static const std::vector<std::uint8_t> type11 = testing::WriteImage(11, Records(10000));
  static const std::vector<std::uint8_t> type19 = testing::WriteImage(19, Records(18000, 18000));
  switch (type) {
    case 4: return type4;
    case 9: return csv;
    case 11: return type11;
    default: return type19;
  }
}

// Items per second, and the time per record.
void CountRecords(benchmark::State& state, std::int64_t records) {
  state.SetItemsProcessed(records);
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadRecords(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t>& image = Image(type);
  std::int64_t records = 0;
  for (auto _ : state) {
    auto table = CPLUTable::OpenSource(BuiltinCountryRules(), type, image, TextOptions{});
    PLURecord record{};
    while (table->ReadRecord(record) == kRecordMoved) ++records;
  }
  CountRecords(state, records);
}
BENCHMARK(BM_ReadRecords)->Arg(4)->Arg(9)->Arg(11);

void BM_WriteRecords(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const PLURecord record = MakeRecord(7, "Mlieko", 1250, 2500, "8590000000017");
  std::int64_t records = 0;
  for (auto _ : state) {
    CMemoryTarget memory;
    auto table =
        CPLUTable::OpenDestination(BuiltinCountryRules(), type, "out", TextOptions{}, memory);
    for (int i = 0; i < 10000; ++i) table->WriteRecord(record);
    records += 10000;
  }
  CountRecords(state, records);
}
BENCHMARK(BM_WriteRecords)->Arg(5)->Arg(9)->Arg(13)->Arg(19);

// A conversion into memory, so that the engine is timed and not the disk;
// with range(2) set, the loss report is on.
void BM_Convert(benchmark::State& state) {
  CMemoryTarget memory;
  ConversionJob job;
  job.sourceType = static_cast<int>(state.range(0));
  job.destinationType = static_cast<int>(state.range(1));
  const std::vector<std::uint8_t> image = Image(job.sourceType);
  job.sourceImage = image;
  job.destinationPath = "out";
  job.output = &memory;
  ConversionObserver observer;
  std::int64_t records = 0;
  for (auto _ : state) {
    LossReport report;
    job.report = state.range(2) ? &report : nullptr;
    records += RunConversion(BuiltinCountryRules(), job, observer).recordsRead;
  }
  CountRecords(state, records);
}
BENCHMARK(BM_Convert)
    ->ArgNames({"from", "to", "report"})
    ->Args({4, 9, 0})
    ->Args({4, 9, 1})
    ->Args({9, 19, 0})
    ->Args({9, 19, 1})
    ->Args({9, 13, 0})
    ->Args({9, 13, 1})
    ->Args({11, 5, 0})
    ->Args({11, 5, 1});

void BM_OrvikBExport(benchmark::State& state) {
  CMemoryTarget memory;
  const std::vector<std::uint8_t> image = Image(19);
  ConversionJob job;
  job.sourceType = 19;
  job.destinationType = 17;
  job.sourceImage = image;
  job.destinationPath = "out.csv";
  job.output = &memory;
  ConversionObserver observer;
  std::int64_t records = 0;
  for (auto _ : state) records += RunConversion(BuiltinCountryRules(), job, observer).recordsRead;
  CountRecords(state, records);
}
BENCHMARK(BM_OrvikBExport);

// The floor: copying every record's bytes in and out once, as a conversion
// at the speed of memory would (the CSV image's size, in 18000 records).
void BM_MemcpyBaseline(benchmark::State& state) {
  const std::vector<std::uint8_t>& image = Image(9);
  std::vector<std::uint8_t> in(image.size());
  std::vector<std::uint8_t> out(image.size());
  for (auto _ : state) {
    std::memcpy(in.data(), image.data(), image.size());
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountRecords(state, static_cast<std::int64_t>(state.iterations()) * 18000);
}
BENCHMARK(BM_MemcpyBaseline);

// A yardstick beside the reader: the CSV image read by a loop written for
// its one layout alone (plain items, the layout's ranges, no checks, no
// other form), into the same records. What a table's general walk costs
// over this is what a plan specialised to its layout could save at most.
const char* ReadDigitsAt(const char* p, std::uint64_t& value) {
  value = 0;
  for (; static_cast<unsigned>(*p - '0') < 10u; ++p)
    value = value * 10 + static_cast<unsigned>(*p - '0');
  return p;
}
const char* ReadAmountAt(const char* p, int decimals, std::uint64_t& value) {
  p = ReadDigitsAt(p, value);
  int fraction = 0;
  if (*p == '.') {
    for (++p; static_cast<unsigned>(*p - '0') < 10u; ++p, ++fraction) {
      value = value * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  for (; fraction < decimals; ++fraction) value *= 10;
  return p;
}
const char* CopyItem(const char* p, std::uint8_t* out, std::size_t room) {
  const char* const start = p;
  while (*p != ';' && static_cast<unsigned char>(*p) >= 0x20) ++p;
  std::memcpy(out, start, std::min<std::size_t>(static_cast<std::size_t>(p - start), room - 1));
  return p;
}

// The small numbers in the order of the layout, with their ranges.
struct SmallNumber {
  std::uint8_t PLURecord::*member;
  std::uint8_t minimum, maximum, fallback;
};
constexpr SmallNumber kSmallNumbers[] = {{&PLURecord::flag6, 0, 1, 0},
                                         {&PLURecord::flag7, 0, 1, 0},
                                         {&PLURecord::printStockInReport, 0, 1, 0},
                                         {&PLURecord::allowNegativeStock, 0, 1, 0},
                                         {&PLURecord::allowFractions, 0, 1, 0},
                                         {&PLURecord::salesUnit, 1, 8, 1},
                                         {&PLURecord::department, 1, 8, 1},
                                         {&PLURecord::saleMode, 0, 3, 0},
                                         {&PLURecord::priceRegulation, 1, 8, 8},
                                         {&PLURecord::vatLevel, 0, 6, 0}};

// The records of `text` (ended by a zero byte), each handed to `take`.
template <typename Take>
[[gnu::noinline]] void ReadWrittenForItsLayout(const char* p, Take take) {
  PLURecord record{};
  while (*p != 0) {
    std::memset(&record, 0, sizeof record);
    std::uint64_t v = 0;
    p = ReadDigitsAt(p, v) + 1;
    record.pluNumber = static_cast<std::uint32_t>(v);
    p = CopyItem(p, record.name, sizeof record.name) + 1;
    p = ReadAmountAt(p, 2, v) + 1;
    record.price = static_cast<std::int64_t>(v);
    for (const SmallNumber& small : kSmallNumbers) {
      p = ReadDigitsAt(p, v) + 1;
      record.*small.member =
          static_cast<std::uint8_t>(v < small.minimum || v > small.maximum ? small.fallback : v);
    }
    record.code25 = record.saleMode != 0 ? 1 : 0;
    p = ReadDigitsAt(p, v) + 1;
    record.extraNumber = static_cast<std::uint32_t>(v);
    p = CopyItem(p, record.barcode, sizeof record.barcode) + 1;
    p = ReadAmountAt(p, 3, v);
    record.stock = static_cast<std::int64_t>(v);
    while (*p == '\r' || *p == '\n') ++p;
    take(record);
  }
}

void BM_ReadCsvWrittenForItsLayout(benchmark::State& state) {
  std::vector<std::uint8_t> image = Image(9);
  image.push_back(0);
  const char* const text = reinterpret_cast<const char*>(image.data());
  // A yardstick only if it reads what the table reads.
  {
    auto table = CPLUTable::OpenSource(BuiltinCountryRules(), 9, Image(9), TextOptions{});
    bool same = true;
    ReadWrittenForItsLayout(text, [&](const PLURecord& record) {
      PLURecord read{};
      same = same && table->ReadRecord(read) == kRecordMoved &&
             std::memcmp(&read, &record, sizeof record) == 0;
    });
    if (!same) {
      state.SkipWithError("the loop written for the layout reads other records than the table");
      return;
    }
  }
  std::int64_t records = 0;
  for (auto _ : state) {
    ReadWrittenForItsLayout(text, [&records](const PLURecord& record) {
      benchmark::DoNotOptimize(record);
      ++records;
    });
  }
  CountRecords(state, records);
}
BENCHMARK(BM_ReadCsvWrittenForItsLayout);

void BM_SourceScan(benchmark::State& state) {
  // A 2 MiB text image: every text type walks all of it.
  std::string line = "1;Item;1.00;0;0;0;0;0;1;1;0;8;0;0;0;1.000\r\n";
  std::string text;
  while (text.size() + line.size() <= kMaxSourceSize) text += line;
  const std::vector<std::uint8_t> image(text.begin(), text.end());
  for (auto _ : state)
    benchmark::DoNotOptimize(ScanSourceTypes(BuiltinCountryRules(), image, CsvOptions{}));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_SourceScan);

}  // namespace
}  // namespace tarvex

// Feeds arbitrary bytes to the source analysis (size limit, OrvikB probe,
// type scan) and to the reader of every recognised type, in memory. Nothing
// may crash or touch memory outside its buffers, whatever the bytes are.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/plu_table.h"
#include "engine/source_analysis.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvex;
  const CsvOptions csv = fuzz::OptionsFrom(size ? data[size - 1] : 0);
  const SourceAnalysis source = AnalyseImage(BuiltinCountryRules(), {data, size}, csv);
  if (source.status != SourceStatus::kImage) return 0;
  for (const SourceTypeMatch& match : source.matches) {
    // Read with the options the analysis settled on, every item checked.
    auto table = CPLUTable::OpenSource(BuiltinCountryRules(), match.type, source.Image(),
                                       TextOptions::ForSource(source.options));
    std::vector<LossEvent> events;
    table->CheckReading(&events);
    PLURecord record{};
    while (table->ReadRecord(record) == kRecordMoved) events.clear();
  }
  return 0;
}

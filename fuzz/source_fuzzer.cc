// Feeds arbitrary bytes to the source analysis (size limit, OrvikB probe,
// type scan) and to the reader of one recognised type, in memory. Nothing
// may crash or touch memory outside its buffers, whatever the bytes are.
//
// The last byte picks the CSV options, the one before it which of the
// recognised types is read: reading each of them from every input would
// spend most of the time on readings the corpus already covers.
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
  if (source.matches.empty()) return 0;
  const std::size_t pick = size > 1 ? data[size - 2] : 0;
  const SourceTypeMatch& match = source.matches[pick % source.matches.size()];
  // Read with the options the analysis settled on, every item checked.
  auto table = CPLUTable::OpenSource(BuiltinCountryRules(), match.type, source.Image(),
                                     TextOptions::ForSource(source.options));
  std::vector<LossEvent> events;
  table->CheckReading(&events);
  PLURecord record{};
  while (table->ReadRecord(record) == kRecordMoved) events.clear();
  return 0;
}

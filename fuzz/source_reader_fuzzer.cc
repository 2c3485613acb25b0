// Feeds arbitrary bytes to one type as a source: its record count, its bid,
// the check of its lines and the reading of every record, in memory, as
// after `--from TYPE`. Nothing may crash or touch memory outside its
// buffers, whatever the bytes are.
//
// The last byte picks the CSV options, the one before it the type. One type
// per input keeps each input's path short, so the fuzzer runs fast and
// learns from what one reader does rather than from all twenty recognisers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/catalogue.h"
#include "engine/loss_event_builder.h"
#include "engine/plu_table.h"
#include "engine/type_bids.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvex;
  if (size < 2) return 0;
  const CsvOptions csv = fuzz::OptionsFrom(data[size - 1]);
  const int type = data[size - 2] % kConversionTypeCount;
  // As the program holds a source: the image and one zero byte after it.
  static std::vector<std::uint8_t> held;
  held.assign(data, data + size - 2);
  held.push_back(0);
  const std::span<const std::uint8_t> image = std::span(held).first(size - 2);

  const CountryRules& rules = BuiltinCountryRules();
  if (TestPLUs(rules, type, image) <= 0) return 0;
  (void)BidFor(rules, type, image, csv, "items.txt");
  auto table = CPLUTable::OpenSource(rules, type, image, TextOptions::ForSource(csv));
  std::vector<LossEvent> events;
  CLossEventBuilder builder(events);
  table->CheckReading(&builder);
  PLURecord record{};
  while (table->ReadRecord(record) == kRecordMoved) events.clear();
  return 0;
}

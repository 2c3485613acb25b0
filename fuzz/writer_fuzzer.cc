// Feeds records made of arbitrary bytes to the writer of every writable type,
// with its initialisation and finalisation and the loss report's read-back,
// in memory, and reads what was written back with the same type where it is
// a source.
//
// Byte 0 picks the destination type, byte 1 the CSV options; the rest are the
// records. Padding a destination to a built-in size class writes up to 3,100
// records per input, which would slow the fuzzer twentyfold; the size classes
// here come from a module hook that rounds up to a multiple of 8, so padding
// and the count trailer run on every input (the real classes are tested
// by the test suite).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/loss_event_builder.h"
#include "engine/plu_table.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace tarvex;

std::int32_t SmallSizeClasses(std::int32_t, std::uint32_t count) {
  return static_cast<std::int32_t>((count + 7) / 8 * 8);
}

const CountryRules& SmallClassRules() {
  static const CountryRules rules = [] {
    ModuleHooks hooks;
    hooks.ImportGetNextFinalPLUCount = SmallSizeClasses;
    return CountryRules::FromHooks(hooks);
  }();
  return rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const CountryRules& rules = SmallClassRules();
  static const std::vector<int> writable = WritableTypes(rules);
  const int type = writable[data[0] % writable.size()];
  const CsvOptions csv = fuzz::OptionsFrom(data[1]);
  const std::span<const std::uint8_t> body(data + 2, size - 2);

  CMemoryTarget memory;
  {
    auto table = CPLUTable::OpenDestination(rules, type, "dir/out",
                                            TextOptions::ForDestination(csv), memory);
    // Every record is read back and compared, as the loss report does.
    std::vector<LossEvent> losses;
    CLossEventBuilder builder(losses);
    table->CheckLosses(&builder, {}, csv.itemSeparator, true);
    for (std::size_t at = 0; at < body.size(); at += sizeof(PLURecord)) {
      PLURecord record{};
      std::memcpy(&record, body.data() + at, std::min(sizeof record, body.size() - at));
      if (table->WriteRecord(record) != kRecordMoved) break;
    }
    table->Publish();
  }
  const auto written = memory.Files().find("dir/out");
  if (written == memory.Files().end()) return 0;
  std::vector<std::uint8_t> image = written->second;
  image.push_back(0);
  auto source = CPLUTable::OpenSource(rules, type, std::span(image).first(image.size() - 1),
                                      TextOptions::ForSource(csv));
  PLURecord record{};
  while (source->ReadRecord(record) == kRecordMoved) {
  }
  return 0;
}

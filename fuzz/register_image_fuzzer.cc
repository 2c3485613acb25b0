// Feeds the readers of the fixed-size types 0-5 images of the exact sizes
// they accept, stretched from the input: byte 0 picks the type, byte 1 the
// size class, byte 2 the CSV options, the rest is the repeated pattern. The
// records of such an image all repeat the pattern at some phase, so the
// first records read cover what the rest would, and a few of them are enough:
// each record read costs the fuzzer as much as a whole small source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/plu_table.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvex;
  constexpr std::uint32_t kRecordsRead = 4;
  if (size < 4) return 0;
  const int type = data[0] % 6;
  static std::vector<std::uint8_t> buffer;
  const std::span<const std::uint8_t> source =
      fuzz::StretchedImage(type, data[1], {data + 3, size - 3}, buffer);
  const TextOptions options = TextOptions::ForSource(fuzz::OptionsFrom(data[2]));
  auto table = CPLUTable::OpenSource(BuiltinCountryRules(), type, source, options);
  PLURecord record{};
  for (std::uint32_t n = 0; n < kRecordsRead && table->ReadRecord(record) == kRecordMoved; ++n) {
  }
  return 0;
}

// make_sources FOLDER: writes the maximum-size sources the whole-process
// benchmark converts (scripts/bench-process.sh), through the program's own
// writer: a 2 MiB CSV, 18,000-record CSV and type 7 text, a type 4 image of
// two 9,000-record halves, a type 5 image and an 18,000-record OrvikB file.
// make_sources --records N TYPE FILE: one source of N records of TYPE, also
// of types no conversion writes (scripts/bench-instructions.sh).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/item_identity.h"
#include "engine/source_analysis.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

// `count` records with realistic fields (EAN-13 codes with their check
// digits); PLU numbers repeat after `maxPlu`.
std::vector<PLURecord> Records(std::uint32_t count, std::uint32_t maxPlu) {
  std::vector<PLURecord> records;
  records.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t plu = i % maxPlu + 1;
    const std::string code = std::to_string(859000000000ull + i);
    records.push_back(tarvex::testing::MakeRecord(plu, "Item " + std::to_string(plu), 100 + i,
                                                  1000 * i, code + tarvex::GsOneCheckDigit(code)));
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--records") {
    const long count = std::strtol(argv[2], nullptr, 10);
    const int type = static_cast<int>(std::strtol(argv[3], nullptr, 10));
    if (count < 1 || count > 30000 || type < 0 || type > 19) {
      std::fprintf(stderr, "make_sources: 1-30000 records of a type 0-19\n");
      return 64;
    }
    const auto records = Records(static_cast<std::uint32_t>(count), 10000);
    tarvex::testing::WriteFileBytes(argv[4], tarvex::testing::WriteImage(type, records));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sources FOLDER | make_sources --records N TYPE FILE\n");
    return 64;
  }
  const std::string folder = std::string(argv[1]) + "/";
  using tarvex::testing::WriteFileBytes;
  using tarvex::testing::WriteImage;

  // As many records as fit the 2 MiB limit.
  std::vector<std::uint8_t> big = WriteImage(9, Records(30000, 30000));
  while (big.size() > tarvex::kMaxSourceSize) big.resize(big.size() - 1);
  while (!big.empty() && big.back() != '\n') big.pop_back();
  WriteFileBytes(folder + "max.csv", big);
  WriteFileBytes(folder + "18000.csv", WriteImage(9, Records(18000, 18000)));
  WriteFileBytes(folder + "18000.prs", WriteImage(7, Records(18000, 18000)));
  std::vector<std::uint8_t> type4 = WriteImage(4, Records(9000, 10000));
  const std::vector<std::uint8_t> half = type4;
  type4.insert(type4.end(), half.begin(), half.end());
  WriteFileBytes(folder + "type4.plu", type4);
  WriteFileBytes(folder + "type5.plu", WriteImage(5, Records(10000, 10000)));
  WriteFileBytes(folder + "orvikb.plu", WriteImage(19, Records(18000, 18000)));
  return 0;
}

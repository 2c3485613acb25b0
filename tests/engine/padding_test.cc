// Padding records are told from the records a user holds: only what a
// padding writer would have put at their place is padding, in the register
// image itself or in a table converted from it.
#include "engine/padding.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/plu_table.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::NumberedRecords;
using testing::ReadImage;
using testing::WriteImage;

std::uint32_t StartOf(int type, std::vector<std::uint8_t> image) {
  const std::size_t size = image.size();
  image.push_back(0);  // as a loaded source ends
  return PaddingStart(BuiltinCountryRules(), type, std::span(image).first(size), CsvOptions{});
}

std::vector<PLURecord> With(std::vector<PLURecord> records, const PLURecord& last) {
  records.push_back(last);
  return records;
}

TEST(PaddingTest, OnlyWhatTheWriterPutsThereIsPadding) {
  PLURecord dearPadding = PaddingRecord(12);
  dearPadding.price = 100;
  const std::vector<PLURecord> eleven = NumberedRecords(11);
  std::vector<PLURecord> scattered;
  for (const std::uint32_t number : {5u, 2u, 999u}) {
    scattered.push_back(MakeRecord(number, "Item", 100, 0, ""));
  }
  const std::vector<PLURecord> ofRegister = ReadImage(5, WriteImage(5, NumberedRecords(12)));
  struct Case {
    const char* what;
    int type;
    std::vector<PLURecord> records;  // written as `type`, padded as it pads
    std::uint32_t start;
  };
  const Case cases[] = {
      {"a register image of 12 items, 2,100 records", 5, NumberedRecords(12), 12},
      {"padding numbered around the records' numbers", 0, scattered, 3},
      {"an item like padding but for its price", 5, With(eleven, dearPadding), 12},
      {"an item like padding but at another number's place", 5, With(eleven, PaddingRecord(50)),
       12},
      // What the writer would have put there: no file tells it from padding.
      {"an item that is padding at its place", 5, With(eleven, PaddingRecord(12)), 11},
      {"a CSV of a register image", 9, ofRegister, 12},
      {"a CSV of an item like padding, no size class long", 9, With(eleven, PaddingRecord(12)), 12},
      {"a CSV without padding", 9, NumberedRecords(12), 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartOf(c.type, WriteImage(c.type, c.records)), c.start) << c.what;
  }
}

}  // namespace
}  // namespace tarvex

/*
 * Checks digit grouping at its edges: 999 stays bare, 1000 gains the first comma, and the largest
 * 64-bit value, with 20 digits, takes six commas after a leading pair.
 */
#include "text/record_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tarvex {
namespace {

TEST(WithThousandsTest, GroupsEveryThreeDigitsFromTheRight) {
  const struct {
    std::uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {32280, "32,280"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithThousands(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tarvex

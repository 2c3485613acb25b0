/*
 * Checks the conversion between 64-bit integers and decimal text, where the integer counts minor
 * units and a separate number of decimals places the point, so 1250 with two decimals is "12.50".
 * Tables of cases go through FormatNumber and ParseNumber on their own, and a round trip then
 * feeds one into the other. The last test covers the cut from double to integer. Refused decimals
 * surface as CMemoryErrors, and the tests share no state, so their order does not matter.
 */
#include "fields/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fields/codec_errors.h"

namespace tarvex {
namespace {

struct FormatCase {
  std::int64_t value;
  int decimals;
  const char* text;
};

TEST(FormatNumberTest, WritesDigitsWithFullStop) {
  const FormatCase cases[] = {
      {1250, 2, "12.50"},
      {5, 2, "0.05"},
      {-5, 2, "-0.05"},
      {0, 3, "0.000"},
      {0, 0, "0"},
      {-42, 0, "-42"},
      {1000012500, 3, "1000012.500"},
      {-1, 3, "-0.001"},
      {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), 4, "922337203685477.5807"},
      // As many decimals as a 64-bit number has digits, and more.
      {std::numeric_limits<std::int64_t>::max(), 19, "0.9223372036854775807"},
      {-1, 19, "-0.0000000000000000001"},
      {std::numeric_limits<std::int64_t>::min(), 20, "-0.09223372036854775808"},
      {5, 25, "0.0000000000000000000000005"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

TEST(FormatNumberTest, RefusesNegativeDecimals) {
  // EXPECT_THROW would only prove the type; catching by hand lets the test read the code as well.
  // FAIL leaves the test at once if nothing is thrown.
  try {
    FormatNumber(1, -1);
    FAIL() << "no exception";
  } catch (const CMemoryErrors& e) {
    EXPECT_EQ(e.code(), 5);
  }
}

// useSeparator decides whether the separator sets the scale: with two decimals "12,5" gives 1250
// when it is true, while "12.5" gives 125 when it is false.
struct ParseCase {
  const char* text;
  int decimals;
  bool useSeparator;
  std::int64_t value;
};

TEST(ParseNumberTest, ReadsAmountsAndStopsAtStrangers) {
  const ParseCase cases[] = {
      // The separator is honoured and the result scaled to the decimals.
      {"12.50", 2, true, 1250},
      {"12,5", 2, true, 1250},
      {"12", 2, true, 1200},
      {"12.", 2, true, 1200},
      {"12.345", 2, true, 1234},  // cut, not rounded
      {"-3.1", 2, true, -310},
      {"", 2, true, 0},
      // Every digit is a minor unit.
      {"12.50", 2, false, 1250},
      {"12.5", 2, false, 125},
      {"1250", 2, false, 1250},
      // Integers.
      {"123.45", 0, true, 123},
      {"007", 0, true, 7},
      // The first stranger ends the parse without scaling.
      {"+5", 2, true, 0},
      {"12a", 2, true, 12},
      {" 12", 0, true, 0},
      {"1-2", 0, true, 1},
      // A second separator ends the number, which is still scaled.
      {"1.2.3", 2, true, 120},
      // Long digit strings wrap like unsigned 64-bit numbers.
      {"18446744073709551617", 0, true, 1},
      {"-", 2, true, 0},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseNumber(c.text, c.decimals, c.useSeparator), c.value)
        << '"' << c.text << "\" decimals " << c.decimals << " useSeparator " << c.useSeparator;
  }
}

TEST(ParseNumberTest, RefusesDecimalsBelowMinusOne) {
  // The parser's lower limit is one below the formatter's: -1 passes here, but FormatNumber
  // refuses it.
  EXPECT_THROW(ParseNumber("1", -2, true), CMemoryErrors);
  EXPECT_NO_THROW(ParseNumber("1", -1, true));
}

TEST(NumberTextTest, FormatThenParseIsIdentityForDecimalsZeroToThree) {
  const std::int64_t values[] = {0,
                                 1,
                                 -1,
                                 9,
                                 10,
                                 -10,
                                 1250,
                                 -1250,
                                 999999999,
                                 1000000000,
                                 -1000002000,
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min()};
  for (int d = 0; d <= 3; ++d) {
    // The minimum is the hard value: its magnitude, 9223372036854775808, is one more than a signed
    // 64-bit integer can hold, yet it must come back unchanged.
    for (std::int64_t v : values) {
      EXPECT_EQ(ParseNumber(FormatNumber(v, d), d, true), v) << v << " with " << d;
    }
  }
}

// The cut goes towards zero, so -2.9 gives -2 and not -3. A plain cast of NaN or 1e300 is
// undefined behaviour in C++, hence the fixed results of 0 and the nearest limit.
TEST(TruncateToInt64Test, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(TruncateToInt64(2.9), 2);
  EXPECT_EQ(TruncateToInt64(-2.9), -2);
  EXPECT_EQ(TruncateToInt64(std::nan("")), 0);
  EXPECT_EQ(TruncateToInt64(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(TruncateToInt64(-1e300), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace tarvex

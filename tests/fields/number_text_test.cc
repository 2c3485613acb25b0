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
      // Digits past the decimals round, half away from zero.
      {"12.345", 2, true, 1235},
      {"12.3449", 2, true, 1234},
      {"-12.345", 2, true, -1235},
      {"3.1199999999999999999", 2, true, 312},
      {"9.630000000000001", 2, true, 963},
      {"0.999", 2, true, 100},
      {"2.5", 0, true, 3},
      {"-2.5", 0, true, -3},
      {"2.4", 0, true, 2},
      {"-3.1", 2, true, -310},
      // The minus sign U+2212 and the code pages' en dash for it.
      {"\xE2\x88\x92"
       "3.25",
       2, true, -325},
      {"\x96"
       "4",
       3, true, -4000},
      {"\xE2\x88", 2, true, 0},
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
      // Runs of eight digits and more, broken anywhere.
      {"12345678", 0, true, 12345678},
      {"1234567890123", 0, true, 1234567890123},
      {"00000000000042", 0, true, 42},
      {"1234567:90123", 0, true, 1234567},
      {"123456789/123", 0, true, 123456789},
      {"12345678.905", 2, true, 1234567891},
      {"-1234567812345678.5", 1, true, -12345678123456785},
      {"99999999999999999999999", 0, true,
       static_cast<std::int64_t>(std::uint64_t{99999999999999999} * 1000000 + 999999)},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseNumber(c.text, c.decimals, c.useSeparator), c.value)
        << '"' << c.text << "\" decimals " << c.decimals << " useSeparator " << c.useSeparator;
    // Taking digit runs eight at a time reads the same.
    NumberReading runs{c.decimals, c.useSeparator, true};
    runs.digitRuns = true;
    EXPECT_EQ(WalkNumber<false>(c.text, runs, nullptr), c.value) << '"' << c.text << '"';
  }
}

// A whole number takes its integer part; the shape counts a minus sign's
// bytes as read.
TEST(ParseNumberTest, WholeNumbersAreNotRounded) {
  EXPECT_EQ(ParseWholeNumber("12.9"), 12);
  EXPECT_EQ(ParseNumber("12.9", 0, true), 13);
  NumberShape shape;
  EXPECT_EQ(WalkNumber<true>("\xE2\x88\x92"
                             "1.5",
                             {1, true, true}, &shape),
            -15);
  EXPECT_EQ(shape.consumed, 6u);
  EXPECT_EQ(WalkNumber<true>("1.239", {2, true, true}, &shape), 124);
  EXPECT_EQ(shape.consumed, 4u);  // the rounding digit is not read as part of it
}

// The noise of a binary fraction printed in full, and digits that are none.
TEST(BinaryTailStartTest, FindsTheNoiseOfDoublesPrintedInFull) {
  const struct {
    std::string_view integer, fraction;
    int start;
  } cases[] = {
      {"3", "1199999999999999999", 2},  // long double
      {"2", "1400000000000000001", 2},
      {"9", "630000000000001", 2},  // double
      {"9", "199999999999999", 1},
      {"0", "30000000000000004", 1},
      {"8", "0719999999999989997", 3},
      {"35", "158999999999999999", 3},
      {"3", "125", -1},                  // typed with a digit more
      {"3", "1299999", -1},              // too few digits for a double's
      {"0", "000000000000000123", -1},   // leading zeros are not significant
      {"1234567890123", "4500000", -1},  // no run of six
      {"1234567890123", "45000000", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BinaryTailStart(c.integer, c.fraction), c.start) << c.integer << '.' << c.fraction;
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

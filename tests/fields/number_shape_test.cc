#include "fields/number_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarvex::number_shape {
namespace {

// The parts of a shape as text, to compare a case in one line.
struct Parts {
  Sign sign;
  std::string_view integer;
  char separator;
  std::string_view fraction;
  int exponent;
  std::string_view number;  // without the spaces around it
  bool isNumber;
};

TEST(NumberShapeTest, ItemsShowTheirParts) {
  struct Case {
    std::string_view item;
    Grammar grammar;
    Parts parts;
  };
  const Grammar plain;
  const Grammar exponent{0, true};
  const Case cases[] = {
      {"12", plain, {Sign::kNone, "12", 0, "", 0, "12", true}},
      {"", plain, {Sign::kNone, "", 0, "", 0, "", false}},
      {"   ", plain, {Sign::kNone, "", 0, "", 0, "", false}},
      // Signs: plus, ASCII minus, U+2212, the en dash of the code pages.
      {"+7", plain, {Sign::kPlus, "7", 0, "", 0, "+7", true}},
      {"-7", plain, {Sign::kMinus, "7", 0, "", 0, "-7", true}},
      {"\xE2\x88\x92"
       "7",
       plain,
       {Sign::kMinus, "7", 0, "", 0,
        "\xE2\x88\x92"
        "7",
        true}},
      {"\x96"
       "7",
       plain,
       {Sign::kMinus, "7", 0, "", 0,
        "\x96"
        "7",
        true}},
      {"-", plain, {Sign::kMinus, "", 0, "", 0, "-", false}},
      {"--7", plain, {Sign::kMinus, "", 0, "", 0, "-", false}},
      {"- 7", plain, {Sign::kMinus, "", 0, "", 0, "-", false}},
      // An incomplete U+2212 is no sign.
      {"\xE2\x88"
       "7",
       plain,
       {Sign::kNone, "", 0, "", 0, "", false}},
      // Either decimal separator; digits on one side are enough.
      {"12.50", plain, {Sign::kNone, "12", '.', "50", 0, "12.50", true}},
      {"12,5", plain, {Sign::kNone, "12", ',', "5", 0, "12,5", true}},
      {".5", plain, {Sign::kNone, "", '.', "5", 0, ".5", true}},
      {"5.", plain, {Sign::kNone, "5", '.', "", 0, "5.", true}},
      {".", plain, {Sign::kNone, "", '.', "", 0, ".", false}},
      // A second separator ends the number.
      {"1.2.3", plain, {Sign::kNone, "1", '.', "2", 0, "1.2", false}},
      {"1,234.5", plain, {Sign::kNone, "1", ',', "234", 0, "1,234", false}},
      // Spaces around are no part of the number; inside, they end it.
      {"  -3,25 ", plain, {Sign::kMinus, "3", ',', "25", 0, "-3,25", true}},
      {"1 000", plain, {Sign::kNone, "1", 0, "", 0, "1", false}},
      // Junk after the digits.
      {"12a", plain, {Sign::kNone, "12", 0, "", 0, "12", false}},
      {"0x1F", plain, {Sign::kNone, "0", 0, "", 0, "0", false}},
      {"abc", plain, {Sign::kNone, "", 0, "", 0, "", false}},
      // Grouping by threes, only where asked.
      {"1 234 567", {' ', false}, {Sign::kNone, "1 234 567", 0, "", 0, "1 234 567", true}},
      {"1.234,50", {'.', false}, {Sign::kNone, "1.234", ',', "50", 0, "1.234,50", true}},
      {"-12,345.6", {',', false}, {Sign::kMinus, "12,345", '.', "6", 0, "-12,345.6", true}},
      // A group of other than three digits is no group.
      {"1 23", {' ', false}, {Sign::kNone, "1", 0, "", 0, "1", false}},
      {"1 2345", {' ', false}, {Sign::kNone, "1", 0, "", 0, "1", false}},
      {"1234 567", {' ', false}, {Sign::kNone, "1234", 0, "", 0, "1234", false}},
      {"12 ", {' ', false}, {Sign::kNone, "12", 0, "", 0, "12", true}},
      // With the group mark '.', the '.' is no decimal separator.
      {"1.23", {'.', false}, {Sign::kNone, "1", 0, "", 0, "1", false}},
      // An exponent, only where asked and only with its digits.
      {"1.5E+3", exponent, {Sign::kNone, "1", '.', "5", 3, "1.5E+3", true}},
      {"2e-4", exponent, {Sign::kNone, "2", 0, "", -4, "2e-4", true}},
      {"2e", exponent, {Sign::kNone, "2", 0, "", 0, "2", false}},
      {"2e+", exponent, {Sign::kNone, "2", 0, "", 0, "2", false}},
      {"e5", exponent, {Sign::kNone, "", 0, "", 0, "", false}},
      {"1e999999999", exponent, {Sign::kNone, "1", 0, "", 99999, "1e999999999", true}},
      {"1.5E+3", plain, {Sign::kNone, "1", '.', "5", 0, "1.5", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item));
    const Shape shape = ReadShape(c.item, c.grammar);
    EXPECT_EQ(shape.sign, c.parts.sign);
    EXPECT_EQ(shape.Integer(c.item), c.parts.integer);
    EXPECT_EQ(shape.separator, c.parts.separator);
    EXPECT_EQ(shape.Fraction(c.item), c.parts.fraction);
    EXPECT_EQ(shape.exponent, c.parts.exponent);
    EXPECT_EQ(shape.Number(c.item), c.parts.number);
    EXPECT_EQ(shape.IsNumber(), c.parts.isNumber);
  }
}

TEST(NumberShapeTest, DigitsAndGroupsAreCounted) {
  const Shape grouped = ReadShape("-1 234 567,5", {' ', false});
  EXPECT_EQ(grouped.integerDigits, 7u);
  EXPECT_EQ(grouped.groups, 2u);
  EXPECT_EQ(grouped.SignLength(), 1u);
  EXPECT_EQ(ReadShape("\xE2\x88\x92"
                      "5")
                .SignLength(),
            3u);
  EXPECT_FALSE(ReadShape("5").HasExponent());
  EXPECT_TRUE(ReadShape("5e1", {0, true}).HasExponent());
}

TEST(NumberShapeTest, BytesOfNumbers) {
  for (const char c : std::string_view("0123456789+-., ")) {
    EXPECT_TRUE(IsNumberByte(c)) << c;
    EXPECT_TRUE(IsNumberItemByte(c)) << c;
  }
  for (const char c : std::string_view("\x96\xE2\x88\x92")) {
    EXPECT_FALSE(IsNumberByte(c));
    EXPECT_TRUE(IsNumberItemByte(c));
  }
  for (const char c : std::string_view("aeE\t\"';/\xE9")) EXPECT_FALSE(IsNumberItemByte(c)) << c;
  EXPECT_TRUE(IsDigits("0012"));
  EXPECT_FALSE(IsDigits(""));
  EXPECT_FALSE(IsDigits("1.0"));
  EXPECT_TRUE(IsDigits("85901234567890"));
  for (const std::string_view item : {"8590123/567890", "85901234567:90", "8590123456789 ",
                                      "\xB8"
                                      "5901234"}) {
    EXPECT_FALSE(IsDigits(item)) << item;
  }
  EXPECT_EQ(MinusLength("\xE2\x88\x92"), 3u);
  EXPECT_EQ(MinusLength("\xE2\x88"), 0u);
}

}  // namespace
}  // namespace tarvex::number_shape

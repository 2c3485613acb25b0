#include "fields/csv_item.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fields/number_shape.h"

namespace tarvex::csv_item {
namespace {

// What the splitter makes of one line.
struct Split {
  std::vector<std::string_view> raw;
  std::vector<std::string> text;  // Item::AppendText
  std::vector<bool> whole;
};

Split SplitOf(std::string_view line, const Dialect& dialect) {
  Split split;
  ForEachItem(line, dialect, [&](const Item& item) {
    split.raw.push_back(item.raw);
    std::string text;
    item.AppendText(dialect.quote, text);
    split.text.push_back(text);
    split.whole.push_back(item.Whole());
  });
  return split;
}

TEST(CsvItemTest, LinesSplitIntoTheirItems) {
  struct Case {
    std::string_view line;
    Dialect dialect;
    std::vector<std::string_view> raw;
    std::vector<std::string> text;
    std::vector<bool> whole;
  };
  const Dialect semicolon{';', '"'};
  const Case cases[] = {
      {"", semicolon, {""}, {""}, {true}},
      {"1;2;3", semicolon, {"1", "2", "3"}, {"1", "2", "3"}, {true, true, true}},
      // Empty items, at the start, between and at the end.
      {";a;;", semicolon, {"", "a", "", ""}, {"", "a", "", ""}, {true, true, true, true}},
      // A separator inside quotes is text; a doubled quote is one.
      {R"(1;"a;b";"say ""x""")",
       semicolon,
       {"1", R"("a;b")", R"("say ""x""")"},
       {"1", "a;b", R"(say "x")"},
       {true, true, true}},
      {R"("";x)", semicolon, {R"("")", "x"}, {"", "x"}, {true, true}},
      // A quote inside an item opens nothing.
      {R"(ab"c;d)", semicolon, {R"(ab"c)", "d"}, {R"(ab"c)", "d"}, {true, true}},
      // What follows the closing quote belongs to the item, which is no
      // longer whole.
      {R"("a"b;c)", semicolon, {R"("a"b)", "c"}, {"ab", "c"}, {false, true}},
      // Never closed: the item ends with its line.
      {"\"open;1", semicolon, {"\"open;1"}, {"open;1"}, {false}},
      {"\"open\r\n2;3", semicolon, {"\"open"}, {"open"}, {false}},
      // A quoted item takes its line ends with it; one outside quotes ends the line.
      {"\"two\r\nlines\";1\r\n2",
       semicolon,
       {"\"two\r\nlines\"", "1"},
       {"two\r\nlines", "1"},
       {true, true}},
      {"a;b\nc", semicolon, {"a", "b"}, {"a", "b"}, {true, true}},
      {"a\r;b", semicolon, {"a"}, {"a"}, {true}},
      // Without a quote byte nothing is quoted; other control bytes are text.
      {R"("a;b")", {';', 0}, {R"("a)", R"(b")"}, {R"("a)", R"(b")"}, {true, true}},
      {"a\tb;c", semicolon, {"a\tb", "c"}, {"a\tb", "c"}, {true, true}},
      {"a\tb;c", {'\t', '"'}, {"a", "b;c"}, {"a", "b;c"}, {true, true}},
      {"'x,y',z", {',', '\''}, {"'x,y'", "z"}, {"x,y", "z"}, {true, true}},
      // A zero byte is text, or a line end where the dialect says so.
      {std::string_view("a\0b;c", 5),
       semicolon,
       {std::string_view("a\0b", 3), "c"},
       {std::string("a\0b", 3), "c"},
       {true, true}},
      {std::string_view("a\0b;c", 5), {';', '"', true}, {"a"}, {"a"}, {true}},
      // Bytes from 0x80 on never separate.
      {"a\x96"
       "b",
       {'\x96', '"'},
       {"a\x96"
        "b"},
       {"a\x96"
        "b"},
       {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const Split split = SplitOf(c.line, c.dialect);
    EXPECT_EQ(split.raw, c.raw);
    EXPECT_EQ(split.text, c.text);
    EXPECT_EQ(split.whole, c.whole);
  }
}

// Unquoted lines of every length, of the bytes that may end an item and
// those that may not, against the byte-by-byte split: the eight bytes
// looked at in a word and the blocks after them find the same ends.
TEST(CsvItemTest, ItemEndsAreFoundAsTheBytesOneByOne) {
  std::mt19937 random(20270105);
  const char alphabet[] = {'1',  'a',    ';',        ';',    '\t',   '\r',  '\n',
                           '\0', '\x01', '\x0D' + 1, '\x80', '\xBB', '\x8E'};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<int> rare(0, 12);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = static_cast<std::size_t>(round) % 90;
    std::string line(size, 'x');
    for (char& c : line) c = rare(random) == 0 ? alphabet[pick(random)] : 'x';
    for (const Dialect dialect :
         {Dialect{';', 0}, Dialect{';', 0, true}, Dialect{'\t', 0}, Dialect{'\xBB', 0}}) {
      std::vector<std::string_view> expected;
      std::size_t start = 0;
      for (std::size_t k = 0;; ++k) {
        const bool lineEnd = k == size || line[k] == '\r' || line[k] == '\n' ||
                             (line[k] == '\0' && dialect.zeroEndsLine);
        // A separator from 0x80 on separates nothing.
        const bool separates =
            line[k] == dialect.separator && static_cast<unsigned char>(dialect.separator) < 0x80;
        if (lineEnd || separates) {
          expected.push_back(std::string_view(line).substr(start, k - start));
          if (lineEnd) break;
          start = k + 1;
        }
      }
      SCOPED_TRACE(testing::PrintToString(line));
      EXPECT_EQ(SplitOf(line, dialect).raw, expected);
      if (line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos) {
        EXPECT_EQ(CountItems(line, dialect), expected.size());
      }
    }
  }
}

// Each item says where it is and where the next one begins; the last one
// where its line ends and the next line begins.
TEST(CsvItemTest, ItemsSayWhereTheNextLineBegins) {
  const std::string_view text = "1;\"a\r\nb\"\r\n2\n";
  const Dialect dialect{';', '"'};
  const Item first = NextItem(text, 0, dialect);
  EXPECT_EQ(first.begin, 0u);
  EXPECT_EQ(first.next, 2u);
  const Item second = NextItem(text, first.next, dialect);
  EXPECT_EQ(second.begin, 2u);
  EXPECT_EQ(second.Inside(), "a\r\nb");
  EXPECT_TRUE(second.Last());
  const LineEnd end = LineEndAfter(text, second);
  EXPECT_EQ(end.end, 8u);
  EXPECT_EQ(end.next, 10u);
  const Item third = NextItem(text, end.next, dialect);
  EXPECT_EQ(third.raw, "2");
  EXPECT_EQ(LineEndAfter(text, third).next, text.size());
  // At the end of the text: one empty item, the last.
  const Item none = NextItem(text, text.size(), dialect);
  EXPECT_TRUE(none.raw.empty());
  EXPECT_TRUE(none.Last());
}

// Which items of a line hold a byte no number has, a quoted item looked at
// inside its quotes.
TEST(CsvItemTest, NumberItemsAreTheItemsOfNumberBytes) {
  struct Case {
    std::string_view line;
    Dialect dialect;
    std::uint32_t items;
    std::uint64_t strangers;
  };
  const Case cases[] = {
      {"", {';', '"'}, 1, 0},
      {"12;-3,5; 4 ;x", {';', '"'}, 4, 0b1000},
      // The other minus signs are number bytes.
      {"\xE2\x88\x92"
       "1;\x96"
       "2;a",
       {';', '"'},
       3,
       0b100},
      // A quoted number is a number; its quotes, unquoted, are strangers.
      {R"("12,5";"a";7)", {';', '"'}, 3, 0b010},
      {R"("12,5";"a";7)", {';', 0}, 3, 0b011},
      // The separator inside quotes is text, and no number's.
      {R"("1;2";3)", {';', '"'}, 2, 0b01},
      {R"("1,5",3)", {',', '"'}, 2, 0},
      // Bytes after the closing quote are looked at too.
      {R"("1"x;2)", {';', '"'}, 2, 0b01},
      // Long enough for the blocks, with and without a quote in it.
      {"1;22;333;4444;55555;666666;x", {';', '"'}, 7, 0b1000000},
      {"1;22;333;4444;55555;666666;\"x\"", {';', '"'}, 7, 0b1000000},
      {"\"1;22;333;4444;55555\";666666;7", {';', '"'}, 3, 0b001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const byte_scan::NumberItems items = ScanNumberItems(c.line, c.dialect);
    EXPECT_EQ(items.items, c.items);
    EXPECT_EQ(items.strangers, c.strangers);
    EXPECT_FALSE(items.strangersBeyond);
  }
}

// Lines of every length, with and without a quote somewhere in them, so
// that both the blocks and the item walk answer: each as the bytes one by
// one say (a quote that opens no item is a stranger like any other byte).
TEST(CsvItemTest, NumberItemsOfEveryLengthAnswerAsTheBytesOneByOne) {
  std::mt19937 random(20270104);
  const char alphabet[] = {'1', '0', '9', ';', '.', ',', '-', '+', ' ', 'x', '\xE9', '\x96', '\t'};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  for (int round = 0; round < 2000; ++round) {
    const std::size_t size = static_cast<std::size_t>(round) % 100;
    std::string line(size, '5');
    for (char& c : line) c = alphabet[pick(random)];
    // A quote inside the last item opens nothing, but sends the line down the item walk.
    if (round % 2 == 1 && !line.empty() && line.front() != ';') line.insert(1, "\"");
    byte_scan::NumberItems expected;
    bool stranger = false;
    for (std::size_t k = 0; k <= line.size(); ++k) {
      if (k == line.size() || line[k] == ';') {
        expected.Close(stranger);
        stranger = false;
      } else {
        stranger = stranger || !number_shape::IsNumberItemByte(line[k]);
      }
    }
    const byte_scan::NumberItems items = ScanNumberItems(line, {';', '"'});
    EXPECT_EQ(items.items, expected.items) << line;
    EXPECT_EQ(items.strangers, expected.strangers) << line;
    EXPECT_EQ(items.strangersBeyond, expected.strangersBeyond) << line;
  }
}

}  // namespace
}  // namespace tarvex::csv_item

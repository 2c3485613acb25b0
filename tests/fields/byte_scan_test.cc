#include "fields/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fields/number_shape.h"

namespace tarvex::byte_scan {
namespace {

// Each scan against the byte-by-byte reading of what it promises, over
// buffers of every length up to a few blocks, from every start within a
// block, made mostly of the bytes each scan looks for.
TEST(ByteScanTest, BlocksAnswerAsTheBytesOneByOne) {
  std::mt19937 random(20261217);
  const std::uint8_t alphabet[] = {'1', 'a',  ' ',  ';',  ',',  '.', '-', '+', '\r', '\n', '\t',
                                   0,   0x1F, 0x7F, 0xFF, 0x80, '"', '9', '0', 'Z',  0x20};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<int> rare(0, 40);
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> bytes(160 + 16);
    // Mostly plain text, so that the blocks without any byte sought are many.
    for (std::uint8_t& b : bytes) b = rare(random) == 0 ? alphabet[pick(random)] : 'x';
    const std::size_t start = static_cast<std::size_t>(round) % 16;
    const std::size_t size = static_cast<std::size_t>(round / 16) % 161;
    const std::uint8_t* const p = bytes.data() + start;
    const std::uint8_t* const end = p + size;
    const char* const text = reinterpret_cast<const char*>(p);

    const std::uint8_t* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
    EXPECT_EQ(FindLineEnd(text, text + size), reinterpret_cast<const char*>(lineEnd));

    for (const std::uint8_t lowest : {std::uint8_t{1}, std::uint8_t{0x20}}) {
      const std::uint8_t* stop = p;
      while (stop < end && *stop >= lowest && *stop != ';') ++stop;
      EXPECT_EQ(FindTextStop(p, end, lowest, ';'), stop);
      // The bytes behind `end` up to the buffer's end may be loaded, never counted.
      EXPECT_EQ(FindTextStopWithin(p, end, bytes.data() + bytes.size(), lowest, ';'), stop);
      EXPECT_EQ(FindTextStopWithin(p, end, end, lowest, ';'), stop);
    }

    const std::uint8_t* control = p;
    while (control < end && *control >= 0x20 && *control != 0xFF) ++control;
    EXPECT_EQ(FindControlOr0xFF(p, end), control);

    bool printable = true;
    for (const std::uint8_t* q = p; q < end; ++q) {
      if ((*q < 0x20 && *q != '\r' && *q != '\n' && *q != '\t') || *q == 0x7F) printable = false;
    }
    EXPECT_EQ(IsPrintableText(p, size), printable);

    NumberItems expected;
    bool stranger = false;
    for (std::size_t k = 0; k <= size; ++k) {
      if (k == size || text[k] == ';') {
        if (stranger && expected.items < 64)
          expected.strangers |= std::uint64_t{1} << expected.items;
        if (stranger && expected.items >= 64) expected.strangersBeyond = true;
        ++expected.items;
        stranger = false;
      } else {
        const char c = text[k];
        stranger = stranger || !((c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' ||
                                 c == '.' || c == ' ');
      }
    }
    const NumberItems items = ScanNumberBlocks(text, size, ';');
    if (size < 16) {  // csv_item_test: the short lines
      EXPECT_EQ(items.items, 0u);
      continue;
    }
    EXPECT_EQ(items.items, expected.items);
    EXPECT_EQ(items.strangers, expected.strangers);
    EXPECT_EQ(items.strangersBeyond, expected.strangersBeyond);
  }
}

// Lines of numbers as a source holds them, long enough to cross the scan's
// 16-byte blocks and to run past the 64th item, against the byte-by-byte
// split; with ',' as the separator too, which is itself a byte of numbers.
TEST(ByteScanTest, NumberItemsOfLongLinesAnswerAsTheBytesOneByOne) {
  std::mt19937 random(20261218);
  for (const char separator : {';', ','}) {
    const char alphabet[] = {'1', '0', '9', ';',    ';',    '.',    ',',    '-',   '+',
                             ' ', 'x', '"', '\xE9', '\x96', '\xE2', '\x88', '\x92'};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
    std::uniform_int_distribution<int> rare(0, 30);
    for (int round = 0; round < 3000; ++round) {
      const std::size_t size = static_cast<std::size_t>(round) % 300;
      std::string line(size, '5');
      for (char& c : line)
        c = rare(random) < 6 ? alphabet[pick(random)] : "0123456789;"[rare(random) % 11];
      if (separator != ';') std::replace(line.begin(), line.end(), ';', separator);
      NumberItems expected;
      bool stranger = false;
      for (std::size_t k = 0; k <= size; ++k) {
        if (k == size || line[k] == separator) {
          expected.Close(stranger);
          stranger = false;
        } else {
          stranger = stranger || !number_shape::IsNumberItemByte(line[k]);
        }
      }
      const NumberItems items = ScanNumberBlocks(line.data(), size, separator);
      if (size < 16) continue;
      EXPECT_EQ(items.items, expected.items) << line;
      EXPECT_EQ(items.strangers, expected.strangers) << line;
      EXPECT_EQ(items.strangersBeyond, expected.strangersBeyond) << line;
    }
  }
}

// Items from the 65th on are only said to hold a stranger, not which.
TEST(ByteScanTest, ItemsBeyondTheSixtyFourthAreCountedTogether) {
  std::string line(70, ';');
  line[66] = 'x';  // item 66 (from 0), where the separator was
  const NumberItems items = ScanNumberBlocks(line.data(), line.size(), ';');
  EXPECT_EQ(items.items, 70u);
  EXPECT_EQ(items.strangers, 0u);
  EXPECT_TRUE(items.strangersBeyond);
  line[66] = ';';
  line[5] = 'x';  // item 5
  EXPECT_EQ(ScanNumberBlocks(line.data(), line.size(), ';').strangers, std::uint64_t{1} << 5);
}

}  // namespace
}  // namespace tarvex::byte_scan

#include "fields/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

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
    std::vector<std::uint8_t> bytes(64 + 16);
    // Mostly plain text, so that the blocks without any byte sought are many.
    for (std::uint8_t& b : bytes) b = rare(random) == 0 ? alphabet[pick(random)] : 'x';
    const std::size_t start = static_cast<std::size_t>(round) % 16;
    const std::size_t size = static_cast<std::size_t>(round / 16) % 65;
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
    }

    const std::uint8_t* control = p;
    while (control < end && *control >= 0x20 && *control != 0xFF) ++control;
    EXPECT_EQ(FindControlOr0xFF(p, end), control);

    bool printable = true;
    for (const std::uint8_t* q = p; q < end; ++q) {
      if ((*q < 0x20 && *q != '\r' && *q != '\n' && *q != '\t') || *q == 0x7F) printable = false;
    }
    EXPECT_EQ(IsPrintableText(p, size), printable);

    const std::size_t blocks = size / 16;
    std::vector<NumberBlock> masks(blocks + 1);
    ClassifyNumberBlocks(text, blocks, ';', masks.data());
    for (std::size_t b = 0; b < blocks; ++b) {
      for (unsigned i = 0; i < 16; ++i) {
        const char c = text[b * 16 + i];
        const bool number =
            (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.' || c == ' ';
        EXPECT_EQ((masks[b].separators >> i) & 1u, c == ';' ? 1u : 0u);
        EXPECT_EQ((masks[b].strangers >> i) & 1u, c != ';' && !number ? 1u : 0u);
      }
    }
  }
}

}  // namespace
}  // namespace tarvex::byte_scan

/*
 * Checks the codec that reads and writes integers, BCD digits, bit fields, floats and text at
 * given offsets of a byte buffer. Most tests put a few known bytes behind a codec, make one call
 * and compare the value or the whole buffer. The contract they pin down is uneven by design: reads
 * outside the image give zeros, while writes outside the buffer raise an error and store nothing.
 * Filler bytes such as 0xEE and 0xAA reveal stores beyond a field.
 */
#include "fields/buffer_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "fields/codec_errors.h"
#include "tests/support/codec_error.h"

namespace tarvex {
namespace {

using testing::CodecErrorOf;

using Bytes = std::vector<std::uint8_t>;

// A codec whose read and write buffer is one record of the given bytes, as a
// destination table has it.
class RecordCodec {
 public:
  // The codec is built from m_bytes, not from the parameter, which has been moved from by then. It
  // points into this object's vector, so a copied RecordCodec would have a codec still aimed at
  // the original's bytes.
  explicit RecordCodec(Bytes bytes)
      : m_bytes(std::move(bytes)), m_codec(m_bytes.data(), m_bytes.size()) {
    m_codec.SetWriteBuffer(m_bytes.data(), m_bytes.size());
  }
  CBufferCodec& codec() { return m_codec; }
  const Bytes& bytes() const { return m_bytes; }

 private:
  // Has to be declared before m_codec, whose constructor takes this vector's pointer and size.
  Bytes m_bytes;
  CBufferCodec m_codec;
};

TEST(BufferCodecTest, ReadIntByteOrderAndSignExtension) {
  const Bytes bytes = {0x34, 0x12, 0xFE};
  CBufferCodec codec(bytes.data(), bytes.size());
  EXPECT_EQ(codec.ReadInt(0, 2, false, false), 0x1234u);
  EXPECT_EQ(codec.ReadInt(0, 2, false, true), 0x3412u);
  // The single byte 0xFE is -2 when signed and is extended to all 64 bits; unsigned it is 254.
  EXPECT_EQ(codec.ReadInt(2, 1, true, false), 0xFFFFFFFFFFFFFFFEu);
  EXPECT_EQ(codec.ReadInt(2, 1, false, false), 254u);
  EXPECT_EQ(codec.ReadInt(0, 0, true, false), 0u);
}

TEST(BufferCodecTest, ReadsPastTheEndOfTheImageAsZero) {
  const Bytes bytes = {0x11, 0x22};
  CBufferCodec codec(bytes.data(), bytes.size());
  EXPECT_EQ(codec.ReadInt(1, 4, false, false), 0x22u);
  // The position before the buffer counts as a zero low byte, so 0x11 lands in the second byte:
  // 0x1100.
  EXPECT_EQ(codec.ReadInt(-1, 2, false, false), 0x1100u);
  EXPECT_EQ(codec.ReadInt(100, 8, true, false), 0u);
  // The bytes past the end count as zero digits and are not dropped: 22, 00, 00 makes 220000.
  EXPECT_EQ(codec.ReadBcd(1, 3, true), 220000u);
  EXPECT_EQ(codec.ReadDelimitedText(0, 0, false, ';'), "\x11\x22");
  EXPECT_EQ(codec.ReadFixedText(1, 10), "\x22");
}

// Every width at every offset of a buffer, in its middle (where whole words
// are loaded) and at its end (where the bytes beyond read as zero).
TEST(BufferCodecTest, ReadIntTakesOnlyItsOwnBytes) {
  Bytes bytes(16);
  // Sixteen different bytes, so a wrong offset changes the value. The first eight and the last
  // have their top bit set and the others do not, which gives signed reads both cases.
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = static_cast<std::uint8_t>(0x81 + 17 * k);
  CBufferCodec codec(bytes.data(), bytes.size());
  for (int offset = 0; offset < 16; ++offset) {
    for (std::uint8_t size = 0; size <= 8; ++size) {
      std::uint64_t expected = 0;
      for (int k = 0; k < size && offset + k < 16; ++k) {
        expected |= std::uint64_t{bytes[static_cast<std::size_t>(offset + k)]} << (8 * k);
      }
      EXPECT_EQ(codec.ReadInt(offset, size, false, false), expected) << offset << " " << int{size};
      // Size 8 is left out because there is nothing above it to fill, and a shift by 64 would be
      // undefined. A field running past the end has zeros on top: two bytes at offset 15 read
      // 0x0080, which stays 128 even when signed.
      if (size > 0 && size < 8 && (expected >> (8 * size - 1)) & 1) {
        expected |= ~std::uint64_t{0} << (8 * size);
      }
      EXPECT_EQ(codec.ReadInt(offset, size, true, false), expected) << offset << " " << int{size};
    }
  }
}

TEST(BufferCodecTest, WriteIntTruncatesToItsSize) {
  RecordCodec record(Bytes(3, 0));
  EXPECT_EQ(record.codec().WriteInt(0, 2, 0x123456, false), 2);
  EXPECT_EQ(record.bytes(), (Bytes{0x56, 0x34, 0x00}));
  // The high byte goes first here: 0xAB replaces the 0x34 of the previous write and 0xCD follows
  // it.
  record.codec().WriteInt(1, 2, 0xABCD, true);
  EXPECT_EQ(record.bytes(), (Bytes{0x56, 0xAB, 0xCD}));

  // The two writes fill bytes 1 to 12 and end exactly at the buffer's end; byte 0 must keep its
  // 0xEE.
  RecordCodec wide(Bytes(13, 0xEE));
  EXPECT_EQ(wide.codec().WriteInt(1, 4, 0x1122334455667788, false), 4);
  EXPECT_EQ(wide.codec().WriteInt(5, 8, 0x0102030405060708, false), 8);
  EXPECT_EQ(wide.bytes(),
            (Bytes{0xEE, 0x88, 0x77, 0x66, 0x55, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
}

TEST(BufferCodecTest, WritesOutsideTheBufferAreRefusedBeforeAnyStore) {
  RecordCodec record(Bytes(4, 0xAA));
  CBufferCodec& codec = record.codec();
  // Each write starts before or runs past the four bytes. The bit field covers bits 6 to 9 from
  // byte 3 and so needs a fifth byte. In the last case the suffix is not cut to the field's
  // length: 1 and 11 characters do not fit.
  const std::function<void()> writes[] = {
      [&] { codec.WriteInt(2, 4, 0, false); },
      [&] { codec.WriteInt(-1, 1, 0, false); },
      [&] { codec.WriteBcd(3, 2, 99, true); },
      [&] { codec.WriteBits(3, 6, 4, 0, false, false); },
      [&] { codec.WriteFloat(1, 4, CFloatValue::FromSingle(1.0f)); },
      [&] { codec.WriteText(2, 3, "ab", {}); },
      [&] { codec.WriteText(2, 0, "ab", ";"); },  // the closing zero does not fit
      [&] { codec.WriteText(0, 2, "a", "long suffix"); },
  };
  for (const auto& write : writes) {
    EXPECT_EQ(CodecErrorOf(write), kCodecOutsideBuffer);
    EXPECT_EQ(record.bytes(), Bytes(4, 0xAA));
  }
}

TEST(BufferCodecTest, MissingBuffersAndOversizedFieldsAreMisuse) {
  CBufferCodec noBuffers(nullptr, 0);
  EXPECT_EQ(CodecErrorOf([&] { noBuffers.ReadInt(0, 1, false, false); }), kCodecNoBuffer);
  EXPECT_EQ(CodecErrorOf([&] { noBuffers.ReadBcd(0, 1, true); }), kCodecNoBuffer);
  EXPECT_EQ(CodecErrorOf([&] { noBuffers.ReadDelimitedText(0, 0, true, ';'); }), kCodecNoBuffer);
  EXPECT_EQ(CodecErrorOf([&] { noBuffers.WriteInt(0, 1, 0, false); }), kCodecNoBuffer);
  EXPECT_EQ(CodecErrorOf([&] { noBuffers.WriteText(0, 0, "a", {}); }), kCodecNoBuffer);
  EXPECT_EQ(noBuffers.GetBuffer(), nullptr);

  const Bytes image(16, 0);
  // Constructing a codec gives it an image to read but no write buffer, so a write fails even
  // though the bytes are there.
  CBufferCodec readOnly(image.data(), image.size());
  EXPECT_EQ(CodecErrorOf([&] { readOnly.WriteBcd(0, 1, 1, true); }), kCodecNoBuffer);
  EXPECT_EQ(CodecErrorOf([&] { readOnly.ReadInt(0, 9, false, false); }), kCodecTooWide);
  EXPECT_EQ(CodecErrorOf([&] { readOnly.ReadFloat(0, 9); }), kCodecTooWide);
  // Two limits apply to bit fields: first bit plus width may be at most 64, and the width at most
  // 63. So 3 + 62 is refused, as is a width of 64 from bit 0, while 1 + 63 passes.
  EXPECT_EQ(CodecErrorOf([&] { readOnly.ReadBits(0, 3, 62, false, false); }), kCodecTooWide);
  EXPECT_EQ(CodecErrorOf([&] { readOnly.ReadBits(0, 0, 64, false, false); }), kCodecTooWide);
  EXPECT_EQ(CodecErrorOf([&] { readOnly.ReadBits(0, 1, 63, false, false); }), 0);
}

TEST(BufferCodecTest, BcdDigitsInBothNibbleOrders) {
  const Bytes bytes = {0x12, 0x34, 0x56, 0xFA};
  CBufferCodec codec(bytes.data(), bytes.size());
  EXPECT_EQ(codec.ReadBcd(0, 3, true), 123456u);
  // With the nibbles swapped each byte gives its low digit first: 12 34 56 is read as 21 43 65.
  EXPECT_EQ(codec.ReadBcd(0, 3, false), 214365u);
  // Nibbles are weighted as they stand: 15 * 10 + 10 is 160.
  EXPECT_EQ(codec.ReadBcd(3, 1, true), 160u);  // nibbles 15 and 10 are not checked
  EXPECT_EQ(codec.ReadBcd(0, 0, true), 0u);

  RecordCodec record(Bytes(3, 0));
  // Three bytes hold six digits, so the leading 1 of 1234567 is lost without an error.
  EXPECT_EQ(record.codec().WriteBcd(0, 3, 1234567, true), 3);
  EXPECT_EQ(record.bytes(), (Bytes{0x23, 0x45, 0x67}));
  record.codec().WriteBcd(0, 3, 1234567, false);
  EXPECT_EQ(record.bytes(), (Bytes{0x32, 0x54, 0x76}));

  // Every digit of the largest number, and zeros before it.
  RecordCodec wide(Bytes(11, 0xEE));
  wide.codec().WriteBcd(0, 11, 18446744073709551615u, true);
  EXPECT_EQ(wide.bytes(),
            (Bytes{0x00, 0x18, 0x44, 0x67, 0x44, 0x07, 0x37, 0x09, 0x55, 0x16, 0x15}));
}

TEST(BufferCodecTest, BitFieldsSpanBytesAndKeepTheirNeighbours) {
  const Bytes bytes = {0x80, 0x01, 0xE0};
  CBufferCodec codec(bytes.data(), bytes.size());
  // The field takes bit 7 of byte 0 as its low bit and bit 0 of byte 1 as its high bit; both are
  // set, giving 3.
  EXPECT_EQ(codec.ReadBits(0, 7, 2, false, false), 3u);
  EXPECT_EQ(codec.ReadBits(2, 5, 3, false, false), 7u);
  EXPECT_EQ(codec.ReadBits(0, 15, 1, false, false), 0u);  // bit 15 is bit 7 of byte 1
  EXPECT_EQ(codec.ReadBits(0, 8, 1, false, false), 1u);
  EXPECT_EQ(codec.ReadBits(2, 5, 3, true, false), 7u);

  RecordCodec record(Bytes{0x1F});
  // 5 shifted up by five is 0xA0, which joins the kept low bits 0x1F to make 0xBF. The result is
  // the number of bits, not of bytes.
  EXPECT_EQ(record.codec().WriteBits(0, 5, 3, 5, false, false), 3);
  EXPECT_EQ(record.bytes(), Bytes{0xBF});

  RecordCodec spanning(Bytes{0xFF, 0xFF});
  spanning.codec().WriteBits(0, 6, 4, 0, false, false);
  EXPECT_EQ(spanning.bytes(), (Bytes{0x3F, 0xFC}));

  RecordCodec mirrored(Bytes{0x00});
  // Mirrored within its three bits, 001 is stored as 100, which is 0x04.
  mirrored.codec().WriteBits(0, 0, 3, 1, true, false);
  EXPECT_EQ(mirrored.bytes(), Bytes{0x04});
}

TEST(BufferCodecTest, MirrorBitsReversesTheLowBits) {
  EXPECT_EQ(MirrorBits(0b001, 3), 0b100u);
  EXPECT_EQ(MirrorBits(0b110100, 6), 0b001011u);
  EXPECT_EQ(MirrorBits(0xFF, 0), 0u);
  EXPECT_EQ(MirrorBits(1, 64), 0x8000000000000000u);
}

TEST(BufferCodecTest, FloatsByTaggedSize) {
  RecordCodec record(Bytes(12, 0));
  CBufferCodec& codec = record.codec();
  EXPECT_EQ(codec.WriteFloat(0, 4, CFloatValue::FromSingle(1.5f)), 4);
  EXPECT_EQ(codec.WriteFloat(4, 8, CFloatValue::FromDouble(-2.25)), 8);
  EXPECT_DOUBLE_EQ(codec.ReadFloat(0, 4), 1.5);
  EXPECT_DOUBLE_EQ(codec.ReadFloat(4, 8), -2.25);
  EXPECT_DOUBLE_EQ(codec.ReadFloat(0, 2), 0.0);
  // The value carries its own size, and a double is refused for a four-byte field instead of being
  // narrowed.
  EXPECT_EQ(CodecErrorOf([&] { codec.WriteFloat(0, 4, CFloatValue::FromDouble(1.0)); }),
            kCodecFloatSizeMismatch);
  EXPECT_EQ(codec.WriteFloat(0, 0, CFloatValue{}), 0);

  CFloatValue value;
  const float single = 3.0f;
  // Two bytes are no float size: the load fails and leaves the value empty, reading as 0.0.
  EXPECT_FALSE(value.Load(&single, 2));
  EXPECT_EQ(value.tag, 0);
  EXPECT_DOUBLE_EQ(value.AsDouble(), 0.0);
  EXPECT_TRUE(value.Load(&single, 4));
  EXPECT_DOUBLE_EQ(value.AsDouble(), 3.0);
  value.Clear();
  EXPECT_EQ(value.tag, 0);
}

TEST(BufferCodecTest, DelimitedTextStopsAtTerminatorZeroOrControl) {
  const Bytes bytes = {'1', '2', ';', '3', '4', 0, 'A', 'B', 0x0D, 0xC8, 0xE8};
  CBufferCodec codec(bytes.data(), bytes.size());
  EXPECT_EQ(codec.ReadDelimitedText(0, 0, true, ';'), "12");
  // A length above 0 caps the text before the terminator is reached; with 0 it runs to the
  // terminator, a zero byte or the image's end.
  EXPECT_EQ(codec.ReadDelimitedText(0, 1, true, ';'), "1");
  EXPECT_EQ(codec.ReadDelimitedText(3, 0, true, ';'), "34");
  EXPECT_EQ(codec.ReadDelimitedText(6, 0, true, ';'), "AB");
  // Without the stop at control characters, the 0x0D is part of the text, which then runs to the
  // end of the image.
  EXPECT_EQ(codec.ReadDelimitedText(6, 0, false, ';'), "AB\x0D\xC8\xE8");
  // Bytes 0x80-0xFF are ordinary text.
  EXPECT_EQ(codec.ReadDelimitedText(9, 0, true, ';'), "\xC8\xE8");
  // Fixed text takes the ';' as an ordinary character but still ends at a zero byte, as the next
  // line shows.
  EXPECT_EQ(codec.ReadFixedText(0, 4), "12;3");
  EXPECT_EQ(codec.ReadFixedText(3, 10), "34");
  EXPECT_EQ(codec.ReadFixedText(0, 0), "");
}

struct WriteTextCase {
  std::uint16_t length;
  const char* text;
  const char* suffix;
  Bytes expected;
  std::uint16_t result;
};

TEST(BufferCodecTest, WriteTextFixedAndVariableForms) {
  // A length pads with zeros or cuts, and a cut text gets no closing zero. Length 0 writes text,
  // suffix and a closing zero that the result leaves out: "AB" with ";" stores four bytes and
  // returns 3. The remaining 0xEE bytes must be untouched.
  const WriteTextCase cases[] = {
      {4, "AB", "", {'A', 'B', 0, 0, 0xEE, 0xEE}, 4},
      {4, "ABCDEF", "", {'A', 'B', 'C', 'D', 0xEE, 0xEE}, 4},
      {0, "AB", ";", {'A', 'B', ';', 0, 0xEE, 0xEE}, 3},
      {0, "", "\r\n", {'\r', '\n', 0, 0xEE, 0xEE, 0xEE}, 2},
      {4, "A", ";", {'A', ';', 0, 0, 0xEE, 0xEE}, 4},
  };
  for (const WriteTextCase& c : cases) {
    RecordCodec record(Bytes(6, 0xEE));
    EXPECT_EQ(record.codec().WriteText(0, c.length, c.text, c.suffix), c.result) << c.text;
    EXPECT_EQ(record.bytes(), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace tarvex

/*
 * Checks that a field codec turns record bytes and text items into numbers, reals and texts, and
 * back again, as a ProtocolEntry lays them out. Source wraps an image to decode, while Destination
 * wraps a zeroed buffer that can be encoded into and then decoded from. Tests pass a cursor by
 * pointer: delimited fields move it past their item, fixed fields leave it alone, so consecutive
 * reads or writes share one cursor. Hand-written cases pin exact bytes, values and result flags.
 * Seeded random cases compare the codec with a simple byte-by-byte rule or with a second route
 * through the codec.
 */
#include "fields/field_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/plu_record.h"
#include "fields/codec_errors.h"
#include "fields/read_notes.h"
#include "tests/support/codec_error.h"
#include "tests/support/small_random.h"

namespace tarvex {
namespace {

using testing::CodecErrorOf;

// Builds a table row by hand. With minimum and maximum both zero a number is not restricted: 99 is
// read unchanged for kFieldVatLevel below. For kKindBits the `decimals` argument holds the
// position of the lowest bit instead of a decimal count. The bias is added when writing and taken
// off when reading, so a bias of -1 stores 8 as 7.
ProtocolEntry Entry(CodecKind kind, int fieldId, std::uint8_t offset, std::uint8_t width,
                    std::uint8_t decimals = 0, DelimiterMode delimiter = kDelimFixed,
                    std::uint8_t minimum = 0, std::uint8_t maximum = 0,
                    std::uint8_t defaultValue = 0, std::int8_t bias = 0) {
  // The braces fill the entry by position, so this order must follow the member order of
  // ProtocolEntry. The cast is needed because braces refuse to narrow an int implicitly.
  return ProtocolEntry{kind,         static_cast<std::int8_t>(fieldId),
                       offset,       width,
                       decimals,     delimiter,
                       minimum,      maximum,
                       defaultValue, bias};
}

// A source codec over a text or binary image, configured like a table's.
class Source {
 public:
  // A C string passed as the image ends at its first zero byte. Binary images that contain zeros
  // have to come in as a std::string built with an explicit length.
  explicit Source(std::string image, std::int8_t decimals = 2, bool useSeparator = true,
                  char itemSeparator = ';', char stringSeparator = 0)
      : m_image(std::move(image)),
        m_codec(reinterpret_cast<const std::uint8_t*>(m_image.data()), m_image.size()) {
    // Casting through an unsigned byte hands a separator such as '\xA4' over as 164 and not as a
    // negative number.
    m_codec.SetTextOptions(decimals, useSeparator, static_cast<std::uint8_t>(itemSeparator),
                           static_cast<std::uint8_t>(stringSeparator), '\r');
  }
  CFieldCodec& codec() { return m_codec; }

 private:
  // Must stay declared before m_codec: members are initialised in declaration order, and the codec
  // is built from this string's data pointer and size.
  std::string m_image;
  CFieldCodec m_codec;
};

// A destination codec over a record buffer (read and write buffer alike).
class Destination {
 public:
  // The zero fill matters twice: Text() needs a zero byte to find the end of what was written, and
  // tests can tell untouched bytes from written ones.
  explicit Destination(std::size_t size = 64, std::int8_t decimals = 2, char stringSeparator = 0)
      : m_buffer(size, 0), m_codec(m_buffer.data(), m_buffer.size()) {
    // Reading and writing share the same memory, so a test can decode what it has just encoded
    // without building a second codec.
    m_codec.SetWriteBuffer(m_buffer.data(), m_buffer.size());
    m_codec.SetTextOptions(decimals, 1, ';', static_cast<std::uint8_t>(stringSeparator), '\r');
  }
  CFieldCodec& codec() { return m_codec; }
  // Tests change bytes in place through this reference. Growing the vector could move its storage
  // away from the pointers given to the codec, so its size has to stay fixed.
  std::vector<std::uint8_t>& buffer() { return m_buffer; }
  // The bytes written so far, up to the first zero.
  std::string Text() const { return std::string(reinterpret_cast<const char*>(m_buffer.data())); }
  // Takes a count because binary fields may contain zero bytes, at which Text() would stop.
  std::string Bytes(std::size_t count) const {
    return std::string(reinterpret_cast<const char*>(m_buffer.data()), count);
  }

 private:
  // Declared before m_codec for the same reason as the image in Source: the codec is constructed
  // from this vector's storage.
  std::vector<std::uint8_t> m_buffer;
  CFieldCodec m_codec;
};

// The return value is the decimal count that was kept: 4 lies above the range and becomes 0, while
// -1 and 3 are kept. The getters are checked after the third call, so they must show that call's
// separators.
TEST(FieldCodecTest, SetTextOptionsKeepsOnlyDecimalsMinusOneToThree) {
  Destination d;
  EXPECT_EQ(d.codec().SetTextOptions(4, 1, ';', 0, '\r'), 0);
  EXPECT_EQ(d.codec().SetTextOptions(-1, 1, ';', 0, '\r'), -1);
  EXPECT_EQ(d.codec().SetTextOptions(3, 0, ',', '"', '\r'), 3);
  EXPECT_FALSE(d.codec().UseDecimalSeparator());
  EXPECT_EQ(d.codec().ItemSeparator(), ',');
  EXPECT_EQ(d.codec().StringSeparator(), '"');
}

// `text` is decoded to `value`, and `value` is encoded to `written`, so one row covers both
// directions.
struct QuantityCase {
  const char* text;
  std::int64_t value;
  const char* written;
};

// An explicit sign moves the value 1,000,000,000 away from zero, so that a signed quantity can be
// told from a plain one. "+12.500" is 12500 thousandths and reads as 1000012500, "-2.000" reads as
// -1000002000, and the unsigned "7.000" stays 7000. Writing turns the offset back into the sign.
TEST(FieldCodecTest, QuantityMarkersExtendTheRange) {
  const ProtocolEntry stock = Entry(kKindQuantity, kFieldStock, 0, 11, 3);
  const QuantityCase cases[] = {
      {"+12.500", 1000012500, "+12.500"},
      {"-2.000", -1000002000, "-2.000"},
      {"7.000", 7000, "7.000"},
      {"-0.500", -1000000500, "-0.500"},
  };
  for (const QuantityCase& c : cases) {
    Source source(c.text);
    std::int32_t cursor = 0;
    EXPECT_EQ(source.codec().DecodeNumber(stock, &cursor), c.value) << c.text;
    Destination destination;
    cursor = 0;
    destination.codec().EncodeNumber(stock, &cursor, c.value);
    EXPECT_EQ(destination.Text(), c.written) << c.text;
  }
  // A negative value above the marker range has no form: it is written as zero.
  Destination destination;
  std::int32_t cursor = 0;
  destination.codec().EncodeNumber(stock, &cursor, -5);
  EXPECT_EQ(destination.Text(), "0.000");
}

// Numbers and texts are shortened differently when they do not fit. Later writes reuse the same
// buffer, which works because a padded field fills its full width and so replaces the earlier
// digits.
TEST(FieldCodecTest, PaddedNumberKinds) {
  Destination spaces;
  std::int32_t cursor = 0;
  const ProtocolEntry plu = Entry(kKindSpacePadded, kFieldPluNumber, 0, 5);
  EXPECT_EQ(spaces.codec().EncodeNumber(plu, &cursor, 42), 5);
  EXPECT_EQ(spaces.Text(), "   42");
  EXPECT_EQ(spaces.codec().DecodeNumber(plu, &cursor), 42);

  Destination zeros;
  // A number too long for its field keeps its leading digits: 123456 in four characters becomes
  // 1234, not 3456.
  zeros.codec().EncodeNumber(Entry(kKindZeroPadded, kFieldExtra18, 0, 4), &cursor, 123456);
  EXPECT_EQ(zeros.Text(), "1234");
  zeros.codec().EncodeNumber(Entry(kKindZeroPadded, kFieldExtra18, 0, 4), &cursor, 12);
  EXPECT_EQ(zeros.Text(), "0012");

  Destination barcode;
  // A text drops surplus leading zeros before any digit is cut. "001234567" has nine characters
  // for seven places, loses its two zeros and stays whole, while "98765432" has no zero to give up
  // and loses its last digit.
  barcode.codec().EncodeText(Entry(kKindZeroPadded, kFieldBarcode, 0, 7), &cursor, "001234567");
  EXPECT_EQ(barcode.Text(), "1234567");
  barcode.codec().EncodeText(Entry(kKindZeroPadded, kFieldBarcode, 0, 7), &cursor, "98765432");
  EXPECT_EQ(barcode.Text(), "9876543");
  barcode.codec().EncodeText(Entry(kKindZeroPadded, kFieldBarcode, 0, 7), &cursor, "42");
  EXPECT_EQ(barcode.Text(), "0000042");
  // Offset 1 with width 5 covers bytes 1 to 5 of the "0000042" left by the previous write. The
  // first 0 and the final 2 lie outside the field and must survive, which gives "0   ab2".
  EXPECT_EQ(barcode.codec().EncodeText(Entry(kKindSpacePadded, kFieldBarcode, 1, 5), &cursor, "ab"),
            5);
  EXPECT_EQ(barcode.Text(), "0   ab2");
  EXPECT_EQ(cursor, 0);  // fixed fields leave the cursor alone
}

// The default 7 lies above the maximum 6, and for this field id it stands for level 0. Writing 0
// stores 7, and reading 7 gives 0 again, while a level in range such as 3 is stored as it is. The
// four bits can also hold 12, which reads as 0 too.
TEST(FieldCodecTest, VatLevelDefaultAboveRangeMeansWithoutVat) {
  const ProtocolEntry vat = Entry(kKindBits, kFieldVatLevel, 0, 4, 0, kDelimFixed, 0, 6, 7);
  Destination d;
  std::int32_t cursor = 0;
  d.codec().EncodeNumber(vat, &cursor, 0);
  EXPECT_EQ(d.buffer()[0], 7);
  EXPECT_EQ(d.codec().DecodeNumber(vat, &cursor), 0);
  d.codec().EncodeNumber(vat, &cursor, 3);
  EXPECT_EQ(d.buffer()[0], 3);
  EXPECT_EQ(d.codec().DecodeNumber(vat, &cursor), 3);
  d.buffer()[0] = 12;  // out of range: "without VAT", not the default
  EXPECT_EQ(d.codec().DecodeNumber(vat, &cursor), 0);

  // Another field id with the same bytes gets the default.
  const ProtocolEntry other = Entry(kKindBits, kFieldSalesUnit, 0, 4, 0, kDelimFixed, 0, 6, 7);
  EXPECT_EQ(d.codec().DecodeNumber(other, &cursor), 7);
}

// The range applies to the value before the bias on writing and after it on reading. That is how 1
// to 8 fit in three bits: 8 is in range, becomes 7, and is shifted to bit 5. A stored 0 reads back
// as 1.
TEST(FieldCodecTest, BiasAndRangeMirrorEachOther) {
  const ProtocolEntry unit = Entry(kKindBits, kFieldSalesUnit, 0, 3, 5, kDelimFixed, 1, 8, 1, -1);
  Destination d(1);
  std::int32_t cursor = 0;
  d.codec().EncodeNumber(unit, &cursor, 8);
  EXPECT_EQ(d.buffer()[0], 7 << 5);
  d.codec().EncodeNumber(unit, &cursor, 9);  // out of range: default 1, stored as 0
  EXPECT_EQ(d.buffer()[0], 0);
  EXPECT_EQ(d.codec().DecodeNumber(unit, &cursor), 1);
  // 0x1F sets the five bits below the field. Writing 4 stores 3 in the top three bits, so the byte
  // must become 0x60 | 0x1F, which is 0x7F.
  d.buffer()[0] = 0x1F;  // neighbouring bits stay when writing
  d.codec().EncodeNumber(unit, &cursor, 4);
  EXPECT_EQ(d.buffer()[0], 3 << 5 | 0x1F);
}

// Taken as a range, these bytes would mean 232 to 3, which no number can satisfy, and reads would
// fall back to the default 0. The value 12345 also exceeds the 1000 held there, so neither
// direction enforces that limit.
TEST(FieldCodecTest, PluNumberIgnoresTheRangeBytes) {
  // Bytes 6-8 hold the largest PLU number (1000 here), not a range.
  const ProtocolEntry plu = Entry(kKindText, kFieldPluNumber, 0, 5, 0, kDelimFixed, 0xE8, 0x03, 0);
  Source source("12345");
  std::int32_t cursor = 0;
  EXPECT_EQ(source.codec().DecodeNumber(plu, &cursor), 12345);
  Destination d;
  d.codec().EncodeNumber(plu, &cursor, 12345);
  EXPECT_EQ(d.Text(), "12345");
}

// The range 9 to 9 excludes 123. The write ignores it and produces "123;", yet reading the same
// item back applies it and yields the default 0, so this value does not survive a round trip.
TEST(FieldCodecTest, StockSkipsTheWriteRangeButNotTheReadRange) {
  const ProtocolEntry stock = Entry(kKindText, kFieldStock, 0, 0, 0, kDelimItem, 9, 9, 0);
  Destination d;
  std::int32_t cursor = 0;
  d.codec().EncodeNumber(stock, &cursor, 123);
  EXPECT_EQ(d.Text(), "123;");
  // The write left the cursor behind the item, so it goes back to 0 to read that item again.
  cursor = 0;
  EXPECT_EQ(d.codec().DecodeNumber(stock, &cursor), 0);  // 123 is outside 9..9
}

// Item mode consumes the separator but leaves a line end in place, so "4\r\n" advances by 1. Line
// mode consumes everything up to and including the line end, whether that is CR LF, a lone LF or a
// lone CR. Fixed mode reads the value without moving the cursor.
TEST(FieldCodecTest, DelimiterModesMoveTheCursor) {
  // `advance` is how far the cursor must have moved from 0 after a single read.
  struct Case {
    const char* image;
    ProtocolEntry entry;
    std::int64_t value;
    std::int32_t advance;
  };
  // In "7;2" with width 2 the separator ends the number, so the value is 7, but a fixed-width item
  // still takes both bytes. In "5;6\r\n" line mode reads 5 and then skips ";6" together with the
  // line end, five bytes in total.
  const Case cases[] = {
      {"12.50;3", Entry(kKindText, kFieldPrice, 0, 0, kRunDecimals, kDelimItem), 1250, 6},
      {"5\r\n", Entry(kKindText, kFieldVatLevel, 0, 0, 0, kDelimLine), 5, 3},
      {"5\n", Entry(kKindText, kFieldVatLevel, 0, 0, 0, kDelimLine), 5, 2},
      {"5;6\r\n", Entry(kKindText, kFieldVatLevel, 0, 0, 0, kDelimLine), 5, 5},
      {"5\r7", Entry(kKindText, kFieldVatLevel, 0, 0, 0, kDelimLine), 5, 2},
      {"011", Entry(kKindText, kFieldFlag6, 0, 1, 0, kDelimFixedWidth), 0, 1},
      {"7;2", Entry(kKindZeroPadded, kFieldDepartment, 0, 2, 0, kDelimFixedWidth), 7, 2},
      {"12", Entry(kKindZeroPadded, kFieldDepartment, 0, 2, 0, kDelimFixedWidth), 12, 2},
      {"99;1", Entry(kKindText, kFieldVatLevel, 0, 0, 0, kDelimFixed), 99, 0},
      {"4;\r\n", Entry(kKindText, kFieldVatLevel, 0, 0, 0, kDelimItem), 4, 2},
      {"4\r\n", Entry(kKindText, kFieldVatLevel, 0, 0, 0, kDelimItem), 4, 1},
  };
  for (const Case& c : cases) {
    Source source(c.image);
    std::int32_t cursor = 0;
    EXPECT_EQ(source.codec().DecodeNumber(c.entry, &cursor), c.value) << c.image;
    EXPECT_EQ(cursor, c.advance) << c.image;
  }
}

// Reading a text item walks it once and goes on scanning for the separator
// from where the text stopped: the cursor must move exactly as the separate
// full scan (SkipSeparator) moves it, whatever bytes surround the item.
TEST(FieldCodecTest, ReadingAnItemMovesTheCursorAsTheFullScan) {
  const char alphabet[] = {'a', '1', ';', ',', '\r', '\n', '\t', '\x01', ' ', '"', '\xE9', '\0'};
  // A constant seed makes the images the same on each run, so a failing image can be reproduced.
  testing::SmallRandom next(2026);
  for (int round = 0; round < 20000; ++round) {
    std::string image(next() % 48, 'x');
    for (char& c : image) {
      // Twelve of the twenty possible picks replace the byte and the other eight leave the 'x', so
      // special bytes often stand next to each other.
      if (const std::uint32_t pick = next() % 20; pick < std::size(alphabet)) c = alphabet[pick];
    }
    const auto delimiter = static_cast<DelimiterMode>(1 + next() % 4);
    const auto width = static_cast<std::uint8_t>(next() % 4 == 0 ? 0 : next() % 9);
    // The start may lie beyond the end of a short or empty image. The expected text is then empty,
    // and the cursor must still agree with the scan.
    const auto start = static_cast<std::uint8_t>(next() % 4);
    const char itemSeparator = next() % 2 ? ';' : ',';
    const char quote = next() % 3 == 0 ? '"' : 0;
    const bool quoted = next() % 2 == 0;
    for (const CodecKind kind : {kKindText, kKindSpacePadded, kKindWindowsText}) {
      Source source(image, 2, true, itemSeparator, quote);
      const ProtocolEntry entry = Entry(kind, kFieldName, start, width, 0, delimiter);
      std::int32_t cursor = 0;
      // The entry's offset gives the start and the cursor begins at 0. Afterwards the cursor
      // therefore holds just the bytes skipped, which is what SkipSeparator returns for the same
      // start.
      const std::string text = source.codec().DecodeText(entry, &cursor, quoted);
      // The text by the byte rule: from the field (after an opening quote)
      // up to a control byte or the terminator, at most `width` bytes.
      std::size_t from = start;
      char terminator = itemSeparator;
      // An opening quote is dropped, and then the closing quote ends the text in place of the item
      // separator. The width is counted from behind the quote, so the quote does not use up a
      // character.
      if (quoted && quote != 0 && from < image.size() && image[from] == quote) {
        ++from;
        terminator = quote;
      }
      std::string expected;
      for (std::size_t k = from; k < image.size() && (width == 0 || k - from < width); ++k) {
        if (static_cast<unsigned char>(image[k]) < 0x20 || image[k] == terminator) break;
        expected += image[k];
      }
      // If the text is nothing but spaces, find_first_not_of returns npos and erase removes the
      // whole string, so a blank padded item is expected to read as empty.
      if (kind == kKindSpacePadded) expected.erase(0, expected.find_first_not_of(' '));
      ASSERT_EQ(text, expected) << "image \"" << image << "\"";
      ASSERT_EQ(cursor, source.codec().SkipSeparator(start, width, delimiter))
          << "image \"" << image << "\" delimiter " << int{delimiter} << " width " << int{width}
          << " start " << int{start};
    }
  }
}

// Skipping a field counts the bytes up to and with its separator, byte by
// byte: the block scans over long plain runs must stop exactly there too,
// with quotes, length limits, line ends, NULs and separators at or beyond
// 0x80 (which never match).
TEST(FieldCodecTest, SkippingAFieldCountsAsTheByteWalk) {
  // The rule, one byte at a time (bytes compared as signed characters).
  const auto walk = [](const std::string& image, int start, int maxLength, int sep, int quote) {
    // Bytes past the end read as 0, which the walk treats as the end of the data. The signed
    // conversion makes 0xA4 equal to -92 while `sep` holds 164, and so such a separator cannot
    // match.
    const auto at = [&](std::size_t k) {
      return k < image.size() ? int{static_cast<signed char>(image[k])} : 0;
    };
    std::size_t k = static_cast<std::size_t>(start);
    int n = 0;
    bool inQuotes = false;
    // The opening quote counts as one byte. For "a;b"; with its quotes the count runs 1 for the
    // quote, 4 after a;b, 5 after the closing quote and 6 with the separator.
    if (quote != 0 && at(k) == quote) {
      n = 1;
      ++k;
      inQuotes = true;
    }
    for (;;) {
      const int c = at(k);
      if (c == 0) return n;
      // A line end is consumed only when the caller scans for one, which `sep == '\r'` signals.
      // Otherwise it stays in place for the next field, and the count stops in front of it.
      if (c == '\n') return sep == '\r' ? n + 1 : n;
      if (c == '\r') return sep != '\r' ? n : at(k + 1) == '\n' ? n + 2 : n + 1;
      if (inQuotes && c == quote) {
        // Two quotes in a row are an escaped quote: both are counted and the walk stays inside the
        // quotes. A single one closes them and falls through to be counted as a normal byte, after
        // which the separator can match again.
        if (maxLength == 0 && at(k + 1) == quote) {
          k += 2;
          n += 2;
          continue;
        }
        inQuotes = false;
      } else if (!inQuotes && c == sep) {
        return n + 1;
      }
      ++k;
      ++n;
      // A limit of 0 means no limit. Otherwise the count stops once that many bytes are passed,
      // even if a separator comes next.
      if (maxLength != 0 && --maxLength == 0) return n;
    }
  };
  const char rare[] = {';', ',', '\r', '\n', '\t', '\x01', '\x0C', '"', '\xA4', '\xE9', '\0', ' '};
  testing::SmallRandom next(1712);
  for (int round = 0; round < 20000; ++round) {
    // Mostly long plain runs, so that the block scans take part.
    std::string image(next() % 80, 'x');
    for (char& c : image) {
      // Only 12 of 64 picks replace the byte, against 12 of 20 in the test above, so the plain
      // runs are longer here.
      if (const std::uint32_t pick = next() % 64; pick < std::size(rare)) c = rare[pick];
    }
    const char itemSeparator = next() % 3 == 0 ? '\xA4' : next() % 2 ? ';' : ',';
    const char quote = next() % 3 == 0 ? '"' : 0;
    Source source(image, 2, true, itemSeparator, quote);
    const auto start = static_cast<int>(next() % 6);
    const auto width = static_cast<std::uint8_t>(next() % 3 == 0 ? 0 : next() % 40);
    const int sep = static_cast<unsigned char>(itemSeparator);
    const int q = static_cast<unsigned char>(quote);
    // The random width is handed to SkipSeparator in all four modes, but the walk gets it for the
    // fixed-width mode alone. The other three must therefore ignore it. Quotes likewise count only
    // in the quoted item mode, though the codec knows the quote character throughout.
    const std::pair<int, int> cases[] = {
        {kDelimFixedWidth, walk(image, start, width, sep, 0)},
        {kDelimItem, walk(image, start, 0, sep, 0)},
        {kDelimLine, walk(image, start, 0, '\r', 0)},
        {kDelimQuotedItem, walk(image, start, 0, sep, q)},
    };
    for (const auto& [mode, expected] : cases) {
      ASSERT_EQ(source.codec().SkipSeparator(start, width, mode), expected)
          << "image \"" << image << "\" mode " << mode << " width " << int{width} << " start "
          << start << " separator " << sep << " quote " << q;
    }
  }
}

// Plain digits are read without the general text walk: the value and the
// cursor must be exactly those of reading the item as text and parsing it,
// whatever bytes, widths, separators and delimiter modes surround it.
TEST(FieldCodecTest, NumberFieldsReadAsTheirTextParsed) {
  const char alphabet[] = {'1', '2', '0', '9',  ' ',  ';',  ',',    '.',
                           '-', '+', 'a', '\r', '\n', '\0', '\x96', '5'};
  testing::SmallRandom next(1216);
  for (int round = 0; round < 20000; ++round) {
    std::string image(next() % 24, '7');
    for (char& c : image) {
      if (const std::uint32_t pick = next() % 24; pick < std::size(alphabet)) c = alphabet[pick];
    }
    // Takes the values 0 to 4, one more mode than the text test, which starts at 1. SkipSeparator
    // refuses 5 and -1, as a later test checks.
    const auto delimiter = static_cast<DelimiterMode>(next() % 5);
    const auto width = static_cast<std::uint8_t>(next() % 3 == 0 ? 0 : next() % 12);
    const auto start = static_cast<std::uint8_t>(next() % 3);
    // A space, a digit and a tab are deliberate choices: they collide with padding, with the
    // number itself and with control bytes. With '5' as the separator, the item "157" ends after
    // the 1, and a fast digit loop must stop there as well.
    const char separators[] = {';', ',', ' ', '5', '\t'};
    const char itemSeparator = separators[next() % std::size(separators)];
    // kFieldPrice is an amount scaled by the decimals, while the other three are whole numbers, so
    // both ways of parsing are compared.
    const int fields[] = {kFieldPluNumber, kFieldDepartment, kFieldExtra21, kFieldPrice};
    const int field = fields[next() % std::size(fields)];
    for (const CodecKind kind : {kKindText, kKindSpacePadded, kKindZeroPadded}) {
      Source source(image, 2, true, itemSeparator);
      const ProtocolEntry entry = Entry(kind, field, start, width, kRunDecimals, delimiter);
      // The text read has its own cursor, so that both reads start at 0 and can be compared
      // without affecting each other.
      std::int32_t textCursor = 0;
      const std::string text = source.codec().DecodeText(entry, &textCursor, false);
      std::int32_t cursor = 0;
      ASSERT_EQ(source.codec().DecodeNumber(entry, &cursor),
                source.codec().ParseFieldNumber(text, field, kRunDecimals))
          << "image \"" << image << "\" kind " << int{kind} << " field " << field;
      ASSERT_EQ(cursor, textCursor) << "image \"" << image << "\" delimiter " << int{delimiter}
                                    << " width " << int{width} << " start " << int{start};
    }
  }
}

// Number items of a column read one after another: their values, and what
// the reading notes of each, whether the number is walked where it stands
// or its item is located first (a control byte or the item separator
// behind the digits ends the text as it ends the item).
TEST(FieldCodecTest, NumberItemsAreReadAndNotedAsWritten) {
  // `notes` lists the kinds of the notes in the order in which they were made, and `otherWriter`
  // is a counter kept apart from that list.
  struct Case {
    const char* image;
    CodecKind kind;
    int field;
    std::uint8_t width;
    DelimiterMode delimiter;
    bool useSeparator;
    char itemSeparator;
    std::vector<std::int64_t> values;
    std::vector<ReadNote::Kind> notes;
    std::uint32_t otherWriter;
  };
  // The offset by which an explicit sign moves a quantity away from zero: "+5" with three decimals
  // becomes 1000005000 and "-3" becomes -1000003000.
  constexpr auto kMarker = 1'000'000'000;
  // "1.255" has one decimal too many and rounds to 126, with a kNumberForm note. In the department
  // column 2.5 reads as 2 and x as 0, and the column gets two kNotWhole notes. With width 3, "007"
  // followed by the shorter "07" gives 7 twice but raises `otherWriter` to 1.
  const Case cases[] = {
      {"12.30;7;0,5;", kKindText, kFieldPrice, 0, kDelimItem, true, ';', {1230, 700, 50}, {}, 0},
      // Without the separator every digit is a minor unit: a column that
      // writes some amounts with it and others without is noted.
      {"12.30;5;",
       kKindText,
       kFieldPrice,
       0,
       kDelimItem,
       false,
       ';',
       {1230, 5},
       {ReadNote::kNumberForm},
       0},
      {"1.255;-2;",
       kKindText,
       kFieldPrice,
       0,
       kDelimItem,
       true,
       ';',
       {126, -200},
       {ReadNote::kNumberForm},
       0},
      {"3;2.5;x;-4;",
       kKindText,
       kFieldDepartment,
       0,
       kDelimItem,
       true,
       ';',
       {3, 2, 0, -4},
       {ReadNote::kNotWhole, ReadNote::kNotWhole},
       0},
      // The text ends at the item separator or a control byte, before the
      // number would: the amount is scaled as its text alone.
      {"1.5,2,", kKindText, kFieldStock, 0, kDelimItem, true, ',', {1500, 2000}, {}, 0},
      {"1.5\r", kKindText, kFieldPrice, 4, kDelimFixed, true, ';', {150}, {}, 0},
      {"  42;", kKindSpacePadded, kFieldExtra21, 0, kDelimItem, true, ';', {42}, {}, 0},
      {"007;07;", kKindZeroPadded, kFieldExtra21, 3, kDelimItem, true, ';', {7, 7}, {}, 1},
      {"+5;-3;",
       kKindQuantity,
       kFieldStock,
       0,
       kDelimItem,
       true,
       ';',
       {kMarker + 5000, -kMarker - 3000},
       {},
       0},
      {"12\r\n", kKindText, kFieldExtra21, 0, kDelimLine, true, ';', {12}, {}, 0},
  };
  for (const Case& c : cases) {
    Source source(c.image, 2, c.useSeparator, c.itemSeparator);
    ReadNotes notes;
    // Has to happen before the first read, because notes are collected while the numbers are
    // decoded.
    source.codec().SetReadNotes(&notes);
    // Stock is given three decimals of its own. The other fields use kRunDecimals and so take the
    // two decimals set on the Source.
    const std::uint8_t decimals = c.field == kFieldStock ? 3 : kRunDecimals;
    const ProtocolEntry entry = Entry(c.kind, c.field, 0, c.width, decimals, c.delimiter);
    std::int32_t cursor = 0;
    // The cursor is not reset between items, so a wrong advance in one item also spoils the values
    // after it.
    for (const std::int64_t expected : c.values) {
      EXPECT_EQ(source.codec().DecodeNumber(entry, &cursor), expected) << c.image;
    }
    std::vector<ReadNote::Kind> kinds;
    for (const ReadNote& note : notes.notes) kinds.push_back(note.kind);
    EXPECT_EQ(kinds, c.notes) << c.image;
    EXPECT_EQ(notes.otherWriter, c.otherWriter) << c.image;
  }
}

// Binary fields are read and written with whole-word loads where the
// buffer allows: at every position, in the middle of a buffer and at its
// end, they must give what the byte-wise buffer operations give.
TEST(FieldCodecTest, BinaryFieldsMatchTheBufferOperationsEverywhere) {
  std::vector<std::uint8_t> image(20);
  // The multiplier is odd, so the 20 bytes all differ, and a load from a wrong position does not
  // go unnoticed among equal bytes.
  for (std::size_t k = 0; k < image.size(); ++k)
    image[k] = static_cast<std::uint8_t>(0x9D * k + 0x5B);
  // The top bit is set and the bits are mixed. The loop below takes the highest `width` bits, for
  // example 0xF0 for width 8. Its widths run from 1 to 36, so the shift stays below 64 and the
  // result is not negative.
  const std::uint64_t value = 0xF0E1D2C3B4A59687;
  // Offsets near 19 let the wider fields run over the end of the 20 bytes. Reads there must still
  // return a value, the same one that ReadInt or ReadBits returns.
  for (int offset = 0; offset < 20; ++offset) {
    for (std::uint8_t width = 1; width <= 8; ++width) {
      for (const CodecKind kind : {kKindSigned, kKindUnsigned}) {
        const ProtocolEntry entry =
            Entry(kind, kFieldPrice, static_cast<std::uint8_t>(offset), width);
        CFieldCodec codec(image.data(), image.size());
        std::int32_t cursor = 0;
        ASSERT_EQ(static_cast<std::uint64_t>(codec.DecodeNumber(entry, &cursor)),
                  codec.ReadInt(offset, width, kind == kKindSigned, false))
            << offset << " " << int{width};
      }
    }
    // Positions go up to 39, so a bit field can begin several bytes behind its offset and end
    // within yet another byte.
    for (std::uint8_t position = 0; position < 40; position += 3) {
      for (std::uint8_t width = 1; width <= 40; width += 7) {
        const ProtocolEntry entry =
            Entry(kKindBits, kFieldExtra19, static_cast<std::uint8_t>(offset), width, position);
        // Both codecs write, so they get separate copies of the image. Comparing the full copies
        // afterwards also shows a change to a neighbouring bit.
        std::vector<std::uint8_t> field = image, buffer = image;
        CFieldCodec fieldCodec(field.data(), field.size());
        CBufferCodec bufferCodec(buffer.data(), buffer.size());
        std::int32_t cursor = 0;
        // Rounds the last bit up to whole bytes. At offset 18 and position 3, width 8 needs (3 + 8
        // + 7) / 8 = 2 bytes and just fits, while width 15 needs 3 and reaches byte 21 of 20.
        const bool inside = offset + (position + width + 7) / 8 <= 20;
        ASSERT_EQ(static_cast<std::uint64_t>(fieldCodec.DecodeNumber(entry, &cursor)),
                  bufferCodec.ReadBits(offset, position, width, false, false))
            << offset << " " << int{position} << " " << int{width};
        fieldCodec.SetWriteBuffer(field.data(), field.size());
        bufferCodec.SetWriteBuffer(buffer.data(), buffer.size());
        const std::int64_t stored = static_cast<std::int64_t>(value >> (64 - width));
        // Unlike a read, a write that does not fit must raise an error, so there is no written
        // result to compare.
        if (!inside) {
          EXPECT_EQ(CodecErrorOf([&] { fieldCodec.EncodeNumber(entry, &cursor, stored); }),
                    kCodecOutsideBuffer);
          continue;
        }
        fieldCodec.EncodeNumber(entry, &cursor, stored);
        bufferCodec.WriteBits(offset, position, width, static_cast<std::uint64_t>(stored), false,
                              false);
        ASSERT_EQ(field, buffer) << offset << " " << int{position} << " " << int{width};
      }
    }
  }
}

// A number's write says what it did exactly where the field cannot give
// the value back: clamped beyond a binary field's bytes or digits, cut
// where its text is longer than the field.
TEST(FieldCodecTest, WriteResultsMarkNumbersAFieldCannotHold) {
  struct Case {
    CodecKind kind;
    std::uint8_t width;
    std::int64_t value;
    FieldResult result;
  };
  // The limits follow from the width: one signed byte holds -128 to 127, and nine BCD bytes hold
  // 18 digits. Widths with no binary form, such as 0, 9 or 10 BCD bytes, report a clamp even for 0
  // or 1. An unsigned 8-byte field takes -1 as exact, since all 64 bits are kept. A minus sign
  // uses a place, so -12 fits three characters and -123 does not.
  const Case cases[] = {
      {kKindSigned, 1, 127, kStepExact},
      {kKindSigned, 1, 128, kStepClamped},
      {kKindSigned, 1, -128, kStepExact},
      {kKindSigned, 1, -129, kStepClamped},
      {kKindSigned, 2, 32767, kStepExact},
      {kKindSigned, 2, 32768, kStepClamped},
      {kKindSigned, 8, INT64_MIN, kStepExact},
      {kKindSigned, 9, 0, kStepClamped},
      {kKindUnsigned, 1, 255, kStepExact},
      {kKindUnsigned, 1, 256, kStepClamped},
      {kKindUnsigned, 1, -1, kStepClamped},
      {kKindUnsigned, 8, -1, kStepExact},
      {kKindUnsigned, 0, 0, kStepClamped},
      {kKindBits, 3, 7, kStepExact},
      {kKindBits, 3, 8, kStepClamped},
      {kKindBcd, 2, 9999, kStepExact},
      {kKindBcd, 2, 10000, kStepClamped},
      {kKindBcd, 2, -1, kStepClamped},
      {kKindBcd, 9, 999'999'999'999'999'999, kStepExact},
      {kKindBcd, 9, 1'000'000'000'000'000'000, kStepClamped},
      {kKindBcd, 10, 1, kStepClamped},
      // Padded text: a zero-padded number too long for its field is cut.
      {kKindZeroPadded, 3, 123, kStepExact},
      {kKindZeroPadded, 3, 7, kStepExact},
      {kKindZeroPadded, 3, 12345, kStepCut},
      {kKindZeroPadded, 3, -12, kStepExact},
      {kKindZeroPadded, 3, -123, kStepCut},
      {kKindSpacePadded, 3, 999, kStepExact},
      {kKindSpacePadded, 3, 1000, kStepCut},
      {kKindText, 2, 99, kStepExact},
      {kKindText, 2, 100, kStepCut},
  };
  for (const Case& c : cases) {
    Destination destination(16);
    const ProtocolEntry entry = Entry(c.kind, kFieldExtra21, 0, c.width);
    std::int32_t cursor = 0;
    // Catches a raised error so that the loop goes on, and ignores its code: what counts here is
    // the result that the codec recorded.
    CodecErrorOf([&] { destination.codec().EncodeNumber(entry, &cursor, c.value); });
    const auto where = [&] {
      return "kind " + std::to_string(c.kind) + " width " + std::to_string(c.width) + " value " +
             std::to_string(c.value);
    };
    EXPECT_EQ(destination.codec().WriteResults(), c.result) << where();
    // Inexact() covers every result but kStepExact, while NumberCut() is true just for a number
    // whose text was cut, not for one that was clamped.
    EXPECT_EQ(destination.codec().Inexact(), c.result != kStepExact) << where();
    EXPECT_EQ(destination.codec().NumberCut(), c.result == kStepCut) << where();
  }
}

// The other steps of a write say what they did too: a range's default, a
// quantity's marker that cannot hold the value, a fraction a whole field
// drops, a text a reader would stop in or that a number field cannot hold.
// A text's result is no number's cut.
TEST(FieldCodecTest, WriteResultsSayWhatEachStepDid) {
  // These entries have to outlive the lambdas below, which capture them by reference. The range of
  // `vat` is 0 to 6 with default 0, so writing 7 is reported as kStepDefaulted.
  const ProtocolEntry vat = Entry(kKindText, kFieldVatLevel, 0, 1, 0, kDelimItem, 0, 6, 0);
  const ProtocolEntry quantity = Entry(kKindQuantity, kFieldStock, 0, 12, 3, kDelimItem);
  const ProtocolEntry integer = Entry(kKindSigned, kFieldExtra21, 0, 4);
  const ProtocolEntry name = Entry(kKindText, kFieldName, 0, 5, 0, kDelimItem);
  const ProtocolEntry bcd = Entry(kKindBcd, kFieldBarcode, 0, 7);
  // The write is a function because the rows call different encoders: for numbers, reals and
  // texts.
  struct Case {
    const char* what;
    std::function<void(CFieldCodec&, std::int32_t*)> write;
    FieldResult result;
    bool numberCut;
  };
  const Case cases[] = {
      {"vat in range", [&](CFieldCodec& c, std::int32_t* at) { c.EncodeNumber(vat, at, 6); },
       kStepExact, false},
      {"vat out of range", [&](CFieldCodec& c, std::int32_t* at) { c.EncodeNumber(vat, at, 7); },
       kStepDefaulted, false},
      {"quantity beyond its marker",
       [&](CFieldCodec& c, std::int32_t* at) { c.EncodeNumber(quantity, at, -5); }, kStepClamped,
       false},
      {"fraction dropped",
       [&](CFieldCodec& c, std::int32_t* at) { c.EncodeReal(integer, at, 2.5); }, kStepRounded,
       false},
      {"whole real", [&](CFieldCodec& c, std::int32_t* at) { c.EncodeReal(integer, at, 2.0); },
       kStepExact, false},
      {"text too long", [&](CFieldCodec& c, std::int32_t* at) { c.EncodeText(name, at, "Apples"); },
       kStepCut, false},
      {"text holding the separator",
       [&](CFieldCodec& c, std::int32_t* at) { c.EncodeText(name, at, "a;b"); }, kStepCut, false},
      {"digits in a number field",
       [&](CFieldCodec& c, std::int32_t* at) { c.EncodeText(bcd, at, "8590001"); }, kStepExact,
       false},
      {"letters in a number field",
       [&](CFieldCodec& c, std::int32_t* at) { c.EncodeText(bcd, at, "85x"); }, kStepUnmapped,
       false},
  };
  for (const Case& c : cases) {
    Destination destination(32);
    std::int32_t cursor = 0;
    c.write(destination.codec(), &cursor);
    EXPECT_EQ(destination.codec().WriteResults(), c.result) << c.what;
    EXPECT_EQ(destination.codec().NumberCut(), c.numberCut) << c.what;
    // Clearing must bring the recorded result back to kStepExact, so that one codec can report on
    // several writes separately.
    destination.codec().ClearInexact();
    EXPECT_EQ(destination.codec().WriteResults(), kStepExact) << c.what;
  }
}

// The cursor carries over from read to read. With no separators in the data, the width of 1 alone
// moves it on, which splits "011" into three flags.
TEST(FieldCodecTest, FixedWidthFlagsReadOneCharacterEach) {
  Source source("011");
  const ProtocolEntry flag = Entry(kKindText, kFieldFlag6, 0, 1, 0, kDelimFixedWidth, 0, 1);
  std::int32_t cursor = 0;
  EXPECT_EQ(source.codec().DecodeNumber(flag, &cursor), 0);
  EXPECT_EQ(source.codec().DecodeNumber(flag, &cursor), 1);
  EXPECT_EQ(source.codec().DecodeNumber(flag, &cursor), 1);
  EXPECT_EQ(cursor, 3);
}

// The delimiter mode decides how far the cursor moves, and the last argument of DecodeText decides
// how the text is cut out.
TEST(FieldCodecTest, QuotedItems) {
  const ProtocolEntry name = Entry(kKindWindowsText, kFieldName, 0, 0, 0, kDelimQuotedItem);
  Source quoted("\"a;b\";next", 2, true, ';', '"');
  std::int32_t cursor = 0;
  EXPECT_EQ(quoted.codec().DecodeText(name, &cursor, true), "a;b");
  EXPECT_EQ(cursor, 6);

  Source unquotedRead("\"a;b\";next", 2, true, ';', '"');
  cursor = 0;
  // Without the quoted flag the text keeps its opening quote and ends at the inner separator. The
  // cursor still moves by 6, because the skip follows the quotes on its own.
  EXPECT_EQ(unquotedRead.codec().DecodeText(name, &cursor, false), "\"a");
  EXPECT_EQ(cursor, 6);

  Destination withQuotes(64, 2, '"');
  cursor = 0;
  // Four letters, two quotes and the separator make 7. This mode adds quotes even though "Milk"
  // does not need them, and leaves them out when the string separator is 0.
  EXPECT_EQ(withQuotes.codec().EncodeText(name, &cursor, "Milk"), 7);
  EXPECT_EQ(withQuotes.Text(), "\"Milk\";");
  Destination without;
  cursor = 0;
  without.codec().EncodeText(name, &cursor, "Milk");
  EXPECT_EQ(without.Text(), "Milk;");
  // Numbers are never quoted.
  Destination number(64, 2, '"');
  cursor = 0;
  number.codec().EncodeNumber(Entry(kKindText, kFieldPluNumber, 0, 0, 0, kDelimQuotedItem), &cursor,
                              7);
  EXPECT_EQ(number.Text(), "7;");
}

// A padded item that needs quotes in a quoted CSV is padded as it is
// unquoted; one too long loses leading zeros before it is cut.
TEST(FieldCodecTest, QuotedItemsArePaddedAsUnquotedOnes) {
  struct Case {
    CodecKind kind;
    std::string text;
    std::string written;
    bool inexact;
  };
  // The width of 14 counts the characters of the value, not the enclosing quotes or the doubling
  // of an inner quote. "00012;345678901" has 15 characters and gives up one zero without loss.
  // "12;34567890123456" has 17 and no leading zero, so three digits are cut and the write is
  // inexact.
  const Case cases[] = {
      {kKindZeroPadded, "12;3", "\"000000000012;3\";", false},
      {kKindZeroPadded, "12345", "00000000012345;", false},
      {kKindZeroPadded, "00012;345678901", "\"0012;345678901\";", false},
      {kKindZeroPadded, "12;34567890123456", "\"12;34567890123\";", true},
      {kKindZeroPadded, "a\"b", "\"00000000000a\"\"b\";", false},
      {kKindSpacePadded, "1;2", "\"           1;2\";", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Destination d(64, 2, '"');
    // With item quoting on, a kDelimItem field gets quotes only where the content needs them:
    // "12345" is written bare, while a text with a separator or a quote in it is enclosed.
    d.codec().SetItemQuoting(true);
    std::int32_t cursor = 0;
    d.codec().EncodeText(Entry(c.kind, kFieldBarcode, 0, 14, 0, kDelimItem), &cursor, c.text);
    EXPECT_EQ(d.Text(), c.written);
    EXPECT_EQ(d.codec().Inexact(), c.inexact);
  }
}

TEST(FieldCodecTest, ScanFieldComparesSeparatorsAsSignedCharacters) {
  // The literal is split because a hex escape takes in as many hex digits as follow, so "\xA7cd"
  // would be read as one escape that swallows the c and d.
  Source source(
      "ab\xA7"
      "cd\xA7");
  EXPECT_EQ(source.codec().ScanField(0, 0, 0xA7, 0), 6);  // never matches at 0x80 and above
  // The count includes the separator: a, b, the high byte and the c make 4. With a limit of 2 the
  // scan stops before it gets there.
  EXPECT_EQ(source.codec().ScanField(0, 0, 'c', 0), 4);
  EXPECT_EQ(source.codec().ScanField(0, 2, 'c', 0), 2);
  Source lineEnds("ab\ncd");
  EXPECT_EQ(lineEnds.codec().ScanField(0, 0, ';', 0), 2);  // line end left for later
  EXPECT_EQ(lineEnds.codec().ScanField(0, 0, '\r', 0), 3);
}

// The three writes share a cursor and return the bytes they wrote including their ending: 3 + 6 +
// 8 = 17. A line field ends in CR LF instead of the item separator.
TEST(FieldCodecTest, WritesTextItemsAndLines) {
  Destination d;
  std::int32_t cursor = 0;
  const ProtocolEntry plu = Entry(kKindText, kFieldPluNumber, 0, 0, 0, kDelimItem);
  const ProtocolEntry price = Entry(kKindText, kFieldPrice, 0, 0, kRunDecimals, kDelimItem);
  const ProtocolEntry stock = Entry(kKindText, kFieldStock, 0, 0, 3, kDelimLine);
  EXPECT_EQ(d.codec().EncodeNumber(plu, &cursor, 17), 3);
  EXPECT_EQ(d.codec().EncodeNumber(price, &cursor, 1250), 6);
  EXPECT_EQ(d.codec().EncodeNumber(stock, &cursor, -2500), 8);
  EXPECT_EQ(cursor, 17);
  EXPECT_EQ(d.Text(), "17;12.50;-2.500\r\n");

  // An unknown delimiter mode makes a write return 0 and leave the cursor and buffer alone.
  // Reading a number with one raises kCodecBadArgument instead, as a later test shows.
  const ProtocolEntry badMode = Entry(kKindText, kFieldPluNumber, 0, 0, 0, DelimiterMode{7});
  EXPECT_EQ(d.codec().EncodeNumber(badMode, &cursor, 1), 0);
  EXPECT_EQ(cursor, 17);
  EXPECT_EQ(d.Text(), "17;12.50;-2.500\r\n");
}

// A fixed text field holds its text and zeros up to its width, whatever the
// buffer held before, and no byte beside it changes.
TEST(FieldCodecTest, FixedTextFieldsAreZeroedBehindTheirTextAndNoFurther) {
  // A non-zero filler reveals both a zero missing inside the field and a stray write outside it.
  constexpr std::uint8_t kOld = 0xAA;
  // An odd start, so that block writes are also tested from an unaligned position.
  constexpr std::size_t kAt = 3;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (std::size_t width = 1; width <= 40; ++width) {
    // Goes from an empty text to one two characters too long, which covers padding, an exact fit
    // and cutting for each width. The 52 letters are enough for the longest case of 42.
    for (std::size_t length = 0; length <= width + 2; ++length) {
      SCOPED_TRACE("width " + std::to_string(width) + ", text of " + std::to_string(length));
      // Leaves three bytes before the field and eight behind it as guards that must keep the
      // filler.
      Destination d(kAt + width + 8);
      std::fill(d.buffer().begin(), d.buffer().end(), kOld);
      const ProtocolEntry name =
          Entry(kKindWindowsText, kFieldName, kAt, static_cast<std::uint8_t>(width));
      std::int32_t cursor = 0;
      d.codec().EncodeText(name, &cursor, std::string_view(letters).substr(0, length));
      // Copies the whole buffer by its size. Text() would not do, as a text that fills its field
      // leaves no zero byte behind it.
      const std::string bytes(d.buffer().begin(), d.buffer().end());
      const std::size_t kept = std::min(length, width);
      EXPECT_EQ(bytes.substr(0, kAt), std::string(kAt, static_cast<char>(kOld)));
      EXPECT_EQ(bytes.substr(kAt, kept), letters.substr(0, kept));
      EXPECT_EQ(bytes.substr(kAt + kept, width - kept), std::string(width - kept, '\0'));
      EXPECT_EQ(bytes.substr(kAt + width), std::string(8, static_cast<char>(kOld)));
    }
  }
}

TEST(FieldCodecTest, NumericKindsAsText) {
  // 14 BCD digits 00123456789012.
  Source bcd(std::string("\x00\x12\x34\x56\x78\x90\x12", 7));
  std::int32_t cursor = 0;
  // Leading zeros are dropped by default. The second read passes 14 in the entry's default byte,
  // and that keeps 14 digits, zeros included.
  EXPECT_EQ(bcd.codec().DecodeText(Entry(kKindBcd, kFieldBarcode, 0, 7), &cursor, false),
            "123456789012");
  EXPECT_EQ(bcd.codec().DecodeText(Entry(kKindBcd, kFieldBarcode, 0, 7, 0, kDelimFixed, 0, 0, 14),
                                   &cursor, false),
            "00123456789012");

  // A signed 4-byte price with the run's decimals.
  Source binary(std::string("\xCE\xFF\xFF\xFF", 4), 2);
  // The bytes are stored low byte first, so they form 0xFFFFFFCE, which is -50 and prints as
  // "-0.50" with two decimals. Read as one unsigned byte, the same 0xCE is 206, and its bit 1 is
  // set while bit 0 is clear.
  EXPECT_EQ(binary.codec().DecodeText(Entry(kKindSigned, kFieldPrice, 0, 4, kRunDecimals), &cursor,
                                      false),
            "-0.50");
  EXPECT_EQ(binary.codec().DecodeText(Entry(kKindUnsigned, kFieldPrice, 0, 1, 0), &cursor, false),
            "206");
  EXPECT_EQ(binary.codec().DecodeText(Entry(kKindBits, kFieldFlag6, 0, 1, 1), &cursor, false), "1");
  EXPECT_EQ(cursor, 0);

  Destination d(8);
  d.codec().EncodeText(Entry(kKindBcd, kFieldBarcode, 0, 3), &cursor, "123456");
  EXPECT_EQ(d.Bytes(3), "\x12\x34\x56");
  // "1.5" with two decimals is 150, or 0x96, stored low byte first. The expected string needs its
  // explicit length because its second byte is zero.
  d.codec().EncodeText(Entry(kKindSigned, kFieldPrice, 0, 2, kRunDecimals), &cursor, "1.5");
  EXPECT_EQ(d.Bytes(2), std::string("\x96\x00", 2));  // 150
}

// A double goes through EncodeReal and DecodeReal unscaled, but its text form counts in minor
// units. 12.75 is truncated to 12 and printed as "0.12", and writing the text "3.5" stores 350.0.
TEST(FieldCodecTest, DoublesAndOrdinalFields) {
  const ProtocolEntry real = Entry(kKindDouble, kFieldReal23, 0, 8, kRunDecimals);
  Destination d(16);
  std::int32_t cursor = 0;
  EXPECT_EQ(d.codec().EncodeReal(real, &cursor, 12.75), 8);
  EXPECT_DOUBLE_EQ(d.codec().DecodeReal(real, &cursor), 12.75);
  EXPECT_EQ(d.codec().DecodeNumber(real, &cursor), 12);
  EXPECT_EQ(d.codec().DecodeText(real, &cursor, false), "0.12");  // 12 minor units
  d.codec().EncodeText(real, &cursor, "3.5");
  EXPECT_DOUBLE_EQ(d.codec().DecodeReal(real, &cursor), 350.0);

  // A real written through a number kind is truncated.
  const ProtocolEntry integer = Entry(kKindUnsigned, kFieldReal23, 8, 2);
  // Offset 8 puts the integer behind the eight bytes of the double, so the two do not overlap.
  // 300.9 must come back as 300, not rounded up to 301.
  d.codec().EncodeReal(integer, &cursor, 300.9);
  EXPECT_EQ(d.codec().DecodeNumber(integer, &cursor), 300);

  // Kind 12 has no bytes.
  const ProtocolEntry ordinal = Entry(kKindOrdinal, kFieldPluNumber, 0, 0);
  // A snapshot, to show that the following calls change no byte of the buffer.
  const std::vector<std::uint8_t> before = d.buffer();
  EXPECT_EQ(d.codec().EncodeNumber(ordinal, &cursor, 5), 0);
  EXPECT_EQ(d.codec().EncodeText(ordinal, &cursor, "5"), 0);
  EXPECT_EQ(d.codec().DecodeNumber(ordinal, &cursor), 0);
  EXPECT_EQ(d.codec().DecodeText(ordinal, &cursor, false), "");
  EXPECT_EQ(d.buffer(), before);
  EXPECT_EQ(cursor, 0);

  // The terminator reports the record length and writes nothing.
  EXPECT_EQ(d.codec().EncodeText(Entry(kKindEnd, 0, 0, 34), &cursor, "x"), 34);
  EXPECT_EQ(d.buffer(), before);
}

// With the separator honoured, "12.5" is 12.50 and reads as 1250. With it ignored, the point is
// skipped and the digits 125 are taken as minor units. A department is not an amount, so it reads
// as 12 even with the setting off.
TEST(FieldCodecTest, AmountsFollowTheDecimalSeparatorSetting) {
  const ProtocolEntry price = Entry(kKindText, kFieldPrice, 0, 0, kRunDecimals, kDelimItem);
  Source honoured("12.5;", 2, true);
  Source ignored("12.5;", 2, false);
  std::int32_t cursor = 0;
  EXPECT_EQ(honoured.codec().DecodeNumber(price, &cursor), 1250);
  cursor = 0;
  EXPECT_EQ(ignored.codec().DecodeNumber(price, &cursor), 125);
  // Non-amount fields always read the integer part.
  cursor = 0;
  EXPECT_EQ(ignored.codec().DecodeNumber(Entry(kKindText, kFieldDepartment, 0, 0, 0, kDelimItem),
                                         &cursor),
            12);
}

TEST(FieldCodecTest, ArgumentMisuseRaisesCodeFive) {
  Source source("1;");
  CFieldCodec& codec = source.codec();
  std::int32_t cursor = 0;
  // Parsing a number is refused for a text field such as kFieldName and for the ids 0 and 28,
  // while 27 is still accepted. That places the upper limit between 27 and 28.
  EXPECT_EQ(CodecErrorOf([&] { codec.ParseFieldNumber("1", kFieldName, 0); }), kCodecBadArgument);
  EXPECT_EQ(CodecErrorOf([&] { codec.ParseFieldNumber("1", 0, 0); }), kCodecBadArgument);
  EXPECT_EQ(CodecErrorOf([&] { codec.ParseFieldNumber("1", 28, 0); }), kCodecBadArgument);
  EXPECT_EQ(codec.ParseFieldNumber("1", 27, 0), 1);
  EXPECT_EQ(CodecErrorOf([&] { codec.SkipSeparator(0, 0, 5); }), kCodecBadArgument);
  EXPECT_EQ(CodecErrorOf([&] { codec.SkipSeparator(0, 0, -1); }), kCodecBadArgument);
  EXPECT_EQ(CodecErrorOf([&] {
              codec.DecodeNumber(Entry(kKindText, kFieldPluNumber, 0, 0, 0, DelimiterMode{9}),
                                 &cursor);
            }),
            kCodecBadArgument);
  // An entry decimal count of 128 or more is negative to the number functions.
  EXPECT_EQ(CodecErrorOf([&] {
              // The count of 200 does not fit a signed byte and turns into -56 there, and
              // formatting the number with it is refused.
              codec.DecodeText(Entry(kKindSigned, kFieldPrice, 0, 1, 200), &cursor, false);
            }),
            kCodecBadArgument);
}

// The position is the cursor plus the entry's offset. From 6, a 4-byte field would need bytes 6 to
// 9 of an 8-byte buffer, and the text with its separator needs nine bytes.
TEST(FieldCodecTest, FieldsBeyondTheRecordBufferAreRefused) {
  Destination d(8);
  std::int32_t cursor = 6;
  EXPECT_EQ(CodecErrorOf(
                [&] { d.codec().EncodeNumber(Entry(kKindSigned, kFieldPrice, 0, 4), &cursor, 1); }),
            kCodecOutsideBuffer);
  EXPECT_EQ(CodecErrorOf([&] {
              d.codec().EncodeText(Entry(kKindWindowsText, kFieldName, 0, 0, 0, kDelimItem),
                                   &cursor, "too long");
            }),
            kCodecOutsideBuffer);
  // A refused write must leave no trace: the cursor stays at 6, and even the two bytes that would
  // have fitted remain zero.
  EXPECT_EQ(cursor, 6);
  EXPECT_EQ(d.buffer(), std::vector<std::uint8_t>(8, 0));
}

}  // namespace
}  // namespace tarvex

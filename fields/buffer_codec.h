// CBufferCodec: the primitive encodings of one field in a byte buffer.
//
// A codec is bound to a read buffer and, for a destination, a write buffer
// (the same record buffer, so that bit fields can merge with their
// neighbours). It knows the size of each buffer: bytes past the end of the
// read buffer read as zero, and a write that would reach past the end of the
// write buffer raises CMemoryErrors(kCodecOutsideBuffer) before anything is
// stored. Offsets are byte offsets from the start of the buffer.
#ifndef TARVEX_FIELDS_BUFFER_CODEC_H_
#define TARVEX_FIELDS_BUFFER_CODEC_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "fields/byte_scan.h"

namespace tarvex {

// A tagged IEEE 754 value: tag 0 empty, 4 single, 8 double (little-endian bytes).
struct CFloatValue {
  std::uint8_t tag = 0;
  std::uint8_t value[8] = {};

  static CFloatValue FromDouble(double x);
  static CFloatValue FromSingle(float x);

  void Clear();
  // Copies `size` bytes (4 or 8) from `memory`; any other size changes nothing
  // and returns false.
  bool Load(const void* memory, std::size_t size);
  // The value as a double; a single is widened, an empty value gives 0.0.
  double AsDouble() const;
};

// The lowest `n` bits of `value` in reverse order; n = 0 gives 0.
std::uint64_t MirrorBits(std::uint64_t value, int n);

class CBufferCodec {
 public:
  CBufferCodec(const std::uint8_t* buffer, std::size_t size);
  virtual ~CBufferCodec();

  CBufferCodec(const CBufferCodec&) = delete;
  CBufferCodec& operator=(const CBufferCodec&) = delete;

  // Makes the codec able to write; a destination passes its record buffer.
  void SetWriteBuffer(std::uint8_t* buffer, std::size_t size);

  virtual const std::uint8_t* GetBuffer() const;

  // `size` bytes (0-8) as an unsigned 64-bit number; with signExtend the
  // top bit of the field fills the bytes above it.
  virtual std::uint64_t ReadInt(int offset, std::uint8_t size, bool signExtend,
                                bool bigEndian) const;
  // Stores the low `size` bytes of `value`; returns size.
  virtual std::uint8_t WriteInt(int offset, std::uint8_t size, std::uint64_t value, bool bigEndian);

  // 4 bytes as a single (widened) or 8 bytes as a double; other sizes give 0.0.
  virtual double ReadFloat(int offset, std::uint8_t size) const;
  // Stores `value`, whose tag must equal `size`; returns size.
  virtual std::uint8_t WriteFloat(int offset, std::uint8_t size, CFloatValue value);

  // `count` bytes of packed BCD, two digits per byte; nibbles are not checked.
  virtual std::uint64_t ReadBcd(int offset, std::uint8_t count, bool highNibbleFirst) const;
  // The 2 x count least significant digits of `value`; returns count.
  virtual std::uint8_t WriteBcd(int offset, std::uint8_t count, std::uint64_t value,
                                bool highNibbleFirst);

  // `bitCount` bits from bit `bitPosition` (counted from the least
  // significant bit of the byte at `byteOffset`); at most 63 bits, and the
  // field must end within 64 bits of its first byte.
  virtual std::uint64_t ReadBits(int byteOffset, std::uint8_t bitPosition, std::uint8_t bitCount,
                                 bool reversed, bool flag) const;
  // Replaces those bits, keeping their neighbours; returns bitCount.
  virtual std::uint8_t WriteBits(int byteOffset, std::uint8_t bitPosition, std::uint8_t bitCount,
                                 std::uint64_t value, bool reversed, bool flag);

  // The bytes from `offset` up to (not including) the first zero byte, the
  // terminator or, with stopAtControl, a byte below 0x20; at most maxLength
  // bytes unless maxLength is 0.
  virtual std::string ReadDelimitedText(int offset, std::uint16_t maxLength, bool stopAtControl,
                                        std::uint8_t terminator) const;
  // The same bytes as ReadDelimitedText, seen in place in the read buffer.
  // Inline: it runs for every text field of every record.
  std::string_view DelimitedTextView(int offset, std::uint16_t maxLength, bool stopAtControl,
                                     std::uint8_t terminator) const {
    RequireReadBuffer();
    // Bytes past the end read as zero, which ends the text: the bounds are
    // checked once, then the bytes are walked in place.
    // An empty text still points into the buffer: its bytes may be copied.
    if (offset < 0 || static_cast<std::size_t>(offset) >= readSize) {
      return std::string_view(reinterpret_cast<const char*>(readBuffer), 0);
    }
    std::size_t limit = readSize - static_cast<std::size_t>(offset);
    if (maxLength != 0 && maxLength < limit) limit = maxLength;
    const std::uint8_t* const begin = readBuffer + offset;
    const std::uint8_t* const end = begin + limit;
    const std::uint8_t* p = begin;
    const std::uint8_t lowest = stopAtControl ? 0x20 : 0x01;
    // In blocks, a short field too where the buffer goes on behind it.
    p = byte_scan::FindTextStopWithin(p, end, readBuffer + readSize, lowest, terminator);
    return std::string_view(reinterpret_cast<const char*>(begin),
                            static_cast<std::size_t>(p - begin));
  }
  // `length` bytes, ending early at a zero byte.
  virtual std::string ReadFixedText(int offset, std::uint16_t length) const;
  // length > 0: a fixed field (zero-filled when the text is shorter);
  // length 0: the text, the suffix and one zero byte, returning the bytes
  // before that zero byte.
  virtual std::uint16_t WriteText(int offset, std::uint16_t length, std::string_view text,
                                  std::string_view suffix);

 protected:
  // The byte at `offset` of the read buffer, zero outside it.
  std::uint8_t ByteAt(std::int64_t offset) const {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= readSize) return 0;
    return readBuffer[offset];
  }
  // The read buffer from `offset` to its end; empty outside it.
  std::span<const std::uint8_t> ReadableFrom(std::int64_t offset) const {
    RequireReadBuffer();
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= readSize) return {};
    return {readBuffer + offset, readSize - static_cast<std::size_t>(offset)};
  }
  // Whether the eight bytes at `offset` lie in the read buffer, and so a
  // little-endian field of up to eight bytes there can be read with one load
  // of LoadWord (on a little-endian machine).
  static constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;
  bool WordReadable(std::int64_t offset) const {
    return kLittleEndianHost && readBuffer != nullptr && offset >= 0 &&
           static_cast<std::uint64_t>(offset) + 8 <= readSize;
  }
  std::uint64_t LoadWord(std::int64_t offset) const {
    std::uint64_t word;
    std::memcpy(&word, readBuffer + offset, sizeof word);
    return word;
  }
  // The lowest n bits set; n up to 64.
  static constexpr std::uint64_t LowMask(unsigned n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  }
  // `value`'s low `bitCount` bits put into `word` at bit `shift`, the
  // neighbouring bits kept: the one rule of a bit field's write.
  static constexpr std::uint64_t MergeBits(std::uint64_t word, unsigned shift, unsigned bitCount,
                                           std::uint64_t value) {
    return (word & (LowMask(shift) | ~LowMask(shift + bitCount))) | (value & LowMask(bitCount))
                                                                        << shift;
  }
  // The one-load and one-store forms of the little-endian integers and bit
  // fields, shared by the operations above and the field codec's plans.
  // A `size`-byte integer (size 1-8) from the word at `offset`, which must
  // be WordReadable.
  std::uint64_t WordInteger(std::int64_t offset, unsigned size, bool signExtend) const {
    const unsigned bits = 8u * size;
    std::uint64_t v = LoadWord(offset) & LowMask(bits);
    if (signExtend && bits != 0 && bits < 64 && (v >> (bits - 1)) & 1) v |= ~LowMask(bits);
    return v;
  }
  // `bitCount` bits from bit `shift` of the word at `offset`, which must be
  // WordReadable (shift + bitCount up to 64).
  std::uint64_t WordBits(std::int64_t offset, unsigned shift, unsigned bitCount) const {
    return LoadWord(offset) >> shift & LowMask(bitCount);
  }
  // `value` as `size` little-endian bytes at `out`: the usual widths as one
  // store each.
  static void PutInteger(std::uint8_t* out, unsigned size, std::uint64_t value) {
    if constexpr (kLittleEndianHost) {
      switch (size) {
        case 8: std::memcpy(out, &value, 8); return;
        case 4: {
          const auto low = static_cast<std::uint32_t>(value);
          std::memcpy(out, &low, 4);
          return;
        }
        case 2: {
          const auto low = static_cast<std::uint16_t>(value);
          std::memcpy(out, &low, 2);
          return;
        }
        case 1: *out = static_cast<std::uint8_t>(value); return;
        default: break;
      }
    }
    for (unsigned k = 0; k < size; ++k) out[k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
  // The `count` bytes at `offset` of the write buffer; throws when any lies outside.
  std::uint8_t* WritableBytes(std::int64_t offset, std::size_t count) {
    if (!writeBuffer) ThrowNoBuffer();
    if (offset < 0 || static_cast<std::uint64_t>(offset) > writeSize ||
        count > writeSize - static_cast<std::size_t>(offset)) {
      ThrowOutsideBuffer();
    }
    return writeBuffer + offset;
  }

 private:
  void RequireReadBuffer() const {
    if (!readBuffer) ThrowNoBuffer();
  }
  [[noreturn]] static void ThrowNoBuffer();
  [[noreturn]] static void ThrowOutsideBuffer();

  const std::uint8_t* readBuffer;
  std::size_t readSize;
  std::uint8_t* writeBuffer = nullptr;
  std::size_t writeSize = 0;
};

}  // namespace tarvex

#endif  // TARVEX_FIELDS_BUFFER_CODEC_H_

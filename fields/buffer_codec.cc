#include "fields/buffer_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "fields/codec_errors.h"
#include "fields/little_endian.h"

namespace tarvex {
namespace {

// The whole bytes that cover a bit field. `shift` is 0-7 and `byteCount` 1-8, which keeps within
// the size limit of ReadInt and WriteInt.
struct BitSpan {
  std::int64_t firstByte;
  unsigned shift;
  std::uint8_t byteCount;
};

// Whole bytes in `bitPosition` move the start, and the remainder becomes the shift. Position 13
// with 6 bits gives firstByte = byteOffset + 1, shift 5 and, as 5 + 6 = 11 bits, 2 bytes. A field
// of no bits still covers one byte.
BitSpan LocateBits(int byteOffset, std::uint8_t bitPosition, std::uint8_t bitCount) {
  const unsigned shift = bitPosition % 8u;
  // A 64-bit field has no mask in the encoding's arithmetic, so it is refused too.
  if (shift + bitCount > 64 || bitCount >= 64) throw CMemoryErrors(kCodecTooWide);
  const int bits = static_cast<int>(shift) + bitCount;
  const auto bytes = static_cast<std::uint8_t>(bits == 0 ? 1 : (bits - 1) / 8 + 1);
  return {static_cast<std::int64_t>(byteOffset) + bitPosition / 8, shift, bytes};
}

}  // namespace

CFloatValue CFloatValue::FromDouble(double x) {
  CFloatValue v;
  v.tag = 8;
  std::memcpy(v.value, &x, 8);
  return v;
}

// Only the first four bytes of `value` are filled; the others keep the zeros of their
// initialisers.
CFloatValue CFloatValue::FromSingle(float x) {
  CFloatValue v;
  v.tag = 4;
  std::memcpy(v.value, &x, 4);
  return v;
}

void CFloatValue::Clear() { *this = CFloatValue{}; }

bool CFloatValue::Load(const void* memory, std::size_t size) {
  if (size != 4 && size != 8) return false;
  std::memcpy(value, memory, size);
  tag = static_cast<std::uint8_t>(size);
  return true;
}

double CFloatValue::AsDouble() const {
  if (tag == 4) {
    float single;
    std::memcpy(&single, value, 4);
    return single;
  }
  if (tag == 8) {
    double x;
    std::memcpy(&x, value, 8);
    return x;
  }
  return 0.0;
}

// Each step moves the lowest remaining bit of `value` to the end of `result`: 0011 with n = 4
// gives 1, 11, 110 and then 1100.
std::uint64_t MirrorBits(std::uint64_t value, int n) {
  std::uint64_t result = 0;
  for (int i = 0; i < n; ++i) {
    result = result * 2 + (value & 1);
    value >>= 1;
  }
  return result;
}

CBufferCodec::CBufferCodec(const std::uint8_t* buffer, std::size_t size)
    : readBuffer(buffer), readSize(buffer ? size : 0) {}

CBufferCodec::~CBufferCodec() = default;

// A null buffer takes away the ability to write: later writes throw kCodecNoBuffer.
void CBufferCodec::SetWriteBuffer(std::uint8_t* buffer, std::size_t size) {
  writeBuffer = buffer;
  writeSize = buffer ? size : 0;
}

const std::uint8_t* CBufferCodec::GetBuffer() const { return readBuffer; }

void CBufferCodec::ThrowNoBuffer() { throw CMemoryErrors(kCodecNoBuffer); }
void CBufferCodec::ThrowOutsideBuffer() { throw CMemoryErrors(kCodecOutsideBuffer); }

std::uint64_t CBufferCodec::ReadInt(int offset, std::uint8_t size, bool signExtend,
                                    bool bigEndian) const {
  RequireReadBuffer();
  if (size > 8) throw CMemoryErrors(kCodecTooWide);
  // One load does the work when eight bytes are available. Nearer the end of the buffer the loop
  // below takes over, since ByteAt gives zero for the bytes that are not there.
  if (!bigEndian && WordReadable(offset)) return WordInteger(offset, size, signExtend);
  std::uint64_t result = 0;
  for (unsigned k = 0; k < size; ++k) {
    const unsigned shift = 8 * (bigEndian ? size - 1 - k : k);
    result |= static_cast<std::uint64_t>(ByteAt(std::int64_t{offset} + k)) << shift;
  }
  // Size 0 has no top bit to test and size 8 has nothing above it to fill. A one-byte 0xFF becomes
  // 64 set bits.
  if (signExtend && size > 0 && size < 8 && (result >> (8 * size - 1)) & 1) {
    result |= ~LowMask(8u * size);
  }
  return result;
}

std::uint8_t CBufferCodec::WriteInt(int offset, std::uint8_t size, std::uint64_t value,
                                    bool bigEndian) {
  if (!writeBuffer) throw CMemoryErrors(kCodecNoBuffer);
  if (size > 8) throw CMemoryErrors(kCodecTooWide);
  std::uint8_t* out = WritableBytes(offset, size);
  if (!bigEndian) {
    PutInteger(out, size, value);
    return size;
  }
  // The lowest byte goes last: 0x1234 in two bytes is stored as 12 34.
  for (unsigned k = 0; k < size; ++k)
    out[size - 1 - k] = static_cast<std::uint8_t>(value >> (8 * k));
  return size;
}

double CBufferCodec::ReadFloat(int offset, std::uint8_t size) const {
  RequireReadBuffer();
  if (size > 8) throw CMemoryErrors(kCodecTooWide);
  if (size == 4) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(ReadInt(offset, 4, false, false)));
  }
  if (size == 8) return std::bit_cast<double>(ReadInt(offset, 8, false, false));
  return 0.0;
}

std::uint8_t CBufferCodec::WriteFloat(int offset, std::uint8_t size, CFloatValue value) {
  if (!writeBuffer) throw CMemoryErrors(kCodecNoBuffer);
  if (size > 8) throw CMemoryErrors(kCodecTooWide);
  // No conversion is made between single and double: the caller must build the value in the
  // field's own width.
  if (size != value.tag) throw CMemoryErrors(kCodecFloatSizeMismatch);
  if (size == 0) return 0;
  std::memcpy(WritableBytes(offset, size), value.value, size);
  return size;
}

// Bytes 12 34 give 1234 with the high nibble first and 2143 otherwise. A nibble above 9 still
// counts with its full value, so 1A gives 1 * 10 + 10 = 20.
std::uint64_t CBufferCodec::ReadBcd(int offset, std::uint8_t count, bool highNibbleFirst) const {
  RequireReadBuffer();
  std::uint64_t result = 0;
  for (unsigned i = 0; i < count; ++i) {
    const std::uint8_t byte = ByteAt(std::int64_t{offset} + i);
    const unsigned high = byte >> 4;
    const unsigned low = byte & 0x0F;
    result = result * 10 + (highNibbleFirst ? high : low);
    result = result * 10 + (highNibbleFirst ? low : high);
  }
  return result;
}

std::uint8_t CBufferCodec::WriteBcd(int offset, std::uint8_t count, std::uint64_t value,
                                    bool highNibbleFirst) {
  std::uint8_t* out = WritableBytes(offset, count);
  // Filled from the last byte back, so digits that do not fit are dropped at the front: 12345 in
  // two bytes stores 45, then 23, giving 23 45.
  for (int i = count - 1; i >= 0; --i) {
    // One division per byte: its two digits come from the remainder.
    const std::uint64_t rest = value / 100;
    const auto pair = static_cast<unsigned>(value - rest * 100);
    const auto d1 = static_cast<std::uint8_t>(pair / 10);
    const auto d0 = static_cast<std::uint8_t>(pair - d1 * 10u);
    out[i] = highNibbleFirst ? static_cast<std::uint8_t>(d1 << 4 | d0)
                             : static_cast<std::uint8_t>(d0 << 4 | d1);
    value = rest;
  }
  return count;
}

std::uint64_t CBufferCodec::ReadBits(int byteOffset, std::uint8_t bitPosition,
                                     std::uint8_t bitCount, bool reversed, bool flag) const {
  RequireReadBuffer();
  const BitSpan span = LocateBits(byteOffset, bitPosition, bitCount);
  const std::uint64_t raw = ReadInt(static_cast<int>(span.firstByte), span.byteCount, flag, false);
  // The mask removes the neighbours above the field and any sign fill that ReadInt added.
  const std::uint64_t value = (raw >> span.shift) & LowMask(bitCount);
  return reversed ? MirrorBits(value, bitCount) : value;
}

std::uint8_t CBufferCodec::WriteBits(int byteOffset, std::uint8_t bitPosition,
                                     std::uint8_t bitCount, std::uint64_t value, bool reversed,
                                     bool flag) {
  if (!writeBuffer) throw CMemoryErrors(kCodecNoBuffer);
  const BitSpan span = LocateBits(byteOffset, bitPosition, bitCount);
  WritableBytes(span.firstByte, span.byteCount);  // checked before reading old bits
  if (reversed) value = MirrorBits(value, bitCount);
  const int first = static_cast<int>(span.firstByte);
  const std::uint64_t old = ReadInt(first, span.byteCount, flag, false);
  WriteInt(first, span.byteCount, MergeBits(old, span.shift, bitCount, value), flag);
  return bitCount;
}

// Copies the view, so the result stays valid after the buffer changes.
std::string CBufferCodec::ReadDelimitedText(int offset, std::uint16_t maxLength, bool stopAtControl,
                                            std::uint8_t terminator) const {
  return std::string(DelimitedTextView(offset, maxLength, stopAtControl, terminator));
}

std::string CBufferCodec::ReadFixedText(int offset, std::uint16_t length) const {
  RequireReadBuffer();
  if (offset < 0 || static_cast<std::size_t>(offset) >= readSize) return {};
  // A length of 0 gives an empty text here, whereas DelimitedTextView takes 0 as no limit.
  const std::size_t limit =
      std::min<std::size_t>(readSize - static_cast<std::size_t>(offset), length);
  const char* const begin = reinterpret_cast<const char*>(readBuffer + offset);
  return std::string(begin, strnlen(begin, limit));
}

std::uint16_t CBufferCodec::WriteText(int offset, std::uint16_t length, std::string_view text,
                                      std::string_view suffix) {
  if (!writeBuffer) throw CMemoryErrors(kCodecNoBuffer);
  const std::int64_t start = offset;

  if (length == 0) {
    std::uint8_t* out = WritableBytes(start, text.size() + suffix.size() + 1);
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    // A separator or a line end: a byte or two, not worth a copy call.
    std::uint8_t* tail = out + text.size();
    for (const char c : suffix) *tail++ = static_cast<std::uint8_t>(c);
    *tail = 0;
    return static_cast<std::uint16_t>(text.size() + suffix.size());
  }

  if (text.size() >= length) {
    std::uint8_t* out = WritableBytes(start, length);
    if (!suffix.empty()) {
      // The suffix goes after the first zero byte at or after the field start,
      // which lies in the copied text or in the buffer beyond the field.
      std::size_t zero = text.substr(0, length).find('\0');
      if (zero == std::string_view::npos) {
        zero = length;
        while (start + static_cast<std::int64_t>(zero) < static_cast<std::int64_t>(writeSize) &&
               writeBuffer[start + static_cast<std::int64_t>(zero)] != 0) {
          ++zero;
        }
      }
      std::uint8_t* tail =
          WritableBytes(start + static_cast<std::int64_t>(zero), suffix.size() + 1);
      std::memcpy(out, text.data(), length);
      if (!suffix.empty()) std::memcpy(tail, suffix.data(), suffix.size());
      tail[suffix.size()] = 0;
      return static_cast<std::uint16_t>(length + suffix.size());
    }
    std::memcpy(out, text.data(), length);
    return length;
  }

  // A shorter text: zero-filled field, the text, then the suffix after it.
  const std::size_t textEnd = std::min(text.find('\0'), text.size());
  const std::size_t needed =
      suffix.empty() ? length : std::max<std::size_t>(length, textEnd + suffix.size() + 1);
  std::uint8_t* out = WritableBytes(start, needed);
  std::memset(out, 0, length);
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  if (!suffix.empty()) {
    std::memcpy(out + textEnd, suffix.data(), suffix.size());
    out[textEnd + suffix.size()] = 0;
  }
  return length;
}

}  // namespace tarvex

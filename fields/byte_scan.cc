#include "fields/byte_scan.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvex::byte_scan {
namespace {

#if defined(__SSE2__)
// The bits of the bytes of `bytes` that are at most `limit` (unsigned).
unsigned AtMost(__m128i bytes, __m128i limit) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, limit), bytes)));
}

unsigned EqualTo(__m128i bytes, __m128i value) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, value)));
}

__m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
#else
constexpr bool IsNumberByte(char c) {
  return (c >= '0' && c <= '9') || (c >= '+' && c <= '.') || c == ' ';
}
#endif

}  // namespace

const char* FindLineEnd(const char* p, const char* const end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = Load(p);
    if (const unsigned mask = EqualTo(bytes, cr) | EqualTo(bytes, lf); mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
#endif
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

const std::uint8_t* FindTextStop(const std::uint8_t* p, const std::uint8_t* const end,
                                 std::uint8_t lowest, std::uint8_t stop) {
#if defined(__SSE2__)
  if (lowest > 0) {
    const __m128i below = _mm_set1_epi8(static_cast<char>(lowest - 1));
    const __m128i terminator = _mm_set1_epi8(static_cast<char>(stop));
    for (; end - p >= 16; p += 16) {
      const __m128i bytes = Load(p);
      if (const unsigned mask = AtMost(bytes, below) | EqualTo(bytes, terminator); mask != 0) {
        return p + std::countr_zero(mask);
      }
    }
  }
#endif
  while (p < end && *p >= lowest && *p != stop) ++p;
  return p;
}

const std::uint8_t* FindControlOr0xFF(const std::uint8_t* p, const std::uint8_t* const end) {
#if defined(__SSE2__)
  const __m128i control = _mm_set1_epi8(0x1F);
  const __m128i allOnes = _mm_set1_epi8(-1);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = Load(p);
    if (const unsigned mask = AtMost(bytes, control) | EqualTo(bytes, allOnes); mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
#endif
  while (p < end && *p >= 0x20 && *p != 0xFF) ++p;
  return p;
}

bool IsPrintableText(const std::uint8_t* p, std::size_t size) {
  const std::uint8_t* const end = p + size;
#if defined(__SSE2__)
  const __m128i control = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = Load(p);
    const unsigned allowed = EqualTo(bytes, cr) | EqualTo(bytes, lf) | EqualTo(bytes, tab);
    if (((AtMost(bytes, control) & ~allowed) | EqualTo(bytes, del)) != 0) return false;
  }
#endif
  for (; p < end; ++p) {
    const std::uint8_t b = *p;
    if ((b < 0x20 && b != '\r' && b != '\n' && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

void ClassifyNumberBlocks(const char* p, std::size_t blocks, char separator, NumberBlock* out) {
#if defined(__SSE2__)
  const __m128i sep = _mm_set1_epi8(separator);
  // Number bytes: the digits, '+' ',' '-' '.' (0x2B-0x2E) and the space.
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i plus = _mm_set1_epi8('+');
  const __m128i three = _mm_set1_epi8(3);
  const __m128i space = _mm_set1_epi8(' ');
  for (std::size_t b = 0; b < blocks; ++b, p += 16) {
    const __m128i bytes = Load(p);
    const unsigned number = AtMost(_mm_sub_epi8(bytes, zero), nine) |
                            AtMost(_mm_sub_epi8(bytes, plus), three) | EqualTo(bytes, space);
    const unsigned separators = EqualTo(bytes, sep);
    out[b] = {static_cast<std::uint16_t>(separators),
              static_cast<std::uint16_t>(~number & ~separators & 0xFFFFu)};
  }
#else
  for (std::size_t b = 0; b < blocks; ++b, p += 16) {
    unsigned separators = 0;
    unsigned strangers = 0;
    for (unsigned i = 0; i < 16; ++i) {
      if (p[i] == separator) {
        separators |= 1u << i;
      } else if (!IsNumberByte(p[i])) {
        strangers |= 1u << i;
      }
    }
    out[b] = {static_cast<std::uint16_t>(separators), static_cast<std::uint16_t>(strangers)};
  }
#endif
}

}  // namespace tarvex::byte_scan

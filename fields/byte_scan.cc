#include "fields/byte_scan.h"

#include <array>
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

// The bits of the bytes of `bytes` that stop a text: below the lowest byte
// it may hold (`below` holds that byte less one) or equal to `stop`.
unsigned StopMask(__m128i bytes, __m128i below, __m128i stop) {
  return AtMost(bytes, below) | EqualTo(bytes, stop);
}

// The first byte that stops a text in the whole blocks of 16 from `*p`, or
// null when none does; `*p` is left where fewer than 16 bytes remain.
const std::uint8_t* StopInBlocks(const std::uint8_t** p, const std::uint8_t* end, __m128i below,
                                 __m128i stop) {
  for (; end - *p >= 16; *p += 16) {
    if (const unsigned mask = StopMask(Load(*p), below, stop); mask != 0) {
      return *p + std::countr_zero(mask);
    }
  }
  return nullptr;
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
    if (const std::uint8_t* found = StopInBlocks(&p, end, below, terminator)) return found;
  }
#endif
  while (p < end && *p >= lowest && *p != stop) ++p;
  return p;
}

const std::uint8_t* FindTextStopWithin(const std::uint8_t* p, const std::uint8_t* const end,
                                       const std::uint8_t* const readable, std::uint8_t lowest,
                                       std::uint8_t stop) {
#if defined(__SSE2__)
  if (lowest > 0 && end - p < 16 && readable - p >= 16) {
    const __m128i bytes = Load(p);
    const unsigned inRange = (1u << (end - p)) - 1;
    const unsigned mask = StopMask(bytes, _mm_set1_epi8(static_cast<char>(lowest - 1)),
                                   _mm_set1_epi8(static_cast<char>(stop))) &
                          inRange;
    return mask != 0 ? p + std::countr_zero(mask) : end;
  }
#endif
  (void)readable;
  return FindTextStop(p, end, lowest, stop);
}

const std::uint8_t* FindTextStopAfter(const std::uint8_t* const readable, const std::uint8_t* p,
                                      const std::uint8_t* const end, std::uint8_t lowest,
                                      std::uint8_t stop) {
#if defined(__SSE2__)
  if (lowest > 0) {
    const __m128i below = _mm_set1_epi8(static_cast<char>(lowest - 1));
    const __m128i terminator = _mm_set1_epi8(static_cast<char>(stop));
    if (const std::uint8_t* found = StopInBlocks(&p, end, below, terminator)) return found;
    if (p < end && end - readable >= 16) {
      const unsigned fresh = 0xFFFFu & ~((1u << (16 - (end - p))) - 1);
      const unsigned mask = StopMask(Load(end - 16), below, terminator) & fresh;
      return mask != 0 ? end - 16 + std::countr_zero(mask) : end;
    }
  }
#endif
  (void)readable;
  return FindTextStop(p, end, lowest, stop);
}

namespace {

// The set bits of each byte value: a table, since the machines this runs on
// need not have a population-count instruction.
constexpr std::array<std::uint8_t, 256> kBitCount = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    table[b] = static_cast<std::uint8_t>(std::popcount(b));
  }
  return table;
}();

}  // namespace

std::size_t CountByte(const char* p, std::size_t size, char byte) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i sought = _mm_set1_epi8(byte);
  for (; size - i >= 16; i += 16) {
    // Most blocks of a text hold none of the byte sought.
    if (const unsigned mask = EqualTo(Load(p + i), sought); mask != 0) {
      count += kBitCount[mask & 0xFF] + kBitCount[mask >> 8];
    }
  }
  // The rest of a longer text: its last sixteen bytes, those seen skipped.
  if (i < size && size >= 16) {
    const unsigned fresh = 0xFFFFu & ~((1u << (16 - (size - i))) - 1);
    const unsigned mask = EqualTo(Load(p + size - 16), sought) & fresh;
    return count + kBitCount[mask & 0xFF] + kBitCount[mask >> 8];
  }
#endif
  for (; i < size; ++i) count += p[i] == byte ? 1 : 0;
  return count;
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
  // The refused bytes of the block at `q`: control bytes but CR, LF and the
  // tab, and 0x7F.
  const auto refused = [&](const std::uint8_t* q) {
    const __m128i bytes = Load(q);
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, control), bytes);
    const __m128i allowed =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                     _mm_cmpeq_epi8(bytes, tab));
    return _mm_or_si128(_mm_andnot_si128(allowed, low), _mm_cmpeq_epi8(bytes, del));
  };
  // A text is looked at whole: four blocks at a time, tested together.
  for (; end - p >= 64; p += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(refused(p), refused(p + 16)),
                                     _mm_or_si128(refused(p + 32), refused(p + 48)));
    if (_mm_movemask_epi8(any) != 0) return false;
  }
  for (; end - p >= 16; p += 16) {
    if (_mm_movemask_epi8(refused(p)) != 0) return false;
  }
#endif
  for (; p < end; ++p) {
    const std::uint8_t b = *p;
    if ((b < 0x20 && b != '\r' && b != '\n' && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

NumberItems ScanNumberBlocks(const char* line, std::size_t size, char separator) {
#if defined(__SSE2__)
  if (size < 16) return {};
  // Counted in a local of its own, which the compiler keeps in registers,
  // not in the caller's object.
  NumberItems result;
  std::size_t i = 0;
  bool stranger = false;  // the current item's bytes so far
  // Sixteen bytes are classified at once, and only the separators looked at.
  const __m128i sep = _mm_set1_epi8(separator);
  // Number bytes: the digits, '+' ',' '-' '.' (0x2B-0x2E), the space and
  // the bytes of the other minus signs (number_shape::IsNumberItemByte).
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i plus = _mm_set1_epi8('+');
  const __m128i three = _mm_set1_epi8(3);
  const __m128i space = _mm_set1_epi8(' ');
  // The bytes of the other minus signs.
  const __m128i dash = _mm_set1_epi8('\x96');
  const __m128i minus0 = _mm_set1_epi8('\xE2');
  const __m128i minus1 = _mm_set1_epi8('\x88');
  const __m128i minus2 = _mm_set1_epi8('\x92');
  // The sixteen bytes at `p`, of which the first `skip` were looked at before.
  const auto block = [&](const char* p, unsigned skip) {
    const __m128i bytes = Load(p);
    unsigned number = AtMost(_mm_sub_epi8(bytes, zero), nine) |
                      AtMost(_mm_sub_epi8(bytes, plus), three) | EqualTo(bytes, space);
    // The other minus signs are bytes from 0x80 on, which few blocks hold.
    if (_mm_movemask_epi8(bytes) != 0) [[unlikely]] {
      number |= EqualTo(bytes, dash) | EqualTo(bytes, minus0) | EqualTo(bytes, minus1) |
                EqualTo(bytes, minus2);
    }
    const unsigned fresh = 0xFFFFu & ~((1u << skip) - 1);
    unsigned separators = EqualTo(bytes, sep) & fresh;
    // Bytes no number has; the separators are none of an item's.
    const unsigned strangers = ~number & fresh & ~separators;
    if (strangers == 0) {
      // Number bytes only, the commonest block: the first separator ends
      // the item that began before it, every other one a good item.
      if (separators != 0) {
        result.Close(stranger);
        stranger = false;
        result.items += kBitCount[separators & 0xFF] + kBitCount[separators >> 8] - 1u;
      }
      return;
    }
    unsigned from = skip;  // where the current item's bytes begin in the block
    for (; separators != 0; separators &= separators - 1) {
      const auto at = static_cast<unsigned>(std::countr_zero(separators));
      const unsigned before = ((1u << at) - 1) & ~((1u << from) - 1);
      result.Close(stranger || (strangers & before) != 0);
      stranger = false;
      from = at + 1;
    }
    if ((strangers >> from) != 0) stranger = true;
  };
  for (; size - i >= 16; i += 16) block(line + i, 0);
  // The rest of the line: its last sixteen bytes, those seen skipped.
  if (i < size) block(line + size - 16, static_cast<unsigned>(16 - (size - i)));
  result.Close(stranger);
  const NumberItems counted = result;
  return counted;
#else
  (void)line;
  (void)size;
  (void)separator;
  return {};
#endif
}

}  // namespace tarvex::byte_scan

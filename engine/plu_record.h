// The canonical PLU record and record layouts (protocols).
//
// Every conversion moves one record at a time from the source into the
// PLURecord that its run owns, and from there into the destination. A
// protocol is an array of 10-byte ProtocolEntry values that ends with the
// first kind-0 entry (the terminator, whose width is the record length); its
// entry count always includes that terminator. The byte layouts and the
// names of their parts are shared with country modules (modules/api/).
#ifndef TARVEX_ENGINE_PLU_RECORD_H_
#define TARVEX_ENGINE_PLU_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "modules/api/tarvex_module.h"
#include "modules/api/vocabulary.h"

namespace tarvex {

// A protocol never holds more entries than this, terminator included.
inline constexpr int kMaxProtocolEntries = 255;
// Tables keep their protocol in a buffer of this many entries.
inline constexpr int kProtocolBufferEntries = 100;

// Sets all 256 bytes of `record` to zero (inline: it runs for every record
// read). Eight bytes at a time, unrolled: GCC makes a memset of the record
// `rep stos`, whose start cost more than the rest of reading a CSV record's
// numbers; unrolled, both compilers store sixteen bytes at a time.
inline void ClearRecord(PLURecord& record) {
  static_assert(sizeof record % 8 == 0);
  auto* bytes = reinterpret_cast<unsigned char*>(&record);
  constexpr std::uint64_t kZero = 0;
#pragma GCC unroll 32
  for (std::size_t i = 0; i < sizeof record; i += 8) std::memcpy(bytes + i, &kZero, 8);
}

// Returns the number of entries up to and including the first terminator,
// or 0 when none occurs within the first 255 entries of `entries`.
int CountEntries(std::span<const ProtocolEntry> entries);

// Copies the protocol `entries` into `buffer`, which holds `capacity` entries
// (capacity is taken as an unsigned 8-bit number). Returns the entry count,
// -2 when `entries` has no terminator, -1 (copying nothing) when the count
// exceeds the capacity.
int CopyProtocol(ProtocolEntry* buffer, std::span<const ProtocolEntry> entries, int capacity);

// The largest PLU number a field-1 entry allows: bytes 6-8 as a 24-bit
// little-endian number.
std::uint32_t MaxPluNumber(const ProtocolEntry& entry);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_PLU_RECORD_H_

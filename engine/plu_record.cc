/*
 * Finds a protocol's length by its terminator, copies it whole or not at all, and unpacks a PLU
 * number limit from an entry.
 */
#include "engine/plu_record.h"

#include <algorithm>
#include <cstring>

namespace tarvex {

int CountEntries(std::span<const ProtocolEntry> entries) {
  const std::size_t limit = std::min<std::size_t>(entries.size(), kMaxProtocolEntries);
  for (std::size_t i = 0; i < limit; ++i) {
    if (entries[i].kind == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

int CopyProtocol(ProtocolEntry* buffer, std::span<const ProtocolEntry> entries, int capacity) {
  const int count = CountEntries(entries);
  if (count == 0) return -2;
  // The capacity wraps at 256: 100 stays 100, but 256 becomes 0 and refuses every protocol.
  if (static_cast<std::uint8_t>(capacity) < count) return -1;
  std::memcpy(buffer, entries.data(), static_cast<std::size_t>(count) * sizeof(ProtocolEntry));
  return count;
}

std::uint32_t MaxPluNumber(const ProtocolEntry& entry) {
  // Bytes 0x3F, 0x42, 0x0F give 0x0F423F, or 999999.
  return static_cast<std::uint32_t>(entry.minimum) |
         static_cast<std::uint32_t>(entry.maximum) << 8 |
         static_cast<std::uint32_t>(entry.defaultValue) << 16;
}

}  // namespace tarvex

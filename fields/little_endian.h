// Little-endian numbers in byte buffers: the one place the fixed parts of
// the file formats (headers, counts, trailers) are read and written.
#ifndef TARVEX_FIELDS_LITTLE_ENDIAN_H_
#define TARVEX_FIELDS_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>

namespace tarvex {

// The `size` bytes (at most 8) at `bytes` as an unsigned number.
constexpr std::uint64_t LoadLittleEndian(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < size; ++k) value |= std::uint64_t{bytes[k]} << (8 * k);
  return value;
}

// Stores the low `size` bytes (at most 8) of `value` at `bytes`.
constexpr void StoreLittleEndian(std::uint8_t* bytes, std::size_t size, std::uint64_t value) {
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

constexpr std::uint16_t LoadLe16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(LoadLittleEndian(bytes, 2));
}
constexpr std::uint32_t LoadLe32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(LoadLittleEndian(bytes, 4));
}

}  // namespace tarvex

#endif  // TARVEX_FIELDS_LITTLE_ENDIAN_H_

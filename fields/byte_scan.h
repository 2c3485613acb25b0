// Scans of byte ranges for the few bytes that matter: line ends, a text
// field's stop, control bytes, an item's separators. Plain text is looked at
// sixteen bytes at a time where the machine has SSE2 and byte by byte
// elsewhere, with the same answers; byte_scan.cc is the one place the
// program uses vector instructions.
#ifndef TARVEX_FIELDS_BYTE_SCAN_H_
#define TARVEX_FIELDS_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>

namespace tarvex::byte_scan {

// The first CR or LF in [p, end), or `end`.
const char* FindLineEnd(const char* p, const char* end);

// The first byte in [p, end) below `lowest` or equal to `stop`, or `end`.
const std::uint8_t* FindTextStop(const std::uint8_t* p, const std::uint8_t* end,
                                 std::uint8_t lowest, std::uint8_t stop);

// The first control byte (below 0x20) or 0xFF in [p, end), or `end`.
const std::uint8_t* FindControlOr0xFF(const std::uint8_t* p, const std::uint8_t* end);

// Whether the `size` bytes at `p` hold no control byte but CR, LF and the
// tab, and no 0x7F.
bool IsPrintableText(const std::uint8_t* p, std::size_t size);

// Of sixteen bytes, one bit each (bit i: byte i): the bytes that are the
// item separator, and those that are neither it nor part of a number (a
// digit, '+', ',', '-', '.' or the space).
struct NumberBlock {
  std::uint16_t separators;
  std::uint16_t strangers;
};

// Classifies the `blocks` blocks of sixteen bytes from `p` into `out`.
void ClassifyNumberBlocks(const char* p, std::size_t blocks, char separator, NumberBlock* out);

}  // namespace tarvex::byte_scan

#endif  // TARVEX_FIELDS_BYTE_SCAN_H_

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

// FindTextStop where the bytes up to `readable` (at or past `end`) may be
// loaded: a range shorter than a block, the usual text item, is then looked
// at in one block too, its bytes past `end` ignored.
const std::uint8_t* FindTextStopWithin(const std::uint8_t* p, const std::uint8_t* end,
                                       const std::uint8_t* readable, std::uint8_t lowest,
                                       std::uint8_t stop);

// FindTextStop where the bytes from `readable` (at or before `p`) on may be
// loaded: a last stretch shorter than a block is looked at in the block
// that ends at `end`, the bytes before `p` ignored.
const std::uint8_t* FindTextStopAfter(const std::uint8_t* readable, const std::uint8_t* p,
                                      const std::uint8_t* end, std::uint8_t lowest,
                                      std::uint8_t stop);

// How many of the `size` bytes at `p` are `byte`.
std::size_t CountByte(const char* p, std::size_t size, char byte);

// The first control byte (below 0x20) or 0xFF in [p, end), or `end`.
const std::uint8_t* FindControlOr0xFF(const std::uint8_t* p, const std::uint8_t* end);

// Whether the `size` bytes at `p` hold no control byte but CR, LF and the
// tab, and no 0x7F.
bool IsPrintableText(const std::uint8_t* p, std::size_t size);

// The items of a line, and which of them hold a byte that is no part of
// a number (number_shape::IsNumberItemByte).
struct NumberItems {
  std::uint32_t items = 0;
  std::uint64_t strangers = 0;   // bit i: item i (i < 64)
  bool strangersBeyond = false;  // an item from 64 on

  // Ends the current item; `stranger` when it held a byte no number has.
  void Close(bool stranger) {
    if (stranger) {
      if (items < 64) {
        strangers |= std::uint64_t{1} << items;
      } else {
        strangersBeyond = true;
      }
    }
    ++items;
  }
};
// The NumberItems of a line without quotes, split at every `separator`,
// looked at sixteen bytes at a time: csv_item::ScanNumberItems for a line
// of at least a block where the machine has SSE2. For a shorter line, or
// without SSE2, none (0 items: a line has at least one).
NumberItems ScanNumberBlocks(const char* line, std::size_t size, char separator);

}  // namespace tarvex::byte_scan

#endif  // TARVEX_FIELDS_BYTE_SCAN_H_

// CFieldCodec: reads and writes one field described by a ProtocolEntry.
//
// Adds to CBufferCodec the settings of the text formats (decimal count,
// decimal separator, item and string separators, line end) and the
// operations that move one field between the buffer and a number or text,
// applying the entry's codec kind, delimiter mode, range, default and bias.
// The record cursor belongs to the caller; operations that consume a
// separated text field advance it. Bad data never throws: it gives defaults,
// zeros or the digits read so far. Misuse throws CMemoryErrors.
#ifndef TARVEX_FIELDS_FIELD_CODEC_H_
#define TARVEX_FIELDS_FIELD_CODEC_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "fields/buffer_codec.h"
#include "fields/number_text.h"
#include "modules/api/tarvex_module.h"
#include "modules/api/vocabulary.h"

namespace tarvex {

class CFieldCodec final : public CBufferCodec {
 public:
  using CBufferCodec::CBufferCodec;

  // Stores the settings; a decimal count outside -1..3 is stored as 0.
  // Returns the stored decimal count.
  std::int8_t SetTextOptions(std::int8_t decimals, std::uint8_t useDecimalSeparator,
                             std::uint8_t itemSeparator, std::uint8_t stringSeparator,
                             std::uint8_t lineEnd);

  std::int8_t Decimals() const { return decimals; }
  bool UseDecimalSeparator() const { return useDecimalSeparator != 0; }
  std::uint8_t ItemSeparator() const { return itemSeparator; }
  std::uint8_t StringSeparator() const { return stringSeparator; }
  std::uint8_t LineEnd() const { return lineEnd; }

  // The field's value as a 64-bit integer (bit pattern of a signed or unsigned number).
  std::int64_t DecodeNumber(const ProtocolEntry& entry, std::int32_t* cursor) const;
  double DecodeReal(const ProtocolEntry& entry, std::int32_t* cursor) const;
  // `quoted` lets a delimiter-4 text start with the string separator.
  std::string DecodeText(const ProtocolEntry& entry, std::int32_t* cursor, bool quoted) const;
  // DecodeText appended to `out`, without a string of its own.
  void AppendText(const ProtocolEntry& entry, std::int32_t* cursor, bool quoted,
                  std::string& out) const;
  // Room for the text of any number field: a number with at most 127
  // decimals, or a bar code padded to at most 255 digits.
  struct NumberTextBuffer {
    char bytes[FormattedNumberLength(127) + 255];
  };
  // DecodeText of a number kind (7-11), formatted into `buffer`; empty for
  // any other kind.
  std::string_view NumberText(const ProtocolEntry& entry, std::int32_t* cursor,
                              NumberTextBuffer& buffer) const;
  // Whether the entry's kind stores text (kinds 1-6): DecodeTextView reads it.
  static bool IsTextKind(int kind) { return kind >= kKindText && kind <= kKindQuantity; }
  // DecodeText of a text kind, seen in place in the read buffer.
  std::string_view DecodeTextView(const ProtocolEntry& entry, std::int32_t* cursor,
                                  bool quoted) const {
    return ItemView(entry, cursor, quoted);
  }

  // Each returns the count written (bytes, characters, or bits for kind 10);
  // 0 when nothing is written; EncodeText returns the record length for kind 0.
  int EncodeNumber(const ProtocolEntry& entry, std::int32_t* cursor, std::int64_t value);
  int EncodeReal(const ProtocolEntry& entry, std::int32_t* cursor, double value);
  int EncodeText(const ProtocolEntry& entry, std::int32_t* cursor, std::string_view text);

  // Whether an Encode call since the last ClearInexact may have stored
  // something a reader would not give back as it was handed in: a value
  // outside the field's range or width, a text cut to its field or holding
  // bytes a reader stops at. Never false where that happened; it may be true
  // where it did not, so a caller that must know reads the field back.
  bool Inexact() const { return inexact; }
  void ClearInexact() { inexact = false; }

  // Numeric text of a field: amounts (fields 3, 5, 22, 23) with their
  // decimals, every other field as an integer. Field 2 and ids outside 1-27
  // throw CMemoryErrors(5).
  std::int64_t ParseFieldNumber(std::string_view text, int fieldId, std::uint8_t decimals) const;

  // Bytes to add to the cursor after a field starting at `start` in the read
  // buffer; throws CMemoryErrors(5) for a mode outside 0-4.
  std::int32_t SkipSeparator(std::int32_t start, std::uint8_t width, int mode) const;

  // Bytes from `start` up to and including `separator` (see the line-end and
  // quoting rules in the implementation). Separator and quote only match
  // bytes below 0x80.
  std::int32_t ScanField(std::int32_t start, std::uint16_t maxLength, std::uint8_t separator,
                         std::uint8_t quote) const;

 private:
  // The entry's decimal count; 255 stands for the codec's.
  int EntryDecimals(const ProtocolEntry& entry) const;
  // Reads a text item at the cursor (up to its width, the terminator or a
  // control byte), moves the cursor by the delimiter mode, and drops the
  // leading spaces of kind 4. `quoted` lets the item be enclosed in the
  // string separator.
  std::string ReadItem(const ProtocolEntry& entry, std::int32_t* cursor, bool quoted) const;
  // The same item seen in place in the read buffer, with one walk over its
  // bytes where the separators allow.
  std::string_view ItemView(const ProtocolEntry& entry, std::int32_t* cursor, bool quoted) const;
  // A number field holding nothing but digits (kind 4: spaces, then digits)
  // up to its width or up to the item separator, read in one walk: the
  // commonest field of the text formats. False, with nothing moved, where the
  // field holds anything else; the general path then reads it.
  bool ReadPlainDigits(const ProtocolEntry& entry, std::int32_t* cursor,
                       std::uint64_t* value) const;
  // ScanField from `start`, knowing that its first `skipped` bytes hold
  // neither a control byte nor the item separator.
  std::int32_t ScanFieldAfter(std::int32_t start, std::int32_t skipped, std::uint16_t maxLength,
                              std::uint8_t separator) const;
  // WriteBits of an entry's field, without its general checks where the
  // field lies well inside the buffers.
  int StoreBits(int start, std::uint8_t bitPosition, std::uint8_t bitCount, std::uint64_t value);
  // Writes `text` by the entry's delimiter mode and advances the cursor.
  int WriteItem(const ProtocolEntry& entry, std::int32_t* cursor, std::string_view text);

  std::int8_t decimals = 0;
  std::uint8_t useDecimalSeparator = 1;
  std::uint8_t itemSeparator = ';';
  std::uint8_t lineEnd = '\r';
  std::uint8_t stringSeparator = 0;
  // The item separator ends a run of digits and is a byte the item scan
  // stops at (ReadPlainDigits may read up to it).
  bool separatorEndsDigits = true;
  bool inexact = false;
};

}  // namespace tarvex

#endif  // TARVEX_FIELDS_FIELD_CODEC_H_

// CFieldCodec: reads and writes one field described by a ProtocolEntry.
//
// Adds to CBufferCodec the settings of the text formats (decimal count,
// decimal separator, item and string separators, line end) and the
// operations that move one field between the buffer and a number or text,
// applying the entry's codec kind, delimiter mode, range, default and bias.
// Each operation is one chain of steps, each written once: locate the item
// or bytes, convert (the number walk, BCD, bits, text), adapt (range, bias,
// decimals, the quantity marker), store; the inline ones, which every field
// of every record runs, are in fields/field_steps.h. What a write step did
// is kept (WriteResults); what a read did not take as written is noted
// (SetReadNotes). The record cursor belongs to the caller; operations that
// consume a separated text field advance it. Bad data never throws: it
// gives defaults, zeros or the digits read so far. Misuse throws
// CMemoryErrors.
#ifndef TARVEX_FIELDS_FIELD_CODEC_H_
#define TARVEX_FIELDS_FIELD_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fields/buffer_codec.h"
#include "fields/codec_errors.h"
#include "fields/field_rules.h"
#include "fields/number_text.h"
#include "fields/read_notes.h"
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

  // Items that open with the string separator are CSV-quoted: read whole,
  // their doubled separators undone, and a text that holds the item
  // separator, the string separator or a line end is written quoted. Off,
  // the string separator means what it always did (quoted items of
  // delimiter mode 4 only, written without doubling).
  void SetItemQuoting(bool on) {
    quoteItems = on;
    Settle();
  }

  // While `notes` is set, every text item read that was not taken as
  // written is noted there (see fields/read_notes.h); null stops it.
  void SetReadNotes(ReadNotes* notes) {
    readNotes = notes;
    Settle();
  }
  ReadNotes* Notes() const { return readNotes; }

  // The field's value as a 64-bit integer (bit pattern of a signed or
  // unsigned number). Inline: where the entry is a constant (a compiled
  // plan), only its own kind's steps remain.
  TARVEX_STEP_INLINE std::int64_t DecodeNumber(const ProtocolEntry& entry,
                                               std::int32_t* cursor) const;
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
  static constexpr bool IsTextKind(int kind) { return kind >= kKindText && kind <= kKindQuantity; }
  // DecodeText of a text kind, seen in place in the read buffer.
  std::string_view DecodeTextView(const ProtocolEntry& entry, std::int32_t* cursor,
                                  bool quoted) const {
    return ItemView(entry, cursor, quoted);
  }

  // Each returns the count written (bytes, characters, or bits for kind 10);
  // 0 when nothing is written; EncodeText returns the record length for kind 0.
  // Inline: where the entry is a constant (a compiled plan), only its own
  // kind's steps remain.
  TARVEX_STEP_INLINE int EncodeNumber(const ProtocolEntry& entry, std::int32_t* cursor,
                                      std::int64_t value);
  int EncodeReal(const ProtocolEntry& entry, std::int32_t* cursor, double value);
  TARVEX_STEP_INLINE int EncodeText(const ProtocolEntry& entry, std::int32_t* cursor,
                                    std::string_view text);

  // What the Encode calls since the last ClearInexact did, the FieldResult
  // bits of their steps: anything but kStepExact where one may have stored
  // something a reader would not give back as it was handed in (a value
  // outside the field's range or width, a text cut to its field or holding
  // bytes a reader stops at). Never kStepExact where that happened; a caller
  // that must know reads the field back.
  FieldResult WriteResults() const { return writeResults; }
  bool Inexact() const { return writeResults != kStepExact; }
  // Whether such a call cut a number's text at its field's width: what is
  // left may read back otherwise with the decimal separator than without.
  bool NumberCut() const { return (numberWritten & kStepCut) != 0; }
  void ClearInexact() { writeResults = numberWritten = kStepExact; }

  // Numeric text of a field: amounts (fields 3, 5, 22, 23) with their
  // decimals, rounded to them, every other field as an integer. Field 2 and ids outside 1-27
  // throw CMemoryErrors(5).
  // `shape`, when given, says how far the text was read.
  std::int64_t ParseFieldNumber(std::string_view text, int fieldId, std::uint8_t decimals,
                                NumberShape* shape = nullptr) const;

  // Bytes to add to the cursor after a field starting at `start` in the read
  // buffer; throws CMemoryErrors(5) for a mode outside 0-4.
  std::int32_t SkipSeparator(std::int32_t start, std::uint8_t width, int mode) const;

  // Bytes from `start` up to and including `separator` (see the line-end and
  // quoting rules in the implementation). Separator and quote only match
  // bytes below 0x80.
  std::int32_t ScanField(std::int32_t start, std::uint16_t maxLength, std::uint8_t separator,
                         std::uint8_t quote) const;

 private:
  // The steps (fields/field_steps.h for the inline ones, which every field
  // of every record runs).
  NumberReading ReadingOf(int fieldId, std::uint8_t fieldDecimals) const;
  // The entry's decimal count; 255 stands for the codec's.
  int EntryDecimals(const ProtocolEntry& entry) const {
    return entry.decimals == kRunDecimals ? decimals : static_cast<std::int8_t>(entry.decimals);
  }
  // Locating a text item: in place in the read buffer, up to its width, the
  // terminator or a control byte; the cursor moved by the delimiter mode,
  // kind 4's leading spaces dropped, `quoted` letting it be enclosed in the
  // string separator. Checks and CSV quoting take CheckedItemView.
  std::string_view ItemView(const ProtocolEntry& entry, std::int32_t* cursor, bool quoted) const;
  [[gnu::always_inline]] inline std::string_view PlainItemView(const ProtocolEntry& entry,
                                                               int start, std::int32_t* cursor,
                                                               bool quoted) const;
  [[gnu::noinline]] std::string_view CheckedItemView(const ProtocolEntry& entry,
                                                     std::int32_t* cursor, bool quoted) const;
  // A CSV-quoted item at `start`, its doubled quotes undone.
  std::string_view QuotedItemView(const ProtocolEntry& entry, int start,
                                  std::int32_t* cursor) const;
  // The cursor moved past an item at `start` whose text, `length` bytes,
  // stopped at its width, a control byte or the item separator.
  // `next`: the byte behind the text.
  TARVEX_STEP_INLINE void MovePastItem(const ProtocolEntry& entry, int start, std::size_t length,
                                       std::uint8_t next, bool openQuote,
                                       std::int32_t* cursor) const;
  // ScanField from `start`, its first `skipped` bytes known to end nothing.
  std::int32_t ScanFieldAfter(std::int32_t start, std::int32_t skipped, std::uint16_t maxLength,
                              std::uint8_t separator) const;
  // Reading a number: of a text kind in place (false, nothing moved, where
  // the item holds more than the number or has something to note) or after
  // locating its item; of a binary field at `start`.
  TARVEX_STEP_INLINE bool ReadNumberInPlace(const ProtocolEntry& entry, std::int32_t* cursor,
                                            std::uint64_t* value) const;
  std::int64_t ParseTextNumber(const ProtocolEntry& entry, std::int32_t* cursor) const;
  TARVEX_STEP_INLINE std::uint64_t ReadIntegerField(const ProtocolEntry& entry, int start) const;
  TARVEX_STEP_INLINE std::uint64_t ReadBitsField(const ProtocolEntry& entry, int start) const;
  // The read range rules applied to `v` where the field is held to them; a
  // value they replace is noted.
  TARVEX_STEP_INLINE std::uint64_t ReadRange(const ProtocolEntry& entry, std::uint64_t v) const;
  [[gnu::cold, gnu::noinline]] void NoteRange(const ProtocolEntry& entry, std::uint64_t v) const;
  // What the reading of an item notes (with read notes only).
  TARVEX_STEP_INLINE bool AmountAsExpected(const ProtocolEntry& entry, std::size_t parsed,
                                           const NumberShape& shape) const;
  void CheckNumberItem(const ProtocolEntry& entry, std::string_view item,
                       std::string_view parsed) const;
  void CheckTextItem(const ProtocolEntry& entry, std::string_view text, std::uint8_t stop) const;
  // A zero-padded item of another length than its field's width was written
  // by another type's writer; a field without a width, or an empty item,
  // tells nothing.
  static constexpr bool OtherWritersItem(const ProtocolEntry& entry, std::size_t length) {
    return entry.kind == kKindZeroPadded && entry.width != 0 && length != 0 &&
           length != entry.width;
  }
  // Writing a number: adapt (range and bias; kind 6's marker, whose digits
  // hold 0 to kQuantityMarker - 1), format, fit to the field, store.
  static constexpr std::int64_t kQuantityMarker = 1'000'000'000;
  TARVEX_STEP_INLINE static FieldResult AdaptForWrite(const ProtocolEntry& entry, std::uint64_t* v);
  TARVEX_STEP_INLINE static FieldResult MarkQuantity(std::uint64_t* v, char* marker);
  TARVEX_STEP_INLINE static FieldResult FitNumberText(const ProtocolEntry& entry, char* text,
                                                      std::size_t* length);
  TARVEX_STEP_INLINE int EncodeNumberText(const ProtocolEntry& entry, std::int32_t* cursor,
                                          std::int64_t value);
  TARVEX_STEP_INLINE int EncodeIntegerField(const ProtocolEntry& entry, int start,
                                            std::int64_t value);
  TARVEX_STEP_INLINE int EncodeBitsField(const ProtocolEntry& entry, int start, std::int64_t value);
  int EncodeBcdField(const ProtocolEntry& entry, int start, std::int64_t value);
  int EncodeCsvQuoted(const ProtocolEntry& entry, std::int32_t* cursor, std::string_view text);
  TARVEX_STEP_INLINE int EncodeTextAsNumber(const ProtocolEntry& entry, std::int32_t* cursor,
                                            std::string_view text);
  // A text into a text kind's field.
  int EncodeTextItem(const ProtocolEntry& entry, std::int32_t* cursor, std::string_view text);
  // Storing: little-endian integers and bit fields with single stores where
  // the buffers allow; a text by the delimiter mode (the cursor advanced);
  // a text right-aligned in its fixed field, padded by its kind (4: spaces,
  // 5: zeros).
  TARVEX_STEP_INLINE int StoreInteger(int start, std::uint8_t size, std::uint64_t value);
  TARVEX_STEP_INLINE int StoreBits(int start, std::uint8_t bitPosition, std::uint8_t bitCount,
                                   std::uint64_t value);
  TARVEX_STEP_INLINE int WriteItem(const ProtocolEntry& entry, std::int32_t* cursor,
                                   std::string_view text);
  TARVEX_STEP_INLINE int WritePadded(const ProtocolEntry& entry, std::int32_t cursor,
                                     std::string_view text);
  // Adds what a write step did to WriteResults (`number`: of a number field).
  TARVEX_STEP_INLINE void Keep(FieldResult result, bool number);

  bool CsvQuoting() const { return quoteItems && stringSeparator != 0; }
  // Settles what the settings make of a text item's read.
  void Settle() { checkedItems = readNotes != nullptr || CsvQuoting(); }

  // The text of a CSV-quoted item, its doubled quotes undone: where
  // ItemView's result lives until the next item is read.
  mutable std::string unquoted;
  // A CSV-quoted item as EncodeText writes it, kept to spare an allocation
  // per item.
  std::string quotedItem;
  std::int8_t decimals = 0;
  std::uint8_t useDecimalSeparator = 1;
  std::uint8_t itemSeparator = ';';
  std::uint8_t lineEnd = '\r';
  std::uint8_t stringSeparator = 0;
  // The item separator ends a run of digits and is a byte the item scan
  // stops at (a number may be read in place up to it).
  bool separatorEndsDigits = true;
  FieldResult writeResults = kStepExact;   // what the Encode calls did
  FieldResult numberWritten = kStepExact;  // of them, what the number fields' did
  bool quoteItems = false;
  ReadNotes* readNotes = nullptr;
  bool checkedItems = false;  // ItemView takes CheckedItemView
};

}  // namespace tarvex

// The inline steps.
#include "fields/field_steps.h"  // IWYU pragma: export

#endif  // TARVEX_FIELDS_FIELD_CODEC_H_

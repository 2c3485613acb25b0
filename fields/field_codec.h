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

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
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
  int EncodeText(const ProtocolEntry& entry, std::int32_t* cursor, std::string_view text);

  // Whether an Encode call since the last ClearInexact may have stored
  // something a reader would not give back as it was handed in: a value
  // outside the field's range or width, a text cut to its field or holding
  // bytes a reader stops at. Never false where that happened; it may be true
  // where it did not, so a caller that must know reads the field back.
  bool Inexact() const { return writeResults != kExact; }
  // What those calls did, the FieldResult bits of every step.
  FieldResult WriteResults() const { return writeResults; }
  // Whether such a call cut a number's text at its field's width: what is
  // left may read back otherwise with the decimal separator than without.
  bool NumberCut() const { return (numberWritten & kCut) != 0; }
  void ClearInexact() { writeResults = numberWritten = kExact; }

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
  // How a number field's text is read: amounts with their decimals (255:
  // the codec's; all of them -1 where the codec's is), rounded to them,
  // every other field as a whole number.
  NumberReading ReadingOf(int fieldId, std::uint8_t fieldDecimals) const {
    if (!field_rules::IsAmountField(fieldId)) return kWholeNumber;
    const int d = decimals == -1                  ? -1
                  : fieldDecimals == kRunDecimals ? decimals
                                                  : static_cast<std::int8_t>(fieldDecimals);
    return {d, UseDecimalSeparator(), true};
  }
  // The entry's decimal count; 255 stands for the codec's.
  int EntryDecimals(const ProtocolEntry& entry) const {
    return entry.decimals == kRunDecimals ? decimals : static_cast<std::int8_t>(entry.decimals);
  }
  // A text item at the cursor, seen in place in the read buffer: up to its
  // width, the terminator or a control byte, walked once where the
  // separators allow. Moves the cursor by the delimiter mode and drops the
  // leading spaces of kind 4; `quoted` lets the item be enclosed in the
  // string separator.
  std::string_view ItemView(const ProtocolEntry& entry, std::int32_t* cursor, bool quoted) const;
  // DecodeNumber of a text kind by parsing the item's text.
  std::int64_t ParseTextNumber(const ProtocolEntry& entry, std::int32_t* cursor) const;
  // ScanField from `start`, knowing that its first `skipped` bytes hold
  // neither a control byte nor the item separator.
  std::int32_t ScanFieldAfter(std::int32_t start, std::int32_t skipped, std::uint16_t maxLength,
                              std::uint8_t separator) const;
  // DecodeNumber of a text kind read in place: the number walked where it
  // stands, the item ending where its text stops. False, with nothing
  // moved, where the walk stops at anything else or the reading has
  // something to note: the item is then located and parsed.
  TARVEX_STEP_INLINE bool ReadNumberInPlace(const ProtocolEntry& entry, std::int32_t* cursor,
                                            std::uint64_t* value) const;
  // Moves the cursor past a text item at `start` whose text, `length`
  // bytes, stopped at its width, the first control byte or the item
  // separator (`openQuote`: at the string separator that closes it).
  TARVEX_STEP_INLINE void MovePastItem(const ProtocolEntry& entry, int start, std::size_t length,
                                       bool openQuote, std::int32_t* cursor) const;
  // The raw value of a kind-8/9 or kind-10 entry's field at `start`: one load
  // where the buffer allows, else ReadInt or ReadBits.
  TARVEX_STEP_INLINE std::uint64_t ReadIntegerField(const ProtocolEntry& entry, int start) const;
  TARVEX_STEP_INLINE std::uint64_t ReadBitsField(const ProtocolEntry& entry, int start) const;
  // EncodeNumber of a kind-8/9 and of a kind-10 entry's field at `start`.
  TARVEX_STEP_INLINE int EncodeIntegerField(const ProtocolEntry& entry, int start,
                                            std::int64_t value);
  TARVEX_STEP_INLINE int EncodeBitsField(const ProtocolEntry& entry, int start, std::int64_t value);
  int EncodeBcdField(const ProtocolEntry& entry, int start, std::int64_t value);
  // EncodeText of a CSV-quoted item, and of a number kind.
  int EncodeCsvQuoted(const ProtocolEntry& entry, std::int32_t* cursor, std::string_view text);
  int EncodeTextAsNumber(const ProtocolEntry& entry, std::int32_t* cursor, std::string_view text);
  // EncodeNumber of a text kind.
  TARVEX_STEP_INLINE int EncodeNumberText(const ProtocolEntry& entry, std::int32_t* cursor,
                                          std::int64_t value);
  // WriteInt (little-endian) and WriteBits of an entry's field, with single
  // stores where the buffers allow.
  TARVEX_STEP_INLINE int StoreInteger(int start, std::uint8_t size, std::uint64_t value);
  TARVEX_STEP_INLINE int StoreBits(int start, std::uint8_t bitPosition, std::uint8_t bitCount,
                                   std::uint64_t value);
  // Writes `text` by the entry's delimiter mode and advances the cursor.
  TARVEX_STEP_INLINE int WriteItem(const ProtocolEntry& entry, std::int32_t* cursor,
                                   std::string_view text);
  // Writes `text` right-aligned in the entry's fixed field, padded in front
  // by the kind's pad (4: spaces, 5: zeros); it is no longer than the field.
  TARVEX_STEP_INLINE int WritePadded(const ProtocolEntry& entry, std::int32_t cursor,
                                     std::string_view text);

  bool CsvQuoting() const { return quoteItems && stringSeparator != 0; }
  // Settles what the settings make of a text item's read.
  void Settle() { checkedItems = readNotes != nullptr || CsvQuoting(); }
  // ItemView without checks or CSV quoting, of the item at `start`.
  // Inline into its callers: it is the body of every text item's read.
  [[gnu::always_inline]] inline std::string_view PlainItemView(const ProtocolEntry& entry,
                                                               int start, std::int32_t* cursor,
                                                               bool quoted) const;
  // ItemView with them.
  [[gnu::noinline]] std::string_view CheckedItemView(const ProtocolEntry& entry,
                                                     std::int32_t* cursor, bool quoted) const;
  // The text of a CSV-quoted item, its doubled quotes undone: where
  // ItemView's result lives until the next item is read.
  mutable std::string unquoted;
  // A CSV-quoted item as EncodeText writes it, kept to spare an allocation
  // per item.
  std::string quotedItem;
  // A CSV-quoted item at `start`: its text, the cursor moved past it and
  // its separator.
  std::string_view QuotedItemView(const ProtocolEntry& entry, int start,
                                  std::int32_t* cursor) const;
  // The read range rules of the entry applied to `v` (where the field is
  // held to them); a value the rules replace is noted.
  TARVEX_STEP_INLINE std::uint64_t ReadRange(const ProtocolEntry& entry, std::uint64_t v) const {
    if (!field_rules::HeldToReadRange(entry.fieldId)) return v;
    const std::uint64_t read = field_rules::ApplyReadRange(entry, v);
    // Only a value the rules replaced can differ from what was read ("without
    // VAT" above the range is a value of its own).
    if (readNotes && read != v - field_rules::Bias(entry)) [[unlikely]] {
      NoteRange(entry, v);
    }
    return read;
  }
  [[gnu::cold, gnu::noinline]] void NoteRange(const ProtocolEntry& entry, std::uint64_t v) const;
  // A zero-padded item of another length than its field's width was written
  // by another type's writer; a field without a width, or an empty item,
  // tells nothing.
  static constexpr bool OtherWritersItem(const ProtocolEntry& entry, std::size_t length) {
    return entry.kind == kKindZeroPadded && entry.width != 0 && length != 0 &&
           length != entry.width;
  }
  // The range of a quantity's text digits; a '+' or '-' marker moves it by
  // this much.
  static constexpr std::int64_t kQuantityMarker = 1'000'000'000;
  // Kind 6 keeps 0 to 999,999,999 as digits; below and above that range a
  // marker ('-' or '+', 0 when none) goes in front of what the digits hold.
  // Leaves the digits' value in `*v`; clamped where the field cannot give
  // the value back.
  TARVEX_STEP_INLINE static FieldResult MarkQuantity(std::uint64_t* v, char* marker) {
    std::int64_t m = static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    const bool kept = static_cast<std::int64_t>(*v) == m && m >= 0 && m < kQuantityMarker;
    *marker = 0;
    if (m <= -kQuantityMarker) {
      *marker = '-';
      m = -kQuantityMarker - m;
    }
    if (m > kQuantityMarker - 1) {
      *marker = '+';
      m -= kQuantityMarker;
    }
    *v = static_cast<std::uint64_t>(std::max<std::int64_t>(m, 0));
    return kept ? kExact : kClamped;
  }
  // The write range and bias of the entry applied to `*v`, where the field
  // is held to them.
  TARVEX_STEP_INLINE static FieldResult AdaptForWrite(const ProtocolEntry& entry,
                                                      std::uint64_t* v) {
    const bool checkRange = field_rules::HeldToWriteRange(entry.fieldId);
    const FieldResult result =
        checkRange && field_rules::OutOfRange(entry, *v) ? kDefaulted : kExact;
    *v = field_rules::ApplyWriteRange(entry, *v, checkRange);
    return result;
  }
  // A number's text of `*length` characters brought to its field in place:
  // padded in front (kind 4: spaces, 5: zeros); kind 5 cut to its width,
  // any other too long cut where it is stored. `text` has room for the width.
  TARVEX_STEP_INLINE static FieldResult FitNumberText(const ProtocolEntry& entry, char* text,
                                                      std::size_t* length) {
    if (entry.kind == kKindSpacePadded)
      *length = field_rules::PadFront(text, *length, entry.width, ' ');
    if (entry.kind == kKindZeroPadded) {
      *length = field_rules::PadFront(text, *length, entry.width, '0');
      if (*length > entry.width) {
        *length = entry.width;
        return kCut;
      }
    }
    return entry.width != 0 && *length > entry.width ? kCut : kExact;
  }
  // Adds what a step did to what the Encode calls did (`number`: of a number).
  void Keep(FieldResult result, bool number) {
    writeResults |= result;
    if (number) numberWritten |= result;
  }
  // Whether an amount's parse, as `shape` says, read the item `parsed` to its
  // end with the decimals expected: the commonest case, settled inline.
  bool AmountAsExpected(const ProtocolEntry& entry, std::string_view parsed,
                        const NumberShape& shape) const {
    if (shape.consumed != parsed.size() || !shape.digits) return false;
    // The parse stops at the decimals: had the item more, it was not read to its end.
    if (UseDecimalSeparator()) return true;
    return (!shape.separator || shape.fractionDigits == EntryDecimals(entry)) &&
           !readNotes->FormDiffers(entry.fieldId, shape.separator ? ReadNotes::kWithSeparator
                                                                  : ReadNotes::kWithoutSeparator);
  }
  // Notes what a number item `item` of `entry` does not give as written;
  // `parsed` is the part that was parsed.
  void CheckNumberItem(const ProtocolEntry& entry, std::string_view item,
                       std::string_view parsed) const;
  // Notes what a text item `text` of `entry` does not give as written;
  // `stop` is the byte the read stopped at.
  void CheckTextItem(const ProtocolEntry& entry, std::string_view text, std::uint8_t stop) const;

  std::int8_t decimals = 0;
  std::uint8_t useDecimalSeparator = 1;
  std::uint8_t itemSeparator = ';';
  std::uint8_t lineEnd = '\r';
  std::uint8_t stringSeparator = 0;
  // The item separator ends a run of digits and is a byte the item scan
  // stops at (a number may be read in place up to it).
  bool separatorEndsDigits = true;
  FieldResult writeResults = kExact;   // what the Encode calls did
  FieldResult numberWritten = kExact;  // of them, what the number fields' did
  bool quoteItems = false;
  ReadNotes* readNotes = nullptr;
  bool checkedItems = false;  // ItemView takes CheckedItemView
};

// Inline: every number read from text passes here.
inline std::int64_t CFieldCodec::ParseFieldNumber(std::string_view text, int fieldId,
                                                  std::uint8_t fieldDecimals,
                                                  NumberShape* shape) const {
  if (fieldId == kFieldName || fieldId < kFirstFieldId || fieldId > kLastFieldId + 1) {
    throw CMemoryErrors(kCodecBadArgument);
  }
  const NumberReading how = ReadingOf(fieldId, fieldDecimals);
  return shape ? WalkNumber<true>(text, how, shape) : WalkNumber<false>(text, how, nullptr);
}

bool CFieldCodec::ReadNumberInPlace(const ProtocolEntry& entry, std::int32_t* cursor,
                                    std::uint64_t* value) const {
  if (!separatorEndsDigits) return false;
  const int start = field_rules::FieldStart(*cursor, entry);
  const std::span<const std::uint8_t> bytes = ReadableFrom(start);
  if (bytes.empty()) return false;
  const std::size_t limit =
      entry.width != 0 ? std::min<std::size_t>(bytes.size(), entry.width) : bytes.size();
  // As the item's read: kind 4's leading spaces dropped, kind 6's marker taken.
  std::size_t first = 0;
  if (entry.kind == kKindSpacePadded) {
    while (first < limit && bytes[first] == ' ') ++first;
  }
  std::size_t from = first;
  std::uint64_t marker = 0;
  if (entry.kind == kKindQuantity && first < limit) {
    if (bytes[first] == '-') marker = static_cast<std::uint64_t>(-kQuantityMarker);
    if (bytes[first] == '+') {
      marker = kQuantityMarker;
      ++from;
    }
  }
  NumberReading how = ReadingOf(entry.fieldId, entry.decimals);
  how.stop = itemSeparator;
  NumberShape shape;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + from, limit - from);
  const std::int64_t v = WalkNumber<true>(text, how, &shape);
  const std::size_t end = from + shape.consumed;
  // The item's text must end where the number does: at a control byte or
  // the item separator, or at the width of a field that ends there.
  const std::uint8_t next = end < bytes.size() ? bytes[end] : 0;
  const bool ended =
      next < 0x20 || next == itemSeparator ||
      (end == limit && (entry.delimiter == kDelimFixed || entry.delimiter == kDelimFixedWidth));
  if (!shape.digits || !ended) return false;
  const bool widthItem =
      entry.width != 0 && (entry.delimiter == kDelimItem || entry.delimiter == kDelimLine);
  if (readNotes) [[unlikely]] {
    if (field_rules::IsAmountField(entry.fieldId) &&
        !AmountAsExpected(entry, text.substr(0, shape.consumed), shape)) {
      return false;
    }
    if (widthItem && OtherWritersItem(entry, end - first)) ++readNotes->otherWriter;
  }
  MovePastItem(entry, start, end, false, cursor);
  *value = static_cast<std::uint64_t>(v) + marker;
  return true;
}

void CFieldCodec::MovePastItem(const ProtocolEntry& entry, int start, std::size_t length,
                               bool openQuote, std::int32_t* cursor) const {
  if (entry.delimiter == kDelimFixed) return;
  // The text stopped before any byte the separator scan stops at: the scan
  // goes on from there instead of walking the text again. Quotes and
  // separators above 0x80 (which the scan never matches) take the full scan.
  const std::uint8_t separator = entry.delimiter == kDelimLine ? lineEnd : itemSeparator;
  const bool resumable = !openQuote && itemSeparator < 0x80 &&
                         (separator == itemSeparator || separator < 0x20) &&
                         (entry.delimiter == kDelimFixedWidth || entry.delimiter == kDelimItem ||
                          entry.delimiter == kDelimLine);
  if (!resumable) {
    *cursor += SkipSeparator(start, entry.width, entry.delimiter);
    return;
  }
  const auto skipped = static_cast<std::int32_t>(length);
  const std::uint16_t maxLength = entry.delimiter == kDelimFixedWidth ? entry.width : 0;
  // Most often the text stopped at the separator itself, which the scan
  // takes with it (a line end has rules of its own).
  if (maxLength == 0 && separator != '\r' && separator != '\n' && separator != 0 &&
      ByteAt(std::int64_t{start} + skipped) == separator) {
    *cursor += skipped + 1;
    return;
  }
  *cursor += ScanFieldAfter(start, skipped, maxLength, separator);
}

std::uint64_t CFieldCodec::ReadIntegerField(const ProtocolEntry& entry, int start) const {
  const bool signExtend = entry.kind == kKindSigned;
  if (entry.width > 8 || !WordReadable(start)) {
    return ReadInt(start, entry.width, signExtend, false);
  }
  return WordInteger(start, entry.width, signExtend);
}

std::uint64_t CFieldCodec::ReadBitsField(const ProtocolEntry& entry, int start) const {
  const unsigned shift = entry.decimals % 8u;
  const std::int64_t first = std::int64_t{start} + entry.decimals / 8;
  if (entry.width < 64 && shift + entry.width <= 64 && WordReadable(first)) {
    return WordBits(first, shift, entry.width);
  }
  return ReadBits(start, entry.decimals, entry.width, false, false);
}

int CFieldCodec::StoreInteger(int start, std::uint8_t size, std::uint64_t value) {
  if (size > 8) return WriteInt(start, size, value, false);
  PutInteger(WritableBytes(start, size), size, value);
  return size;
}

int CFieldCodec::StoreBits(int start, std::uint8_t bitPosition, std::uint8_t bitCount,
                           std::uint64_t value) {
  const unsigned shift = bitPosition % 8u;
  const std::int64_t first = std::int64_t{start} + bitPosition / 8;
  if (bitCount >= 64 || shift + bitCount > 64 || !WordReadable(first)) {
    return WriteBits(start, bitPosition, bitCount, value, false, false);
  }
  // As WriteBits: the neighbouring bits kept from the read buffer, only the
  // bytes the field touches stored.
  const unsigned bits = shift + bitCount;
  const std::size_t bytes = bits == 0 ? 1 : (bits - 1) / 8 + 1;
  std::uint8_t* out = WritableBytes(first, bytes);
  const std::uint64_t word =
      (LoadWord(first) & (LowMask(shift) | ~LowMask(bits))) | (value & LowMask(bitCount)) << shift;
  for (std::size_t k = 0; k < bytes; ++k) out[k] = static_cast<std::uint8_t>(word >> (8 * k));
  return bitCount;
}

int CFieldCodec::WriteItem(const ProtocolEntry& entry, std::int32_t* cursor,
                           std::string_view text) {
  const int start = field_rules::FieldStart(*cursor, entry);
  int written = 0;
  switch (entry.delimiter) {
    case kDelimFixed:
    case kDelimFixedWidth:
      // A text that fits its field, the usual case: the field zero-filled
      // behind it, as WriteText does without a suffix.
      if (entry.width != 0 && text.size() <= entry.width) {
        std::uint8_t* out = WritableBytes(start, entry.width);
        field_rules::CopyText(out, text);
        field_rules::ZeroFill(out + text.size(), entry.width - text.size());
        written = entry.width;
      } else {
        written = WriteText(start, entry.width, text, {});
      }
      if (entry.delimiter == kDelimFixed) return written;
      break;
    case kDelimItem:
    case kDelimQuotedItem: {
      // The text, the separator and a zero byte.
      std::uint8_t* out = WritableBytes(start, text.size() + 2);
      field_rules::CopyText(out, text);
      out[text.size()] = itemSeparator;
      out[text.size() + 1] = 0;
      written = static_cast<int>(text.size() + 1);
      break;
    }
    case kDelimLine: written = WriteText(start, 0, text, "\r\n"); break;
    default: return 0;
  }
  *cursor += written;
  return written;
}

int CFieldCodec::WritePadded(const ProtocolEntry& entry, std::int32_t cursor,
                             std::string_view text) {
  std::uint8_t* out = WritableBytes(field_rules::FieldStart(cursor, entry), entry.width);
  std::memset(out, entry.kind == kKindSpacePadded ? ' ' : '0', entry.width - text.size());
  field_rules::CopyText(out + (entry.width - text.size()), text);
  return entry.width;
}

std::int64_t CFieldCodec::DecodeNumber(const ProtocolEntry& entry, std::int32_t* cursor) const {
  if (IsTextKind(entry.kind)) {
    std::uint64_t v = 0;
    if (ReadNumberInPlace(entry, cursor, &v)) {
      return static_cast<std::int64_t>(ReadRange(entry, v));
    }
    return ParseTextNumber(entry, cursor);
  }
  const int start = field_rules::FieldStart(*cursor, entry);
  switch (entry.kind) {
    case kKindBcd: return static_cast<std::int64_t>(ReadBcd(start, entry.width, true));
    case kKindSigned:
    case kKindUnsigned: return static_cast<std::int64_t>(ReadIntegerField(entry, start));
    case kKindBits: return static_cast<std::int64_t>(ReadRange(entry, ReadBitsField(entry, start)));
    case kKindDouble: return TruncateToInt64(DecodeReal(entry, cursor));
    default: return 0;
  }
}

int CFieldCodec::EncodeIntegerField(const ProtocolEntry& entry, int start, std::int64_t value) {
  const auto v = static_cast<std::uint64_t>(value);
  const unsigned bits = 8u * entry.width;
  bool fits = entry.width == 8;
  if (entry.width != 0 && entry.width < 8) {
    fits = entry.kind == kKindSigned ? value >= -(std::int64_t{1} << (bits - 1)) &&
                                           value < (std::int64_t{1} << (bits - 1))
                                     : value >= 0 && v >> bits == 0;
  }
  Keep(fits ? kExact : kClamped, true);
  return StoreInteger(start, entry.width, v);
}

int CFieldCodec::EncodeBitsField(const ProtocolEntry& entry, int start, std::int64_t value) {
  auto v = static_cast<std::uint64_t>(value);
  FieldResult result = field_rules::OutOfRange(entry, v) ? kDefaulted : kExact;
  v = field_rules::ApplyWriteRange(entry, v, true);
  if (entry.width == 0 || entry.width >= 64 || v >> entry.width != 0) result |= kClamped;
  Keep(result, true);
  return StoreBits(start, entry.decimals, entry.width, v);
}

// The number's text chain: adapt (range, bias, quantity marker), format,
// fit to the field, store.
int CFieldCodec::EncodeNumberText(const ProtocolEntry& entry, std::int32_t* cursor,
                                  std::int64_t value) {
  auto v = static_cast<std::uint64_t>(value);
  FieldResult result = AdaptForWrite(entry, &v);
  // A marker, the number (at most 254 decimals) and padding up to a field of
  // at most 255 bytes.
  char text[1 + FormattedNumberLength(254) + 255];
  std::size_t length = 0;
  if (entry.kind == kKindQuantity) {
    char marker = 0;
    result |= MarkQuantity(&v, &marker);
    if (marker != 0) text[length++] = marker;
  }
  length += field_rules::FormatFieldNumber(text + length, static_cast<std::int64_t>(v),
                                           EntryDecimals(entry));
  const bool padded = entry.kind == kKindSpacePadded || entry.kind == kKindZeroPadded;
  if (padded && entry.delimiter == kDelimFixed && length <= entry.width) {
    Keep(result, true);
    return WritePadded(entry, *cursor, std::string_view(text, length));
  }
  result |= FitNumberText(entry, text, &length);
  Keep(result, true);
  return WriteItem(entry, cursor, std::string_view(text, length));
}

int CFieldCodec::EncodeNumber(const ProtocolEntry& entry, std::int32_t* cursor,
                              std::int64_t value) {
  if (IsTextKind(entry.kind)) return EncodeNumberText(entry, cursor, value);
  const int start = field_rules::FieldStart(*cursor, entry);
  switch (entry.kind) {
    case kKindBcd: return EncodeBcdField(entry, start, value);
    case kKindSigned:
    case kKindUnsigned: return EncodeIntegerField(entry, start, value);
    case kKindBits: return EncodeBitsField(entry, start, value);
    case kKindDouble: return EncodeReal(entry, cursor, static_cast<double>(value));
    default: return 0;
  }
}
}  // namespace tarvex

#endif  // TARVEX_FIELDS_FIELD_CODEC_H_

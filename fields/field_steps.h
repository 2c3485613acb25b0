// The inline steps of CFieldCodec (fields/field_codec.h): the ones every
// field of every record runs, so that a compiled plan, whose entries are
// constants, keeps of each only its own entry's case. Each step is written
// once; DecodeNumber and EncodeNumber chain them.
//
// Reading a number: DecodeNumber -> ReadNumberInPlace (the number walked
// where it stands, WalkNumber of fields/number_text.h) or, where its item
// holds more, ParseTextNumber (ItemView, then the same walk) -> ReadRange.
// Writing one: EncodeNumber -> AdaptForWrite -> MarkQuantity (kind 6) ->
// the number's digits -> FitNumberText -> WriteItem or WritePadded; binary
// kinds EncodeIntegerField, EncodeBitsField, EncodeBcdField. Every write
// step hands what it did to Keep.
#ifndef TARVEX_FIELDS_FIELD_STEPS_H_
#define TARVEX_FIELDS_FIELD_STEPS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "fields/field_codec.h"
#include "fields/field_rules.h"
#include "fields/number_text.h"

namespace tarvex {

// How a number field's text is read: amounts with their decimals (255: the
// codec's; all of them -1 where the codec's is), rounded to them, every
// other field as a whole number.
inline NumberReading CFieldCodec::ReadingOf(int fieldId, std::uint8_t fieldDecimals) const {
  if (!field_rules::IsAmountField(fieldId)) return kWholeNumber;
  const int d = decimals == -1                  ? -1
                : fieldDecimals == kRunDecimals ? decimals
                                                : static_cast<std::int8_t>(fieldDecimals);
  return {d, UseDecimalSeparator(), true};
}

std::uint64_t CFieldCodec::ReadRange(const ProtocolEntry& entry, std::uint64_t v) const {
  if (!field_rules::HeldToReadRange(entry.fieldId)) return v;
  const std::uint64_t read = field_rules::ApplyReadRange(entry, v);
  // Only a value the rules replaced can differ from what was read ("without
  // VAT" above the range is a value of its own).
  if (readNotes && read != v - field_rules::Bias(entry)) [[unlikely]] {
    NoteRange(entry, v);
  }
  return read;
}

// Whether an amount's parse, as `shape` says, read the item `parsed` to its
// end with the decimals expected: the commonest case, settled inline.
bool CFieldCodec::AmountAsExpected(const ProtocolEntry& entry, std::size_t parsed,
                                   const NumberShape& shape) const {
  if (shape.consumed != parsed || !shape.digits) return false;
  // The parse stops at the decimals: had the item more, it was not read to its end.
  if (UseDecimalSeparator()) return true;
  return (!shape.separator || shape.fractionDigits == EntryDecimals(entry)) &&
         !readNotes->FormDiffers(entry.fieldId, shape.separator ? ReadNotes::kWithSeparator
                                                                : ReadNotes::kWithoutSeparator);
}

// The write steps: each does its part of a number's way out and says what
// it did.

// Kind 6 keeps 0 to 999,999,999 as digits; below and above that range a
// marker ('-' or '+', 0 when none) goes in front of what the digits hold.
FieldResult CFieldCodec::MarkQuantity(std::uint64_t* v, char* marker) {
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
  return kept ? kStepExact : kStepClamped;
}

FieldResult CFieldCodec::AdaptForWrite(const ProtocolEntry& entry, std::uint64_t* v) {
  const bool checkRange = field_rules::HeldToWriteRange(entry.fieldId);
  const FieldResult result =
      checkRange && field_rules::OutOfRange(entry, *v) ? kStepDefaulted : kStepExact;
  *v = field_rules::ApplyWriteRange(entry, *v, checkRange);
  return result;
}

FieldResult CFieldCodec::FitNumberText(const ProtocolEntry& entry, char* text,
                                       std::size_t* length) {
  if (entry.kind == kKindSpacePadded) {
    *length = field_rules::PadFront(text, *length, entry.width, ' ');
  }
  if (entry.kind == kKindZeroPadded) {
    *length = field_rules::PadFront(text, *length, entry.width, '0');
    if (*length > entry.width) {
      *length = entry.width;
      return kStepCut;
    }
  }
  return entry.width != 0 && *length > entry.width ? kStepCut : kStepExact;
}

void CFieldCodec::Keep(FieldResult result, bool number) {
  // Nearly every step is exact: that costs a test and nothing more.
  if (result != kStepExact) [[unlikely]] {
    writeResults |= result;
    if (number) numberWritten |= result;
  }
}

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
  how.signs = false;
  NumberShape shape;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + from, limit - from);
  const std::int64_t v = WalkNumber<true>(text, how, &shape);
  const std::size_t end = from + shape.consumed;
  if (!shape.digits) return false;
  // The item's text must end where the number does: at the width of a field
  // that ends there, or at a control byte or the item separator.
  std::uint8_t next = 0;
  if (!(end == limit && (entry.delimiter == kDelimFixed || entry.delimiter == kDelimFixedWidth))) {
    next = end < bytes.size() ? bytes[end] : 0;
    if (next >= 0x20 && next != itemSeparator) return false;
  }
  const bool widthItem =
      entry.width != 0 && (entry.delimiter == kDelimItem || entry.delimiter == kDelimLine);
  if (readNotes) [[unlikely]] {
    if (field_rules::IsAmountField(entry.fieldId) &&
        !AmountAsExpected(entry, shape.consumed, shape)) {
      return false;
    }
    if (widthItem && OtherWritersItem(entry, end - first)) ++readNotes->otherWriter;
  }
  MovePastItem(entry, start, end, next, false, cursor);
  *value = static_cast<std::uint64_t>(v) + marker;
  return true;
}

void CFieldCodec::MovePastItem(const ProtocolEntry& entry, int start, std::size_t length,
                               std::uint8_t next, bool openQuote, std::int32_t* cursor) const {
  if (entry.delimiter == kDelimFixed) return;
  // Most often the text stopped at the item separator itself, which the
  // scan takes with it.
  if (entry.delimiter == kDelimItem && !openQuote && next == itemSeparator && separatorEndsDigits) {
    *cursor += static_cast<std::int32_t>(length) + 1;
    return;
  }
  // A field of its width filled to it ends there.
  if (entry.delimiter == kDelimFixedWidth && !openQuote && entry.width != 0 &&
      length >= entry.width) {
    *cursor += entry.width;
    return;
  }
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
  const std::uint64_t word = MergeBits(LoadWord(first), shift, bitCount, value);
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
  if (!fits) [[unlikely]]
    Keep(kStepClamped, true);
  return StoreInteger(start, entry.width, v);
}

int CFieldCodec::EncodeBitsField(const ProtocolEntry& entry, int start, std::int64_t value) {
  auto v = static_cast<std::uint64_t>(value);
  if (field_rules::OutOfRange(entry, v)) [[unlikely]]
    Keep(kStepDefaulted, true);
  v = field_rules::ApplyWriteRange(entry, v, true);
  if (entry.width == 0 || entry.width >= 64 || v >> entry.width != 0) [[unlikely]] {
    Keep(kStepClamped, true);
  }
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

// A text stored in a number field (a bar code as BCD): its number walked as
// the entry reads it, unmapped unless it was plain digits of a whole number.
int CFieldCodec::EncodeTextAsNumber(const ProtocolEntry& entry, std::int32_t* cursor,
                                    std::string_view text) {
  if (entry.kind == kKindEnd) return entry.width;
  const int d = EntryDecimals(entry);
  // BCD takes the decimal separator whatever the options say; a bit field
  // takes a whole number.
  NumberReading how = entry.kind == kKindBits
                          ? kWholeNumber
                          : NumberReading{d, entry.kind == kKindBcd || UseDecimalSeparator()};
  how.digitRuns = entry.fieldId == kFieldBarcode;
  NumberShape shape;
  const std::int64_t value = WalkNumber<true>(text, how, &shape);
  // A text stored as a number is exact only as plain digits that fit (18
  // never wrap) in a field of whole numbers.
  const bool digits = text.size() <= 18 && shape.consumed == text.size() && !shape.separator &&
                      (text.empty() || static_cast<unsigned>(text.front() - '0') < 10u);
  const bool wholeNumber = entry.kind == kKindBcd ||
                           ((entry.kind == kKindSigned || entry.kind == kKindUnsigned) && d == 0);
  if (!(digits && wholeNumber)) Keep(kStepUnmapped, false);
  switch (entry.kind) {
    case kKindBcd:
    case kKindSigned:
    case kKindUnsigned:
    case kKindBits: return EncodeNumber(entry, cursor, value);
    case kKindDouble: return EncodeReal(entry, cursor, static_cast<double>(value));
    default: return 0;
  }
}

// Inline, so that a compiled plan writes a bar code into a number field
// with the entry's kind and decimals settled.
int CFieldCodec::EncodeText(const ProtocolEntry& entry, std::int32_t* cursor,
                            std::string_view text) {
  if (!IsTextKind(entry.kind)) return EncodeTextAsNumber(entry, cursor, text);
  return EncodeTextItem(entry, cursor, text);
}
}  // namespace tarvex

#endif  // TARVEX_FIELDS_FIELD_STEPS_H_

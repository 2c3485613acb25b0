#include "fields/field_codec.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "fields/codec_errors.h"
#include "fields/csv_item.h"
#include "fields/little_endian.h"
#include "fields/number_shape.h"
#include "fields/number_text.h"

namespace tarvex {

using namespace field_rules;

namespace {

// A text item of kind 4 or 5 brought to its field's `width` in place: padded
// in front (4: spaces, 5: zeros); a kind 5 item longer than its field loses
// leading zeros first, and whatever is still too long is cut, noted in
// `*result`. `text` holds `length` characters and room for `width`.
std::span<char> PadToWidth(std::uint8_t kind, std::size_t width, char* text, std::size_t length,
                           FieldResult* result) {
  if (kind == kKindSpacePadded) return {text, PadFront(text, length, width, ' ')};
  length = PadFront(text, length, width, '0');
  std::size_t zeros = 0;
  while (length - zeros > width && text[zeros] == '0') ++zeros;
  length -= zeros;
  if (length > width) {
    length = width;
    *result |= kStepCut;
  }
  return {text + zeros, length};
}

}  // namespace

std::int8_t CFieldCodec::SetTextOptions(std::int8_t newDecimals, std::uint8_t newUseSeparator,
                                        std::uint8_t newItemSeparator,
                                        std::uint8_t newStringSeparator, std::uint8_t newLineEnd) {
  decimals = (newDecimals >= -1 && newDecimals <= 3) ? newDecimals : 0;
  useDecimalSeparator = newUseSeparator;
  itemSeparator = newItemSeparator;
  stringSeparator = newStringSeparator;
  lineEnd = newLineEnd;
  const std::uint8_t s = itemSeparator;
  separatorEndsDigits =
      !(s >= '0' && s <= '9') && s != ' ' && s != 0 && s != '\r' && s != '\n' && s < 0x80;
  Settle();
  return decimals;
}

double CFieldCodec::DecodeReal(const ProtocolEntry& entry, std::int32_t* cursor) const {
  if (entry.kind >= kKindText && entry.kind <= kKindBits) {
    return static_cast<double>(DecodeNumber(entry, cursor));
  }
  if (entry.kind == kKindDouble) {
    return std::bit_cast<double>(ReadInt(FieldStart(*cursor, entry), entry.width, true, false));
  }
  return 0.0;
}

std::int64_t CFieldCodec::ParseTextNumber(const ProtocolEntry& entry, std::int32_t* cursor) const {
  std::string_view text = ItemView(entry, cursor, false);
  const std::string_view item = text;
  std::uint64_t marker = 0;
  if (entry.kind == kKindQuantity && !text.empty()) {
    if (text.front() == '-') {
      marker = static_cast<std::uint64_t>(-kQuantityMarker);
    } else if (text.front() == '+') {
      marker = kQuantityMarker;
      text.remove_prefix(1);
    }
  }
  std::uint64_t v;
  if (readNotes && !IsWholeNumberField(entry.fieldId)) [[unlikely]] {
    // An amount: how far the parse read tells whether its form is as expected.
    NumberShape shape;
    v = static_cast<std::uint64_t>(ParseFieldNumber(text, entry.fieldId, entry.decimals, &shape)) +
        marker;
    if (!AmountAsExpected(entry, text.size(), shape)) CheckNumberItem(entry, item, text);
  } else {
    v = static_cast<std::uint64_t>(ParseFieldNumber(text, entry.fieldId, entry.decimals)) + marker;
    // A whole number of plain digits needs no more.
    if (readNotes && !number_shape::IsDigits(text)) [[unlikely]] {
      CheckNumberItem(entry, item, text);
    }
  }
  v = ReadRange(entry, v);
  return static_cast<std::int64_t>(v);
}

std::string_view CFieldCodec::QuotedItemView(const ProtocolEntry& entry, int start,
                                             std::int32_t* cursor) const {
  const std::span<const std::uint8_t> rest = ReadableFrom(start);
  const std::string_view bytes(reinterpret_cast<const char*>(rest.data()), rest.size());
  const char quote = static_cast<char>(stringSeparator);
  const csv_item::QuotedSpan span = csv_item::ScanQuoted(bytes, quote);
  unquoted.clear();
  csv_item::Unquote(bytes, span, quote, unquoted);
  // Whatever stands between the closing quote and the separator is no part
  // of the item.
  const std::uint8_t separator = entry.delimiter == kDelimLine ? lineEnd : itemSeparator;
  const std::int32_t after =
      ScanField(static_cast<std::int32_t>(start + span.end), 0, separator, 0);
  const std::uint8_t next = ByteAt(std::int64_t{start} + static_cast<std::int64_t>(span.end));
  const bool clean = span.closed && (next == 0 || next == separator || next == '\r' ||
                                     next == '\n' || next == itemSeparator);
  if (readNotes && !clean) {
    readNotes->Add(ReadNote::kNotWhole, entry.fieldId,
                   bytes.substr(0, span.end + static_cast<std::size_t>(std::max(after - 1, 0))));
  }
  *cursor += static_cast<std::int32_t>(span.end) + after;
  std::string_view text = unquoted;
  if (entry.width != 0 && text.size() > entry.width) {
    if (readNotes) readNotes->Add(ReadNote::kCut, entry.fieldId, bytes.substr(0, span.end));
    text = text.substr(0, entry.width);
  }
  if (entry.kind == kKindSpacePadded) {
    const std::size_t first = text.find_first_not_of(' ');
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
  }
  return text;
}

void CFieldCodec::NoteRange(const ProtocolEntry& entry, std::uint64_t v) const {
  std::uint64_t u = v;
  if (HasVatDefaultAboveRange(entry) && u > entry.maximum) return;  // "without VAT"
  u -= Bias(entry);
  if (OutOfRange(entry, u)) {
    readNotes->Add(ReadNote::kOutOfRange, entry.fieldId,
                   std::to_string(static_cast<std::int64_t>(v)));
  }
}

void CFieldCodec::CheckNumberItem(const ProtocolEntry& entry, std::string_view item,
                                  std::string_view parsed) const {
  if (parsed.empty()) return;  // an empty item reads as 0 as it always did
  // The item is read up to its separator, or whole from its quotes: a comma
  // in it is a decimal separator whatever separates the items.
  const number_shape::Shape shape = number_shape::ReadShape(item);
  if (shape.begin == item.size()) return;  // spaces only
  // Only a quantity takes a plus sign.
  if (!shape.IsNumber() ||
      (shape.sign == number_shape::Sign::kPlus && entry.kind != kKindQuantity)) {
    readNotes->Add(ReadNote::kNotWhole, entry.fieldId, item);
    return;
  }
  const std::string_view fraction = shape.Fraction(item);
  // Fraction digits from `from` on that are not all zeros.
  const auto nonZeroFrom = [fraction](int from) {
    const std::size_t first = static_cast<std::size_t>(std::max(from, 0));
    return first < fraction.size() && fraction.find_first_not_of('0', first) != fraction.npos;
  };
  if (!IsAmountField(entry.fieldId)) {
    // A whole number takes its integer part: only zeros may follow.
    if (nonZeroFrom(0)) readNotes->Add(ReadNote::kNotWhole, entry.fieldId, item);
    return;
  }
  const int expected = EntryDecimals(entry);
  if (UseDecimalSeparator()) {
    // Fraction digits beyond the decimals round the amount: said, unless
    // they are the noise of a binary fraction printed in full.
    if (nonZeroFrom(expected)) {
      const int tail = BinaryTailStart(shape.Integer(item), fraction);
      if (tail < 0 || tail > expected) {
        readNotes->Add(ReadNote::kNumberForm, entry.fieldId, item);
      }
    }
    return;
  }
  // Every digit is a minor unit: a separator with other than the expected
  // decimals, or a column that writes some amounts with a separator and
  // others without, means a digit does not stand where it was meant to.
  const bool separator = shape.separator != 0;
  const bool wrongDecimals = separator && static_cast<int>(fraction.size()) != expected;
  const bool mixed = readNotes->FormDiffers(
      entry.fieldId, separator ? ReadNotes::kWithSeparator : ReadNotes::kWithoutSeparator);
  if (wrongDecimals || (mixed && expected > 0)) {
    readNotes->Add(ReadNote::kNumberForm, entry.fieldId, item);
  }
}

void CFieldCodec::CheckTextItem(const ProtocolEntry& entry, std::string_view text,
                                std::uint8_t stop) const {
  const bool delimited = entry.delimiter != kDelimFixed;
  if (delimited && entry.width != 0 && text.size() >= entry.width && stop >= 0x20 &&
      stop != itemSeparator && stop != stringSeparator) {
    readNotes->Add(ReadNote::kCut, entry.fieldId, text);
  }
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    readNotes->Add(ReadNote::kQuotes, entry.fieldId, text);
    return;
  }
  if (entry.fieldId == kFieldBarcode) {
    // A bar code is digits; a spreadsheet may have made it "8.58E+12".
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    if (!digits.empty() && !number_shape::IsDigits(digits))
      readNotes->Add(ReadNote::kNotWhole, entry.fieldId, text);
  }
}

inline std::string_view CFieldCodec::PlainItemView(const ProtocolEntry& entry, int start,
                                                   std::int32_t* cursor, bool quoted) const {
  const bool openQuote = quoted && stringSeparator != 0 && ByteAt(start) == stringSeparator;
  std::string_view text = openQuote
                              ? DelimitedTextView(start + 1, entry.width, true, stringSeparator)
                              : DelimitedTextView(start, entry.width, true, itemSeparator);
  if (entry.delimiter != kDelimFixed) {
    const std::uint8_t next =
        ByteAt(std::int64_t{start} + (openQuote ? 1 : 0) + static_cast<std::int64_t>(text.size()));
    MovePastItem(entry, start, text.size(), next, openQuote, cursor);
  }
  if (entry.kind == kKindSpacePadded) {
    const std::size_t first = text.find_first_not_of(' ');
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
  }
  return text;
}

std::string_view CFieldCodec::ItemView(const ProtocolEntry& entry, std::int32_t* cursor,
                                       bool quoted) const {
  // Checks and CSV quoting take a way of their own, so that the plain read
  // stays as short as it was; so do items with nothing to check (amounts are
  // checked as they are parsed, one-character flags have nothing to lose).
  if (checkedItems &&
      (CsvQuoting() || entry.fieldId == kFieldName || entry.fieldId == kFieldBarcode ||
       (entry.width != 0 && (entry.delimiter == kDelimItem || entry.delimiter == kDelimLine))))
      [[unlikely]] {
    return CheckedItemView(entry, cursor, quoted);
  }
  return PlainItemView(entry, FieldStart(*cursor, entry), cursor, quoted);
}

std::string_view CFieldCodec::CheckedItemView(const ProtocolEntry& entry, std::int32_t* cursor,
                                              bool quoted) const {
  const int start = FieldStart(*cursor, entry);
  if (CsvQuoting() && entry.delimiter != kDelimFixed && entry.delimiter != kDelimFixedWidth &&
      ByteAt(start) == stringSeparator) {
    return QuotedItemView(entry, start, cursor);
  }
  const std::string_view text = PlainItemView(entry, start, cursor, quoted);
  const bool textField = entry.fieldId == kFieldName || entry.fieldId == kFieldBarcode;
  const bool widthItem =
      entry.width != 0 && (entry.delimiter == kDelimItem || entry.delimiter == kDelimLine);
  // Amounts are checked as they are parsed.
  if (!readNotes || (!textField && !widthItem)) return text;
  // The byte the text stopped at (kind 4 only dropped spaces in front): it
  // tells whether an item as long as its field went on, and matters to no
  // other.
  std::uint8_t stop = 0;
  if (entry.delimiter != kDelimFixed && entry.width != 0 && text.size() >= entry.width) {
    const std::uint8_t* const first = ReadableFrom(start).data();
    stop = ByteAt(first ? std::int64_t{start} +
                              (reinterpret_cast<const std::uint8_t*>(text.data()) - first) +
                              static_cast<std::int64_t>(text.size())
                        : start);
  }
  if (widthItem && !textField) {
    // An item longer than its field loses its end.
    if (text.size() >= entry.width && stop >= 0x20 && stop != itemSeparator) {
      readNotes->Add(ReadNote::kCut, entry.fieldId, text);
    }
    if (OtherWritersItem(entry, text.size())) ++readNotes->otherWriter;
  }
  if (textField) CheckTextItem(entry, text, stop);
  return text;
}

std::string CFieldCodec::DecodeText(const ProtocolEntry& entry, std::int32_t* cursor,
                                    bool quoted) const {
  std::string text;
  AppendText(entry, cursor, quoted, text);
  return text;
}

void CFieldCodec::AppendText(const ProtocolEntry& entry, std::int32_t* cursor, bool quoted,
                             std::string& out) const {
  if (IsTextKind(entry.kind)) {
    out += ItemView(entry, cursor, quoted);
    return;
  }
  NumberTextBuffer buffer;
  out += NumberText(entry, cursor, buffer);
}

std::string_view CFieldCodec::NumberText(const ProtocolEntry& entry, std::int32_t* cursor,
                                         NumberTextBuffer& buffer) const {
  char* const digits = buffer.bytes;
  std::size_t length = 0;
  switch (entry.kind) {
    case kKindBcd:
    case kKindSigned:
    case kKindUnsigned:
      if (entry.defaultValue != 0 && entry.fieldId == kFieldBarcode) {
        // A bar code keeps its leading zeros up to the entry's digit count.
        length = FormatNumberTo(digits, DecodeNumber(entry, cursor), 0);
        return std::string_view(digits, PadFront(digits, length, entry.defaultValue, '0'));
      }
      length = FormatNumberTo(digits, DecodeNumber(entry, cursor), EntryDecimals(entry));
      break;
    case kKindBits: length = FormatNumberTo(digits, DecodeNumber(entry, cursor), 0); break;
    case kKindDouble:
      length =
          FormatNumberTo(digits, TruncateToInt64(DecodeReal(entry, cursor)), EntryDecimals(entry));
      break;
    default: break;
  }
  return std::string_view(digits, length);
}

int CFieldCodec::EncodeBcdField(const ProtocolEntry& entry, int start, std::int64_t value) {
  const auto v = static_cast<std::uint64_t>(value);
  // Two digits a byte; more than nine bytes hold more than 64 bits do.
  const bool fits = value >= 0 && entry.width <= 9 && v < kPowersOfTen[2u * entry.width];
  Keep(fits ? kStepExact : kStepClamped, true);
  return WriteBcd(start, entry.width, v, true);
}

int CFieldCodec::EncodeReal(const ProtocolEntry& entry, std::int32_t* cursor, double value) {
  if (entry.kind >= kKindText && entry.kind <= kKindBits) {
    const std::int64_t whole = TruncateToInt64(value);
    if (static_cast<double>(whole) != value) Keep(kStepRounded, true);
    return EncodeNumber(entry, cursor, whole);
  }
  if (entry.kind == kKindDouble) {
    return WriteInt(FieldStart(*cursor, entry), entry.width, std::bit_cast<std::uint64_t>(value),
                    false);
  }
  return 0;
}

int CFieldCodec::EncodeTextItem(const ProtocolEntry& entry, std::int32_t* cursor,
                                std::string_view text) {
  if (CsvQuoting() && entry.delimiter >= kDelimItem && entry.delimiter <= kDelimQuotedItem &&
      (entry.delimiter == kDelimQuotedItem ||
       csv_item::NeedsQuotes(text, static_cast<char>(itemSeparator),
                             static_cast<char>(stringSeparator)))) {
    return EncodeCsvQuoted(entry, cursor, text);
  }
  // A reader stops at a control byte and at the item separator, and drops
  // the leading spaces of kind 4.
  FieldResult result = kStepExact;
  const char separator = static_cast<char>(itemSeparator);
  const bool quoted = entry.delimiter == kDelimQuotedItem && stringSeparator != 0;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == separator ||
        (quoted && c == static_cast<char>(stringSeparator))) {
      result = kStepCut;
      break;
    }
  }
  if (entry.kind == kKindSpacePadded && !text.empty() && text.front() == ' ') result |= kStepCut;
  const bool padded = entry.kind == kKindSpacePadded || entry.kind == kKindZeroPadded;
  if (!padded && !quoted) {
    // Nothing to add to the text: written as it is.
    if (entry.width != 0 && text.size() > entry.width) result |= kStepCut;
    Keep(result, false);
    return WriteItem(entry, cursor, text);
  }
  if (padded && entry.delimiter == kDelimFixed && text.size() <= entry.width) {
    Keep(result, false);
    return WritePadded(entry, *cursor, text);
  }
  // Built in place after room for a quote: the text padded to the width.
  char local[512];
  std::string spill;
  const std::size_t capacity = 2 + std::max<std::size_t>(text.size(), entry.width);
  char* buffer = local;
  if (capacity > sizeof local) {
    spill.resize(capacity);
    buffer = spill.data();
  }
  char* item = buffer + 1;
  std::copy(text.begin(), text.end(), item);
  std::size_t length = text.size();
  if (padded) {
    const std::span<char> shaped = PadToWidth(entry.kind, entry.width, item, length, &result);
    item = shaped.data();
    length = shaped.size();
  }
  if (entry.width != 0 && length > entry.width) result |= kStepCut;
  if (quoted) {
    const char quote = static_cast<char>(stringSeparator);
    *--item = quote;
    item[++length] = quote;
    ++length;
  }
  Keep(result, false);
  return WriteItem(entry, cursor, std::string_view(item, length));
}

int CFieldCodec::EncodeCsvQuoted(const ProtocolEntry& entry, std::int32_t* cursor,
                                 std::string_view text) {
  // Quoted and doubled, the reader takes it back whole: padded as the
  // field's rule pads it unquoted, or cut to the field.
  FieldResult result = kStepExact;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) result = kStepCut;
  }
  std::string_view item = text;
  std::string padded;
  if (entry.kind == kKindSpacePadded || entry.kind == kKindZeroPadded) {
    padded.assign(std::max<std::size_t>(text.size(), entry.width), ' ');
    std::copy(text.begin(), text.end(), padded.begin());
    const std::span<char> shaped =
        PadToWidth(entry.kind, entry.width, padded.data(), text.size(), &result);
    item = std::string_view(shaped.data(), shaped.size());
  } else if (entry.width != 0 && text.size() > entry.width) {
    result |= kStepCut;
    item = text.substr(0, entry.width);
  }
  quotedItem.clear();
  csv_item::AppendQuoted(item, static_cast<char>(stringSeparator), quotedItem);
  Keep(result, false);
  return WriteItem(entry, cursor, quotedItem);
}

std::int32_t CFieldCodec::SkipSeparator(std::int32_t start, std::uint8_t width, int mode) const {
  switch (mode) {
    case kDelimFixed: return 0;
    case kDelimFixedWidth: return ScanField(start, width, itemSeparator, 0);
    case kDelimItem: return ScanField(start, 0, itemSeparator, 0);
    case kDelimLine: return ScanField(start, 0, lineEnd, 0);
    case kDelimQuotedItem: return ScanField(start, 0, itemSeparator, stringSeparator);
    default: throw CMemoryErrors(kCodecBadArgument);
  }
}

std::int32_t CFieldCodec::ScanField(std::int32_t start, std::uint16_t maxLength,
                                    std::uint8_t separator, std::uint8_t quote) const {
  // The bytes from `start` on, walked in place; past the buffer every byte
  // reads as zero, which ends the field.
  const std::span<const std::uint8_t> rest = ReadableFrom(start);
  const std::uint8_t* const first = rest.data();
  const std::size_t size = rest.size();
  // Bytes are compared as signed characters: at 0x80 and above they never
  // equal a separator or quote.
  const auto at = [first, size](std::size_t i) {
    return i < size ? int{static_cast<std::int8_t>(first[i])} : 0;
  };
  const int sep = separator;
  const int q = quote;
  std::size_t n = 0;               // bytes taken: where the walk is, and the count returned
  std::uint32_t left = maxLength;  // 0: no limit
  bool inQuotes = false;
  if (q != 0 && at(0) == q) {
    n = 1;
    inQuotes = true;
  }
  for (;;) {
    // A run of bytes that can end nothing is passed in blocks; the walk
    // below takes the byte that may (a control byte, the separator, or the
    // quote inside quotes). Bytes from 0x80 on end nothing.
    const int ends = inQuotes ? q : sep;
    const auto stop = static_cast<std::uint8_t>(ends < 0x80 ? ends : 0);
    if (n < size && first[n] >= 0x0E && first[n] != stop) {
      const std::size_t room = left != 0 ? std::min<std::size_t>(size - n, left) : size - n;
      const auto skipped = static_cast<std::size_t>(
          byte_scan::FindTextStopWithin(first + n, first + n + room, first + size, 0x0E, stop) -
          (first + n));
      n += skipped;
      if (left != 0) {
        left -= static_cast<std::uint32_t>(skipped);
        if (left == 0) return static_cast<std::int32_t>(n);
      }
    }
    const int c = at(n);
    if (c == 0) return static_cast<std::int32_t>(n);
    if (c == '\n') return static_cast<std::int32_t>(sep == '\r' ? n + 1 : n);
    if (c == '\r') {
      if (sep != '\r') return static_cast<std::int32_t>(n);
      return static_cast<std::int32_t>(at(n + 1) == '\n' ? n + 2 : n + 1);
    }
    if (inQuotes && c == q) {
      // A doubled quote stands for one and keeps the scan inside the quotes.
      if (maxLength == 0 && at(n + 1) == q) {
        n += 2;
        continue;
      }
      inQuotes = false;
    } else if (!inQuotes && c == sep) {
      return static_cast<std::int32_t>(n + 1);
    }
    ++n;
    if (left != 0 && --left == 0) return static_cast<std::int32_t>(n);
  }
}

std::int32_t CFieldCodec::ScanFieldAfter(std::int32_t start, std::int32_t skipped,
                                         std::uint16_t maxLength, std::uint8_t separator) const {
  // The skipped bytes are no stop of the scan: each only counted, as the
  // scan would, up to its length limit.
  if (maxLength != 0 && skipped >= maxLength) return maxLength;
  if (maxLength != 0) maxLength = static_cast<std::uint16_t>(maxLength - skipped);
  const std::int64_t from = std::int64_t{start} + skipped;
  if (from > std::numeric_limits<std::int32_t>::max()) return skipped;
  // Most often the text stopped at the separator itself, which the scan
  // takes with it (a line end has rules of its own).
  const std::uint8_t next = ByteAt(from);
  if (next == separator && next != 0 && next != '\r' && next != '\n' && next < 0x80) {
    return skipped + 1;
  }
  return skipped + ScanField(static_cast<std::int32_t>(from), maxLength, separator, 0);
}

}  // namespace tarvex

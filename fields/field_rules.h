// The rules of a layout entry that every field operation applies: where the
// field starts, how its range, default and bias shape a value, which fields
// hold whole numbers, how a number becomes text, and what a step did
// (FieldResult). Inline, as the codec's steps (fields/field_steps.h) run
// them for every field of every record.
#ifndef TARVEX_FIELDS_FIELD_RULES_H_
#define TARVEX_FIELDS_FIELD_RULES_H_

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "fields/number_text.h"
#include "modules/api/tarvex_module.h"
#include "modules/api/vocabulary.h"

// Forced inline where the compiler optimises: a compiled plan (see
// engine/transfer_rules.h) keeps of these only the entry's own case. An
// unoptimised build, which folds nothing, would only grow by it.
#if defined(__OPTIMIZE__)
#define TARVEX_STEP_INLINE [[gnu::always_inline]] inline
#else
#define TARVEX_STEP_INLINE inline
#endif

namespace tarvex {

// What a field's step did to a value on its way between the record and the
// bytes, as bits: a field's chain of steps adds up theirs. What is read
// becomes the source's read notes; what is written, the destination's
// reason to read the record back.
enum FieldResult : std::uint8_t {
  kStepExact = 0,
  kStepRounded = 1 << 0,    // digits or a fraction the field does not keep were dropped
  kStepCut = 1 << 1,        // a text cut to its field, or holding bytes a reader stops at
  kStepClamped = 1 << 2,    // a number beyond what the field's bytes or digits hold
  kStepDefaulted = 1 << 3,  // a value outside the field's range, replaced by its default
  kStepUnmapped = 1 << 4,   // a character or text the field has no counterpart for
};

constexpr FieldResult& operator|=(FieldResult& a, FieldResult b) {
  return a = static_cast<FieldResult>(a | b);
}

}  // namespace tarvex

namespace tarvex::field_rules {

// cursor + offset, kept inside int so that a runaway cursor only reads zeros.
TARVEX_STEP_INLINE int FieldStart(std::int32_t cursor, const ProtocolEntry& entry) {
  const std::int64_t start = std::int64_t{cursor} + entry.offset;
  return static_cast<int>(std::min<std::int64_t>(start, std::numeric_limits<int>::max()));
}

TARVEX_STEP_INLINE std::uint64_t Bias(const ProtocolEntry& entry) {
  return static_cast<std::uint64_t>(std::int64_t{entry.bias});
}

TARVEX_STEP_INLINE bool OutOfRange(const ProtocolEntry& entry, std::uint64_t v) {
  return (entry.minimum != 0 || entry.maximum != 0) && (v < entry.minimum || v > entry.maximum);
}

// A VAT-level field whose default lies above its range stores "without VAT" as the default.
TARVEX_STEP_INLINE bool HasVatDefaultAboveRange(const ProtocolEntry& entry) {
  return entry.fieldId == kFieldVatLevel && entry.minimum == 0 &&
         entry.defaultValue > entry.maximum;
}

// The PLU number carries its own limit, the layout's, which the transfer
// rules apply; a stock written carries the limit its rules give it. Neither
// is held to a field's range by the codec.
constexpr bool HeldToReadRange(int fieldId) { return fieldId != kFieldPluNumber; }
constexpr bool HeldToWriteRange(int fieldId) {
  return fieldId != kFieldPluNumber && fieldId != kFieldStock;
}

TARVEX_STEP_INLINE std::uint64_t ApplyReadRange(const ProtocolEntry& entry, std::uint64_t v) {
  if (HasVatDefaultAboveRange(entry) && v > entry.maximum) v = 0;
  v -= Bias(entry);
  if (OutOfRange(entry, v)) v = entry.defaultValue;
  return v;
}

TARVEX_STEP_INLINE std::uint64_t ApplyWriteRange(const ProtocolEntry& entry, std::uint64_t v,
                                                 bool checkRange) {
  if (checkRange && OutOfRange(entry, v)) v = entry.defaultValue;
  v += Bias(entry);
  if (HasVatDefaultAboveRange(entry) && v == 0) v = entry.defaultValue;
  return v;
}

// The amounts: numbers whose text carries decimals.
constexpr bool IsAmountField(int fieldId) {
  return fieldId == kFieldPrice || fieldId == kFieldStock || fieldId == kFieldAmount22 ||
         fieldId == kFieldReal23;
}

// Fields whose text is read as a whole number: every numeric field but the
// amounts.
inline constexpr std::uint32_t kWholeNumberFields = [] {
  std::uint32_t fields = 0;
  for (int id = kFirstFieldId; id <= kLastFieldId; ++id) {
    if (id != kFieldName && !IsAmountField(id)) fields |= std::uint32_t{1} << id;
  }
  return fields;
}();
constexpr bool IsWholeNumberField(int fieldId) {
  return fieldId >= 0 && fieldId < 32 && (kWholeNumberFields >> fieldId & 1) != 0;
}

// Copies a short text without a library call: most items are a few bytes.
inline void CopyText(std::uint8_t* out, std::string_view text) {
  const char* in = text.data();
  const std::size_t n = text.size();
  if (n > 16) {
    std::memcpy(out, in, n);
  } else if (n >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i]);
  }
}

// Zeroes the short rest of a field behind its text, as CopyText copies: a
// zero fill of a length the compiler cannot see became `rep stos`, whose
// start costs more than a field of twenty bytes.
inline void ZeroFill(std::uint8_t* out, std::size_t n) {
  constexpr std::uint64_t kZero = 0;
  if (n > 16) {
    std::memset(out, 0, n);
  } else if (n >= 8) {
    std::memcpy(out, &kZero, 8);
    std::memcpy(out + n - 8, &kZero, 8);
  } else if (n >= 4) {
    std::memcpy(out, &kZero, 4);
    std::memcpy(out + n - 4, &kZero, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = 0;
  }
}

// The `length` characters at `text` moved right and padded in front to
// `width`; returns the new length. `text` holds at least `width` characters.
inline std::size_t PadFront(char* text, std::size_t length, std::size_t width, char pad) {
  if (length >= width) return length;
  std::memmove(text + (width - length), text, length);
  std::fill_n(text, width - length, pad);
  return width;
}

// FormatNumberTo, whole numbers written straight to their digits: `out`
// holds at least FormattedNumberLength(decimals) characters.
inline std::size_t FormatFieldNumber(char* out, std::int64_t value, int decimals) {
  if (decimals != 0) return FormatNumberTo(out, value, decimals);
  return static_cast<std::size_t>(std::to_chars(out, out + FormattedNumberLength(0), value).ptr -
                                  out);
}

}  // namespace tarvex::field_rules

#endif  // TARVEX_FIELDS_FIELD_RULES_H_

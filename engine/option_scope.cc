/*
 * Works out which options apply to a conversion type under a country's rules, as a set of bits.
 * Each set starts from the bits common to every type and gains others from the type itself and
 * from what its layout holds, so a changed layout can change the answer with no edit here. The
 * lists of types are made by asking the same two set functions type by type, so that both follow
 * one rule.
 */
#include "engine/option_scope.h"

#include "engine/catalogue.h"
#include "engine/record_members.h"

namespace tarvex {
namespace {

using Given = CsvOptions::Given;

// Relies on the text kinds being numbered side by side: a kind added between these two values
// counts as text.
bool IsTextKind(int kind) { return kind >= kKindText && kind <= kKindQuantity; }

struct LayoutUse {
  bool quotedItems = false;  // a field whose text may be quoted
  bool textAmounts = false;  // an amount written as decimal text
};

LayoutUse UseOf(const CountryRules& rules, int type) {
  LayoutUse use;
  for (const ProtocolEntry& entry : LayoutOf(rules, type)) {
    if (entry.kind == kKindEnd) break;
    if (entry.delimiter == kDelimQuotedItem) use.quotedItems = true;
    if (IsTextKind(entry.kind) && IsAmountField(entry.fieldId)) use.textAmounts = true;
  }
  return use;
}

// The options every type takes, as a source and as a destination.
constexpr std::uint8_t kEveryType = Given::kItemSeparatorGiven | Given::kDecimalsGiven;

// An `option` of several bits matches a type that takes at least one of them. OrvikB is let in as
// a source by name, whatever SupportedConversion answers for it.
std::vector<int> TypesTaking(const CountryRules& rules, std::uint8_t option, int direction) {
  std::vector<int> types;
  for (int type = 0; type < kConversionTypeCount; ++type) {
    const bool offered = SupportedConversion(rules, type, direction) ||
                         (direction == kAsSource && type == kOrvikBType);
    const std::uint8_t options =
        direction == kAsSource ? SourceOptionsOf(rules, type) : DestinationOptionsOf(rules, type);
    if (offered && (options & option) != 0) types.push_back(type);
  }
  return types;
}

}  // namespace

// A type without an entry in the built-in table gives false.
bool ReadsTextLines(int type) {
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info && info->countRule == RecordCountRule::kTextLines;
}

std::uint8_t SourceOptionsOf(const CountryRules& rules, int type) {
  std::uint8_t options = kEveryType;
  if (type == kOrvikBType) {
    // Read through its own header and exported with the separators.
    return options | Given::kStringSeparatorGiven;
  }
  const LayoutUse use = UseOf(rules, type);
  if (type == kCsvType || use.quotedItems) options |= Given::kStringSeparatorGiven;
  if (use.textAmounts) options |= Given::kDecimalSeparatorGiven;
  if (ReadsTextLines(type)) options |= Given::kEncodingGiven;
  return options;
}

std::uint8_t DestinationOptionsOf(const CountryRules& rules, int type) {
  std::uint8_t options = kEveryType;
  // The OrvikB export writes its CSV with quoted names.
  if (type == kCsvType || type == kOrvikBExportType || UseOf(rules, type).quotedItems) {
    options |= Given::kStringSeparatorGiven;
  }
  if (type == kCsvType) options |= kOutputEncodingOption;
  return options;
}

std::vector<int> SourceTypesTaking(const CountryRules& rules, std::uint8_t option) {
  return TypesTaking(rules, option, kAsSource);
}

std::vector<int> DestinationTypesTaking(const CountryRules& rules, std::uint8_t option) {
  return TypesTaking(rules, option, kAsDestination);
}

}  // namespace tarvex

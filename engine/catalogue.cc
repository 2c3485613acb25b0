/*
 * Answers what the program knows about each conversion type: directions, record length, record
 * counts, padding, layout and file mask. Most questions go first to a hook of the country module,
 * if it has one, and fall back to the constant table when the hook has no opinion. Counting first
 * checks that the type can be read, then applies the rule of its table row to the size or content
 * of the image. Counts and layouts from a module are checked before they are passed on, and counts
 * that are cut down are recorded in the refused answers of the rules.
 */
#include "engine/catalogue.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/builtin_layouts.h"
#include "engine/text_lines.h"
#include "fields/little_endian.h"

namespace tarvex {
namespace {

// The hook answer that hands a question back to the built-in table. A hook therefore cannot give
// -1 as a result of its own.
constexpr int kNoOpinion = -1;

// Size classes must stay in ascending order: the padding rule takes the first class that is large
// enough.
constexpr std::uint32_t kClassesK3[] = {1000};
constexpr std::uint32_t kClassesK5[] = {3100};
constexpr std::uint32_t kClassesPlexa1[] = {2400, 10000};
constexpr std::uint32_t kClassesPlexa2[] = {2400, 6000, 10000};
constexpr std::uint32_t kClassesPlexa3[] = {9000, 18000};
constexpr std::uint32_t kClassesPlexa4[] = {2100, 2400, 6000, 9000, 10000, 18000};

using enum Support;
using enum RecordCountRule;
using enum FinalCountRule;

// Columns: name, record length, directions, count rule, final rule, size
// classes, mask, initialize and finalize methods, fixed decimals, export
// type, the answer of GetProtocol without a layout.
// clang-format off
constexpr ConversionTypeInfo kTypes[kConversionTypeCount] = {
    {"Ledvik K3", 63, kBoth, kFixedSizes, kSizeClasses, kClassesK3, "*.plu",
     kInitNothing, kFinalPad, false, -1, -2},
    {"Ledvik K5", 47, kBoth, kFixedSizes, kSizeClasses, kClassesK5, "*.plu",
     kInitNothing, kFinalPad, false, -1, -2},
    {"Ledvik Plexa (rev 1)", 63, kSourceOnly, kFixedSizes, kSizeClasses, kClassesPlexa1, "*.plu",
     kInitNothing, kFinalPad, false, -1, -2},
    {"Ledvik Plexa (rev 2)", 64, kSourceOnly, kFixedSizes, kSizeClasses, kClassesPlexa2, "*.plu",
     kInitNothing, kFinalPad, false, -1, -2},
    {"Ledvik Plexa (rev 3)", 71, kSourceOnly, kFixedSizes, kSizeClasses, kClassesPlexa3, "*.plu",
     kInitNothing, kFinalPad, false, -1, -2},
    {"Ledvik Plexa (rev 4+)", 74, kBoth, kCountTrailer, kSizeClasses, kClassesPlexa4, "*.plu",
     kInitNothing, kFinalPadAndTrailer, false, -1, -2},
    {"TxtPlexa (Orvik-K3 & Orvik-K5 Plexa)", 0, kBoth, kTextLines, kRecordCount, {}, "*.prs",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"TxtPlexa (Orvik-K7a)", 0, kBoth, kTextLines, kRecordCount, {}, "*.prs",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"TxtPlexa (Orvik-K2 Pokko)", 0, kBoth, kTextLines, kRecordCount, {}, "*.prs",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)", 0, kBoth, kTextLines, kRecordCount, {}, "*.csv",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"OrvikK5", 27, kNeither, kWholeRecords, kNoClasses, {}, "PLU___PR.000",
     kInitNothing, kFinalNothing, false, -1, -3},
    {"OrvikP (Orvik-K3)", 46, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"OrvikP (Orvik-K5)", 46, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"OrvikP (Orvik-K7a)", 42, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"OrvikP (Orvik-K2a Pokko)", 36, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"OrvikP (Orvik-K2b Pokko)", 36, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"OrvikP (Orvik-K2c Pokko)", 38, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000",
     kInitNothing, kFinalNothing, false, -1, -2},
    {"CSV (Orvik-K7b)", 0, kNeither, kUntestable, kNoClasses, {}, "*.csv",
     kInitNothing, kFinalDefinitionFile, false, -1, -3},
    {"TxtK7 (Orvik-K7b)", 0, kDestinationOnly, kUntestable, kNoClasses, {}, "data.out",
     kInitNothing, kFinalDefinitionFile, true, -1, -2},
    {"OrvikB", 0, kDestinationOnly, kUntestable, kNoClasses, {}, "*.plu",
     kInitOrvikBHeader, kFinalOrvikBCount, true, kOrvikBExportType, -2},
};
// clang-format on

int CountFixedSizes(const ConversionTypeInfo& info, std::size_t size) {
  // A file matches only if its size is exactly one class: for type 3, 64 bytes times 2400 records
  // is 153600 bytes, and one byte more or less gives 0.
  for (std::uint32_t records : info.sizeClasses) {
    if (size == static_cast<std::size_t>(info.recordLength) * records) {
      return static_cast<int>(records);
    }
  }
  return 0;
}

int CountWithTrailer(std::span<const std::uint8_t> image, std::uint16_t length) {
  // Three records of type 5 take 3 * 74 + 2 = 224 bytes, and 224 % 74 is 2. The test also
  // guarantees two bytes for the trailer, so the subtraction below cannot wrap.
  if (length == 0 || image.size() % length != 2) return 0;
  const std::size_t records = image.size() / length;
  const std::uint32_t trailer = LoadLe16(image.data() + image.size() - 2);
  // The trailer has 16 bits, so a file of more than 65535 records never matches. A lone trailer of
  // zero gives 0, the same answer as a mismatch.
  return trailer == records ? static_cast<int>(trailer) : 0;
}

int CountWholeRecords(std::span<const std::uint8_t> image, std::uint16_t length) {
  // Text types have length 0, which would divide by zero. An empty image passes and counts 0
  // records.
  if (length == 0 || image.size() % length != 0) return 0;
  return static_cast<int>(image.size() / length);
}

int BuiltinProtocol(int type, ProtocolEntry* buffer, int capacity) {
  const std::uint8_t entries = static_cast<std::uint8_t>(capacity);
  std::memset(buffer, 0, entries * sizeof(ProtocolEntry));
  const std::span<const ProtocolEntry> layout = BuiltinLayout(type);
  if (layout.empty()) {
    const ConversionTypeInfo* info = BuiltinTypeInfo(type);
    // Types 10 and 17 answer -3 here; an id outside the table answers -2.
    return info ? info->noLayoutAnswer : -2;
  }
  return CopyProtocol(buffer, layout, capacity);
}

// A module may not claim more entries than the buffer it was given, and the
// entries it claims must hold the terminator, or a writer would count records
// it never writes.
int CheckedHookCount(const ProtocolEntry* buffer, int count, int capacity) {
  if (count > capacity) return 0;
  // Testing for a positive count first keeps a negative code from turning into a huge span size.
  // Such codes, and 0, are returned unchanged.
  if (count > 0 && CountEntries(std::span(buffer, static_cast<std::size_t>(count))) == 0) return 0;
  return count;
}

}  // namespace

const ConversionTypeInfo* BuiltinTypeInfo(int type) {
  // Callers rely on null for ids outside the table, including -1 of the alternative layout, so
  // this check is the bounds check for them all.
  if (type < 0 || type >= kConversionTypeCount) return nullptr;
  return &kTypes[type];
}

bool SupportedConversion(const CountryRules& rules, int type, int direction) {
  if (rules.hooks.ImportSupportedConversion) {
    const int answer = rules.hooks.ImportSupportedConversion(type, direction);
    // Only 1 means yes; 0 or another number means no. The module can thus open or close a
    // direction against the table, even for an id the table lacks.
    if (answer != kNoOpinion) return answer == 1;
  }
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  if (!info) return false;
  switch (info->support) {
    case kBoth: return true;
    case kSourceOnly: return direction == kAsSource;
    // Whatever is not the source direction counts as destination.
    case kDestinationOnly: return direction != kAsSource;
    case kNeither: return false;
  }
  return false;
}

int GetPLUlen(const CountryRules& rules, int type) {
  // Asked before the support check, so a module can give a length for a type that cannot be read.
  // Without its answer, -1 means not readable, while 0 is the valid length of the text types.
  if (rules.hooks.ImportGetPLUlen) {
    const int answer = rules.hooks.ImportGetPLUlen(type);
    if (answer != kNoOpinion) return answer;
  }
  if (!SupportedConversion(rules, type, kAsSource)) return -1;
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info ? info->recordLength : -1;
}

int TestPLUs(const CountryRules& rules, int type, std::span<const std::uint8_t> image) {
  // A fresh counter for one call: the lines are counted anew each time. Use the other overload to
  // test one image against several types.
  ImageCounts counts;
  return TestPLUs(rules, type, image, counts);
}

int TestPLUs(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
             ImageCounts& counts) {
  // 0 says that the image holds no records of this type, while -1 further down says that it cannot
  // be tested.
  if (!SupportedConversion(rules, type, kAsSource)) return 0;
  if (rules.hooks.ImportTestPLUs) {
    const int answer =
        rules.hooks.ImportTestPLUs(type, image.data(), static_cast<std::uint32_t>(image.size()));
    // A record takes a byte at least: more records than bytes would be
    // read without end.
    if (answer > 0 && static_cast<std::size_t>(answer) > image.size()) {
      rules.refusedAnswers->Add("ImportTestPLUs counted " + std::to_string(answer) +
                                " records of type " + std::to_string(type) + " in " +
                                std::to_string(image.size()) +
                                " bytes; taken as one record per byte");
      // For example, 500 records claimed for 120 bytes become 120.
      return static_cast<int>(image.size());
    }
    if (answer != kNoOpinion) return answer;
  }
  const auto length = static_cast<std::uint16_t>(GetPLUlen(rules, type));
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  if (!info) return -1;
  switch (info->countRule) {
    case kFixedSizes: return CountFixedSizes(*info, image.size());
    case kCountTrailer: return CountWithTrailer(image, length);
    case kTextLines:
      // Types 6 to 9 share this count, so the image is scanned once for all of them. The caller
      // must use a new ImageCounts for each image, or the count of the previous one is returned.
      if (counts.textLines < 0) counts.textLines = CountTextLines(image);
      return counts.textLines;
    case kWholeRecords: return CountWholeRecords(image, length);
    // The table gives this rule only to types it does not let be read, so it is reached when a
    // module has declared such a type readable.
    case kUntestable: return -1;
  }
  return -1;
}

int DecodePLU(const CountryRules& rules, int type, PLURecord* record, const std::uint8_t* bytes,
              int index) {
  // There is no built-in decoder behind the hook: -1 also tells the caller that the module has
  // none.
  if (!SupportedConversion(rules, type, kAsSource) || !rules.hooks.ImportDecodePLU) return -1;
  return rules.hooks.ImportDecodePLU(type, record, bytes, index);
}

int EncodePLU(const CountryRules& rules, int type, std::uint8_t* buffer, const PLURecord* record) {
  // Mirrors DecodePLU but checks the destination direction, as a type may be readable and not
  // writable.
  if (!SupportedConversion(rules, type, kAsDestination) || !rules.hooks.ImportEncodePLU) return -1;
  return rules.hooks.ImportEncodePLU(type, buffer, record);
}

int InitializeMethod(const CountryRules& rules, int type) {
  if (rules.hooks.ImportInitializeMethod) {
    const int answer = rules.hooks.ImportInitializeMethod(type);
    // -1 as the final result means an id outside the table with no answer from the module.
    if (answer != kNoOpinion) return answer;
  }
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info ? info->initializeMethod : -1;
}

int FinalizeMethod(const CountryRules& rules, int type) {
  if (rules.hooks.ImportFinalizeMethod) {
    const int answer = rules.hooks.ImportFinalizeMethod(type);
    if (answer != kNoOpinion) return answer;
  }
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info ? info->finalizeMethod : -1;
}

int GetProtocol(const CountryRules& rules, int type, ProtocolEntry* buffer, int capacity) {
  if (rules.hooks.ImportGetProtocol) {
    const int answer = rules.hooks.ImportGetProtocol(type, buffer, capacity);
    switch (answer) {
      // Leaves the switch and ends at the built-in layout below.
      case -1: break;
      case -2:
        // The module amends the built-in entries in place on its second call.
        BuiltinProtocol(type, buffer, capacity);
        if (!rules.hooks.ImportGetProtocol) return -1;
        // The second answer is taken as an entry count and does not go through the switch again.
        return CheckedHookCount(buffer, rules.hooks.ImportGetProtocol(type, buffer, capacity),
                                capacity);
      // The layout comes from the pseudo-type, whatever type was asked for.
      case -3: return BuiltinProtocol(kAlternativeRegisterType, buffer, capacity);
      default: return CheckedHookCount(buffer, answer, capacity);
    }
  }
  return BuiltinProtocol(type, buffer, capacity);
}

std::uint32_t LargestSizeClass() {
  // Computed on the first call and kept, which is enough because the table is constant. The result
  // is 18000, and types without classes add nothing.
  static const std::uint32_t largest = [] {
    std::uint32_t most = 0;
    for (const ConversionTypeInfo& info : kTypes) {
      for (const std::uint32_t records : info.sizeClasses) most = std::max(most, records);
    }
    return most;
  }();
  return largest;
}

int GetNextFinalPLUCount(const CountryRules& rules, int type, std::uint32_t count) {
  if (rules.hooks.ImportGetNextFinalPLUCount) {
    const int answer = rules.hooks.ImportGetNextFinalPLUCount(type, count);
    // Gives a module's refusal the same value as a count too large for every class.
    if (answer == -2) return -1;
    // No register holds more than the largest size class of any type:
    // padding beyond it would only fill the disk.
    if (const std::uint32_t largest = LargestSizeClass();
        answer > 0 && static_cast<std::uint32_t>(answer) > largest) {
      rules.refusedAnswers->Add("ImportGetNextFinalPLUCount asked for " + std::to_string(answer) +
                                " records of type " + std::to_string(type) + "; taken as " +
                                std::to_string(largest) + ", the largest size class of any type");
      return static_cast<int>(largest);
    }
    if (answer != kNoOpinion) return answer;
  }
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  if (!info) return 0;
  switch (info->finalRule) {
    case kSizeClasses:
      for (std::uint32_t records : info->sizeClasses) {
        // For type 3, 2500 records are padded to 6000, and 10001 fit no class and give -1. A count
        // of 0 still gets the smallest class.
        if (count <= records) return static_cast<int>(records);
      }
      return -1;
    case kRecordCount: return static_cast<int>(count);
    case kNoClasses: return 0;
  }
  return 0;
}

std::vector<int> WritableTypes(const CountryRules& rules) {
  std::vector<int> types;
  // Keeps the types in ascending order. Ids that only a module knows are not listed, as the loop
  // covers the table alone.
  for (int type = 0; type < kConversionTypeCount; ++type) {
    if (SupportedConversion(rules, type, kAsDestination)) types.push_back(type);
  }
  return types;
}

bool HasFixedDecimals(int type) {
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  // No hook is asked: types 18 and 19 are fixed, whatever the module says.
  return info && info->fixedDecimals;
}

int ExportTypeOf(int type) {
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  // -1 means no export type; type 19 is the only row that has one.
  return info ? info->exportType : -1;
}

std::string_view DefaultFileMask(int type) {
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  // An unknown id gives an empty mask, so callers can build a string from the result without a
  // test.
  return info ? info->fileMask : std::string_view{};
}

}  // namespace tarvex

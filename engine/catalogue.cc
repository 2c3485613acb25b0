#include "engine/catalogue.h"

#include <cstring>

#include "engine/builtin_layouts.h"
#include "modules/loader/country_module.h"

namespace tarvex {
namespace {

constexpr int kNoOpinion = -1;

constexpr std::uint32_t kClassesK3[] = {1000};
constexpr std::uint32_t kClassesK5[] = {3100};
constexpr std::uint32_t kClassesPlexa1[] = {2400, 10000};
constexpr std::uint32_t kClassesPlexa2[] = {2400, 6000, 10000};
constexpr std::uint32_t kClassesPlexa3[] = {9000, 18000};
constexpr std::uint32_t kClassesPlexa4[] = {2100, 2400, 6000, 9000, 10000, 18000};

using enum Support;
using enum RecordCountRule;
using enum FinalCountRule;

constexpr ConversionTypeInfo kTypes[kConversionTypeCount] = {
    {"Ledvik K3", 63, kBoth, kFixedSizes, kSizeClasses, kClassesK3, "*.plu", 0, 1},
    {"Ledvik K5", 47, kBoth, kFixedSizes, kSizeClasses, kClassesK5, "*.plu", 0, 1},
    {"Ledvik Plexa (rev 1)", 63, kSourceOnly, kFixedSizes, kSizeClasses, kClassesPlexa1, "*.plu", 0,
     1},
    {"Ledvik Plexa (rev 2)", 64, kSourceOnly, kFixedSizes, kSizeClasses, kClassesPlexa2, "*.plu", 0,
     1},
    {"Ledvik Plexa (rev 3)", 71, kSourceOnly, kFixedSizes, kSizeClasses, kClassesPlexa3, "*.plu", 0,
     1},
    {"Ledvik Plexa (rev 4+)", 74, kBoth, kCountTrailer, kSizeClasses, kClassesPlexa4, "*.plu", 0,
     3},
    {"TxtPlexa (Orvik-K3 & Orvik-K5 Plexa)", 0, kBoth, kTextLines, kRecordCount, {}, "*.prs", 0, 0},
    {"TxtPlexa (Orvik-K7a)", 0, kBoth, kTextLines, kRecordCount, {}, "*.prs", 0, 0},
    {"TxtPlexa (Orvik-K2 Pokko)", 0, kBoth, kTextLines, kRecordCount, {}, "*.prs", 0, 0},
    {"CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)",
     0,
     kBoth,
     kTextLines,
     kRecordCount,
     {},
     "*.csv",
     0,
     0},
    {"OrvikK5", 27, kNeither, kWholeRecords, kNoClasses, {}, "PLU___PR.000", 0, 0},
    {"OrvikP (Orvik-K3)", 46, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000", 0, 0},
    {"OrvikP (Orvik-K5)", 46, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000", 0, 0},
    {"OrvikP (Orvik-K7a)", 42, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000", 0, 0},
    {"OrvikP (Orvik-K2a Pokko)", 36, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000", 0, 0},
    {"OrvikP (Orvik-K2b Pokko)", 36, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000", 0, 0},
    {"OrvikP (Orvik-K2c Pokko)", 38, kBoth, kWholeRecords, kRecordCount, {}, "PLU___PR.000", 0, 0},
    {"CSV (Orvik-K7b)", 0, kNeither, kUntestable, kNoClasses, {}, "*.csv", 0, 5},
    {"TxtK7 (Orvik-K7b)", 0, kDestinationOnly, kUntestable, kNoClasses, {}, "data.out", 0, 5},
    {"OrvikB", 0, kDestinationOnly, kUntestable, kNoClasses, {}, "*.plu", 4, 4},
};

const CountryModule& Hooks() { return TheCountryModule(); }

std::uint32_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

int CountFixedSizes(const ConversionTypeInfo& info, std::size_t size) {
  for (std::uint32_t records : info.sizeClasses) {
    if (size == static_cast<std::size_t>(info.recordLength) * records) {
      return static_cast<int>(records);
    }
  }
  return 0;
}

int CountWithTrailer(std::span<const std::uint8_t> image, std::uint16_t length) {
  if (length == 0 || image.size() % length != 2) return 0;
  const std::size_t records = image.size() / length;
  const std::uint32_t trailer = ReadLe16(image.data() + image.size() - 2);
  return trailer == records ? static_cast<int>(trailer) : 0;
}

int CountTextLines(std::span<const std::uint8_t> image) {
  int lines = 0;
  for (std::uint8_t byte : image) {
    if (byte == '\r') {
      ++lines;
    } else if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0xFF) {
      return 0;
    }
  }
  return lines;
}

int CountWholeRecords(std::span<const std::uint8_t> image, std::uint16_t length) {
  if (length == 0 || image.size() % length != 0) return 0;
  return static_cast<int>(image.size() / length);
}

int BuiltinProtocol(int type, ProtocolEntry* buffer, int capacity) {
  const std::uint8_t entries = static_cast<std::uint8_t>(capacity);
  std::memset(buffer, 0, entries * sizeof(ProtocolEntry));
  const std::span<const ProtocolEntry> layout = BuiltinLayout(type);
  if (layout.empty()) return (type == 10 || type == 17) ? -3 : -2;
  return CopyProtocol(buffer, layout, capacity);
}

// A module may not claim more entries than the buffer it was given.
int CheckedHookCount(int count, int capacity) { return count > capacity ? 0 : count; }

}  // namespace

const ConversionTypeInfo* BuiltinTypeInfo(int type) {
  if (type < 0 || type >= kConversionTypeCount) return nullptr;
  return &kTypes[type];
}

bool SupportedConversion(int type, int direction) {
  if (Hooks().ImportSupportedConversion) {
    const int answer = Hooks().ImportSupportedConversion(type, direction);
    if (answer != kNoOpinion) return answer == 1;
  }
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  if (!info) return false;
  switch (info->support) {
    case kBoth: return true;
    case kSourceOnly: return direction == kAsSource;
    case kDestinationOnly: return direction != kAsSource;
    case kNeither: return false;
  }
  return false;
}

int GetPLUlen(int type) {
  if (Hooks().ImportGetPLUlen) {
    const int answer = Hooks().ImportGetPLUlen(type);
    if (answer != kNoOpinion) return answer;
  }
  if (!SupportedConversion(type, kAsSource)) return -1;
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info ? info->recordLength : -1;
}

int TestPLUs(int type, std::span<const std::uint8_t> image) {
  if (!SupportedConversion(type, kAsSource)) return 0;
  if (Hooks().ImportTestPLUs) {
    const int answer =
        Hooks().ImportTestPLUs(type, image.data(), static_cast<std::uint32_t>(image.size()));
    if (answer != kNoOpinion) return answer;
  }
  const auto length = static_cast<std::uint16_t>(GetPLUlen(type));
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  if (!info) return -1;
  switch (info->countRule) {
    case kFixedSizes: return CountFixedSizes(*info, image.size());
    case kCountTrailer: return CountWithTrailer(image, length);
    case kTextLines: return CountTextLines(image);
    case kWholeRecords: return CountWholeRecords(image, length);
    case kUntestable: return -1;
  }
  return -1;
}

int DecodePLU(int type, PLURecord* record, const std::uint8_t* bytes, int index) {
  if (!SupportedConversion(type, kAsSource) || !Hooks().ImportDecodePLU) return -1;
  return Hooks().ImportDecodePLU(type, record, bytes, index);
}

int EncodePLU(int type, std::uint8_t* buffer, const PLURecord* record) {
  if (!SupportedConversion(type, kAsDestination) || !Hooks().ImportEncodePLU) return -1;
  return Hooks().ImportEncodePLU(type, buffer, record);
}

int InitializeMethod(int type) {
  if (Hooks().ImportInitializeMethod) {
    const int answer = Hooks().ImportInitializeMethod(type);
    if (answer != kNoOpinion) return answer;
  }
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info ? info->initializeMethod : -1;
}

int FinalizeMethod(int type) {
  if (Hooks().ImportFinalizeMethod) {
    const int answer = Hooks().ImportFinalizeMethod(type);
    if (answer != kNoOpinion) return answer;
  }
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info ? info->finalizeMethod : -1;
}

int GetProtocol(int type, ProtocolEntry* buffer, int capacity) {
  if (Hooks().ImportGetProtocol) {
    const int answer = Hooks().ImportGetProtocol(type, buffer, capacity);
    switch (answer) {
      case -1: break;
      case -2:
        // The module amends the built-in entries in place on its second call.
        BuiltinProtocol(type, buffer, capacity);
        if (!Hooks().ImportGetProtocol) return -1;
        return CheckedHookCount(Hooks().ImportGetProtocol(type, buffer, capacity), capacity);
      case -3: return BuiltinProtocol(kAlternativeRegisterType, buffer, capacity);
      default: return CheckedHookCount(answer, capacity);
    }
  }
  return BuiltinProtocol(type, buffer, capacity);
}

int GetNextFinalPLUCount(int type, std::uint32_t count) {
  if (Hooks().ImportGetNextFinalPLUCount) {
    const int answer = Hooks().ImportGetNextFinalPLUCount(type, count);
    if (answer == -2) return -1;
    if (answer != kNoOpinion) return answer;
  }
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  if (!info) return 0;
  switch (info->finalRule) {
    case kSizeClasses:
      for (std::uint32_t records : info->sizeClasses) {
        if (count <= records) return static_cast<int>(records);
      }
      return -1;
    case kRecordCount: return static_cast<int>(count);
    case kNoClasses: return 0;
  }
  return 0;
}

std::string_view DefaultFileMask(int type) {
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info ? info->fileMask : std::string_view{};
}

}  // namespace tarvex

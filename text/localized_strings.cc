#include "text/localized_strings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/catalogue.h"
#include "engine/result.h"

namespace tarvex {
namespace {

// Texts from this id on may come from the country module.
constexpr std::uint32_t kFirstModuleString = 5000;
constexpr std::size_t kModuleStringBuffer = 512;

struct StringEntry {
  std::uint32_t id;
  std::string_view text;
};

// The English string table, ascending by id (type names come from the catalogue).
constexpr StringEntry kStrings[] = {
    {5000, "Error"},
    {5001, "Can not open source file!!"},
    {5002, "Can not open destination file!!"},
    {5003, "Bad or unsuported source file, or bad selected source type for input file!!"},
    {5004, "Bad source file\n(file too long)"},
    {5005, "Can Not write to file!!!"},
    {5006, "Unsupported conversion."},
    {5007, "Maximal PLU count for selected destination type reached."},
    {5008, "Unknown conversion error!!!"},
    {5009, "Can not read from file"},
    {5010, "Bad data or corupted file."},
    {5011, "File open error!!"},
    {5012, "Critical conversion error!!"},
    {5100, "CSV file configuration"},
    {5101, "Item separator"},
    {5102, "comma"},
    {5103, "semicolon"},
    {5104, "String separator"},
    {5105, "none"},
    {5106, "quotes"},
    {5107, "apostrophe"},
    {5108, "Decimal count"},
    {5109, "Ignore decimal separator"},
    {6000, "OK"},
    {6001, "Storno"},
    {6002, "Propertis"},
    {6010, "&About Tarvex..."},
    {6011, "About..."},
    {6012, "Universal Tarvex"},
    {6020, "Conversion Status:"},
    {6021, "Input File:"},
    {6022, "Output File:"},
    {7000, "PLUs"},
};

}  // namespace

std::string_view ProgramString(std::uint32_t id) {
  if (id >= kStrTypeNameBase && id < kStrTypeNameBase + kConversionTypeCount) {
    return BuiltinTypeInfo(static_cast<int>(id - kStrTypeNameBase))->displayName;
  }
  const auto* found =
      std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                       [](const StringEntry& e, std::uint32_t key) { return e.id < key; });
  return (found != std::end(kStrings) && found->id == id) ? found->text : std::string_view{};
}

std::string LoadLocalizedString(const CountryRules& rules, std::uint32_t id) {
  const ModuleHooks& hooks = rules.hooks;
  if (hooks.ImportLoadString && id >= kFirstModuleString) {
    char buffer[kModuleStringBuffer] = {};
    const int result =
        hooks.ImportLoadString(rules.moduleHandle, id, buffer, static_cast<int>(sizeof buffer));
    if (result < -2 || result > 0) {
      // The text ends at its zero byte, or at the end of the buffer when a module wrote none.
      return std::string(buffer, strnlen(buffer, sizeof buffer));
    }
  }
  return std::string(ProgramString(id));
}

std::uint32_t ResultMessageId(int result) {
  switch (result) {
    case kResultStopped:
    case kResultDone: return 0;
    case kResultUnsupported: return kStrUnsupportedConversion;
    case kResultOpenError: return kStrFileOpenError;
    case kResultReadError: return kStrCannotRead;
    case kResultWriteError: return kStrCannotWrite;
    case kResultMaxPlu: return kStrMaxPluReached;
    case kResultBadData: return kStrBadData;
    case kResultCriticalError: return kStrCriticalError;
    default: return kStrUnknownError;
  }
}

bool ResultShowsErrorIcon(int result) { return result != kResultMaxPlu; }

}  // namespace tarvex

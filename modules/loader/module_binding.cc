#include "modules/loader/module_binding.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "modules/loader/app_caption.h"
#include "modules/loader/char_map.h"
#include "modules/loader/country_module.h"

namespace tarvex {
namespace {

constexpr std::string_view kPrefix = "NOMU_";
constexpr std::string_view kExtension = ".DLL";
constexpr std::size_t kNameLength = 11;  // prefix, two characters, extension

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// Whether `name` matches "nomu_??.dll" the way the wildcard search of the
// original platform does: letter case ignored, and a trailing "?" before the
// extension may also match nothing, so "nomu_S.dll" is a match too.
bool MatchesModulePattern(std::string_view name) {
  const std::string upper = Upper(name);
  if (upper.size() < kPrefix.size() + kExtension.size()) return false;
  if (upper.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  if (upper.compare(upper.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
    return false;
  }
  const std::size_t middle = upper.size() - kPrefix.size() - kExtension.size();
  return middle <= 2;
}

// The names of the directory's entries that match the pattern.
std::vector<std::string> FindModuleFiles(const std::string& directory) {
  std::vector<std::string> found;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return found;
  while (const dirent* entry = readdir(dir)) {
    if (MatchesModulePattern(entry->d_name)) found.emplace_back(entry->d_name);
  }
  closedir(dir);
  return found;
}

// The upper-case name must be exactly the prefix, two characters and the extension.
bool IsValidModuleName(const std::string& name) {
  const std::string upper = Upper(name);
  return upper.size() == kNameLength && upper.compare(0, kPrefix.size(), kPrefix) == 0 &&
         upper.find(kExtension) == kNameLength - kExtension.size();
}

template <typename Fn>
Fn Lookup(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

std::string ProgramDirectory() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return std::string();
  const std::string_view exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(exe.substr(0, slash + 1));
}

void LoadCountryModule(const std::string& directory) {
  const std::vector<std::string> found = FindModuleFiles(directory);
  if (found.size() != 1 || !IsValidModuleName(found.front())) return;

  // The file found is loaded by its full path, never looked up elsewhere.
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += found.front();
  if (path.front() != '/') path = "./" + path;

  CountryModule& module = TheCountryModule();
  module.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module.handle) return;

  const auto countryCode = Lookup<ImportCountryCodeFn>(module.handle, "ImportCountryCode");
  if (!countryCode) return;
  const CountryCode code = countryCode(0);
  if (!ApplyCountryCode(code)) return;

  module.code = code;
  module.ImportSupportedConversion =
      Lookup<ImportSupportedConversionFn>(module.handle, "ImportSupportedConversion");
  module.ImportGetPLUlen = Lookup<ImportGetPLUlenFn>(module.handle, "ImportGetPLUlen");
  module.ImportDecodePLU = Lookup<ImportDecodePLUFn>(module.handle, "ImportDecodePLU");
  module.ImportEncodePLU = Lookup<ImportEncodePLUFn>(module.handle, "ImportEncodePLU");
  module.ImportTestPLUs = Lookup<ImportTestPLUsFn>(module.handle, "ImportTestPLUs");
  module.ImportInitializeMethod =
      Lookup<ImportInitializeMethodFn>(module.handle, "ImportInitializeMethod");
  module.ImportFinalizeMethod =
      Lookup<ImportFinalizeMethodFn>(module.handle, "ImportFinalizeMethod");
  module.ImportGetProtocol = Lookup<ImportGetProtocolFn>(module.handle, "ImportGetProtocol");
  module.ImportGetNextFinalPLUCount =
      Lookup<ImportGetNextFinalPLUCountFn>(module.handle, "ImportGetNextFinalPLUCount");
  module.ImportStringTable = Lookup<ImportStringTableFn>(module.handle, "ImportStringTable");
  module.ImportLoadString = Lookup<ImportLoadStringFn>(module.handle, "ImportLoadString");
}

void InitCountryModule() {
  LoadCountryModule(ProgramDirectory());
  SetUpCharMap(TheCountryModule().ImportStringTable);
}

bool IsCountryModuleBound() { return TheCountryModule().code != 0; }

}  // namespace tarvex

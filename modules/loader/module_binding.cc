#include "modules/loader/module_binding.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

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

bool IsCapitalLetter(unsigned c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string ProgramDirectory() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return std::string();
  const std::string_view exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(exe.substr(0, slash + 1));
}

std::optional<std::string> CaptionForCountryCode(CountryCode code) {
  const unsigned first = (code >> 8) & 0xFF;
  const unsigned second = code & 0xFF;
  if (!IsCapitalLetter(first) || !IsCapitalLetter(second)) return std::nullopt;
  if ((code >> 21) & 7) return std::nullopt;
  const bool slovakTitle = (code >> 16) & 1;
  const unsigned version = (code >> 17) & 0xF;
  std::string text = " ver.2.00 ";
  text[8] = "0123456789ABCDEF"[version];
  return std::string(slovakTitle ? "Tarveks" : "Tarvex") + text + static_cast<char>(first) +
         static_cast<char>(second);
}

CountryRules LoadCountryModule(const std::string& directory, BindingReport* report) {
  BindingReport ignored;
  if (!report) report = &ignored;
  *report = BindingReport{};
  const std::vector<std::string> found = FindModuleFiles(directory);
  if (found.size() != 1 || !IsValidModuleName(found.front())) return CountryRules{};

  // The file found is loaded by its full path, never looked up elsewhere.
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += found.front();
  if (path.front() != '/') path = "./" + path;
  report->path = path;

  // A module stays loaded for the life of the program.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return CountryRules{};
  report->loaded = true;

  const auto countryCode = Lookup<ImportCountryCodeFn>(handle, "ImportCountryCode");
  if (!countryCode) return CountryRules{};
  const CountryCode code = countryCode(0);
  std::optional<std::string> caption = CaptionForCountryCode(code);
  if (!caption) return CountryRules{};

  ModuleHooks hooks;
  hooks.ImportSupportedConversion =
      Lookup<ImportSupportedConversionFn>(handle, "ImportSupportedConversion");
  hooks.ImportGetPLUlen = Lookup<ImportGetPLUlenFn>(handle, "ImportGetPLUlen");
  hooks.ImportDecodePLU = Lookup<ImportDecodePLUFn>(handle, "ImportDecodePLU");
  hooks.ImportEncodePLU = Lookup<ImportEncodePLUFn>(handle, "ImportEncodePLU");
  hooks.ImportTestPLUs = Lookup<ImportTestPLUsFn>(handle, "ImportTestPLUs");
  hooks.ImportInitializeMethod = Lookup<ImportInitializeMethodFn>(handle, "ImportInitializeMethod");
  hooks.ImportFinalizeMethod = Lookup<ImportFinalizeMethodFn>(handle, "ImportFinalizeMethod");
  hooks.ImportGetProtocol = Lookup<ImportGetProtocolFn>(handle, "ImportGetProtocol");
  hooks.ImportGetNextFinalPLUCount =
      Lookup<ImportGetNextFinalPLUCountFn>(handle, "ImportGetNextFinalPLUCount");
  hooks.ImportStringTable = Lookup<ImportStringTableFn>(handle, "ImportStringTable");
  hooks.ImportLoadString = Lookup<ImportLoadStringFn>(handle, "ImportLoadString");
  return CountryRules::FromHooks(hooks, code, std::move(*caption), handle);
}

CountryRules InitCountryModule(BindingReport* report) {
  return LoadCountryModule(ProgramDirectory(), report);
}

}  // namespace tarvex

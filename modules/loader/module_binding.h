// Finding, loading and binding the country module into the CountryRules
// that the rest of the program is given.
//
// The program's directory is that of the running executable, as the system
// reports it. Exactly one file named "nomu_" + two characters + ".dll"
// (letter case ignored) may stand there. It is opened without blocking and
// checked (a regular file, a shared library whose headers lie within the
// file) before it is loaded by its full path; then its country code is
// validated and its hooks bound. A module that fails any step is unloaded
// again and the program runs with the built-in rules; the BindingReport
// says which file failed and why.
//
// Only when no module file stands beside the program does a country chosen
// by the user count: then exactly "nomu_" + its two letters + ".dll" in the
// installed module folder is checked and bound the same way, and it must be
// that country's module.
#ifndef TARVEX_MODULES_LOADER_MODULE_BINDING_H_
#define TARVEX_MODULES_LOADER_MODULE_BINDING_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "modules/api/tarvex_module.h"

namespace tarvex {

// The directory of the running executable, ending in '/'.
std::string ProgramDirectory();

// The folder of the installed country modules, found from the program's
// own folder so that a relocated installation still finds them.
std::string InstalledModuleDirectory();

enum class ModuleOrigin {
  kNone,           // no module file beside the program and no country chosen
  kBesideProgram,  // a module file stands beside the program
  kChosenCountry,  // the module of the country the user chose
};

// What a search found, beside the rules it gave.
struct BindingReport {
  std::string path;     // the module file tried, empty when none was
  bool loaded = false;  // the file is loaded (then it is also bound)
  std::string problem;  // why a file found was not used, one line; empty when none
  ModuleOrigin origin = ModuleOrigin::kNone;
};

// Where the program looks for its module.
struct ModuleSearch {
  std::string programDirectory;  // searched first, by the one-module rule
  std::string moduleDirectory;   // the installed modules, for a chosen country only
  std::string country;           // the chosen country ("SK"), or empty for none
};

// The running program's search: its folder, the installed module folder, `country`.
ModuleSearch ProgramModuleSearch(std::string country);

// Binds the module beside the program, or else that of the chosen country.
CountryRules BindCountryModule(const ModuleSearch& search, BindingReport* report = nullptr);

// A module file a search considers, and why it is or is not used.
struct ModuleCandidate {
  std::string path;
  std::string verdict;  // "used", or "not used: ..."
};

// Every module file the search looks at, after `bound` reported on it.
std::vector<ModuleCandidate> ListModuleCandidates(const ModuleSearch& search,
                                                  const BindingReport& bound);

// The countries whose modules are in `moduleDirectory`, by their file
// names ("SK" for nomu_SK.dll), sorted.
std::vector<std::string> InstalledCountries(const std::string& moduleDirectory);

// The two letters of a packed country code ("SK").
std::string CountryLetters(CountryCode code);
// `text` as a country (two letters, upper case), or nothing.
std::optional<std::string> NormalizeCountry(std::string_view text);

// Searches `directory` (the program's folder) for the module and returns the
// rules it binds when everything checks out, else the built-in rules.
CountryRules LoadCountryModule(const std::string& directory, BindingReport* report = nullptr);

// The running program's module: beside it, or else the country chosen in
// the setting (see country_setting.h).
CountryRules InitCountryModule(BindingReport* report = nullptr);

// Validates a module's packed country code (two letters 'A'-'Z' in bits 8-15
// and 0-7, language bit 16, version digit in bits 17-20, bits 21-23 zero,
// higher bits ignored) and returns the caption it makes: title + " ver.2.0" +
// digit + " " + letters, e.g. "Tarveks ver.2.00 SK"; nothing when invalid.
std::optional<std::string> CaptionForCountryCode(CountryCode code);

}  // namespace tarvex

#endif  // TARVEX_MODULES_LOADER_MODULE_BINDING_H_

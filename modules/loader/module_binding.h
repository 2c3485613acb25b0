// Finding, loading and binding the country module that stands beside the
// program, into the CountryRules that the rest of the program is given.
//
// The program's directory is that of the running executable, as the system
// reports it. Exactly one file named "nomu_" + two characters + ".dll"
// (letter case ignored) may stand there. It is opened without blocking and
// checked (a regular file, a shared library whose headers lie within the
// file) before it is loaded by its full path; then its country code is
// validated and its hooks bound. A module that fails any step is unloaded
// again and the program runs with the built-in rules; the BindingReport
// says which file failed and why.
#ifndef TARVEX_MODULES_LOADER_MODULE_BINDING_H_
#define TARVEX_MODULES_LOADER_MODULE_BINDING_H_

#include <optional>
#include <string>

#include "engine/country_rules.h"
#include "modules/api/tarvex_module.h"

namespace tarvex {

// The directory of the running executable, ending in '/'.
std::string ProgramDirectory();

// What a search found, beside the rules it gave.
struct BindingReport {
  std::string path;     // the module file tried, empty when none was
  bool loaded = false;  // the file is loaded (then it is also bound)
  std::string problem;  // why a file found was not used, one line; empty when none
};

// Searches `directory` for the module and returns the rules it binds when
// everything checks out, else the built-in rules.
CountryRules LoadCountryModule(const std::string& directory, BindingReport* report = nullptr);

// LoadCountryModule(ProgramDirectory()).
CountryRules InitCountryModule(BindingReport* report = nullptr);

// Validates a module's packed country code (two letters 'A'-'Z' in bits 8-15
// and 0-7, language bit 16, version digit in bits 17-20, bits 21-23 zero,
// higher bits ignored) and returns the caption it makes: title + " ver.2.0" +
// digit + " " + letters, e.g. "Tarveks ver.2.00 SK"; nothing when invalid.
std::optional<std::string> CaptionForCountryCode(CountryCode code);

}  // namespace tarvex

#endif  // TARVEX_MODULES_LOADER_MODULE_BINDING_H_

// Finding, loading and binding the country module that stands beside the
// program.
//
// The program's directory is that of the running executable, as the system
// reports it. Exactly one file named "nomu_" + two characters + ".dll"
// (letter case ignored) may stand there; it is loaded by its full path, its
// country code validated, and its hooks bound into TheCountryModule(). Every
// failure is silent: the program then runs with its built-in rules.
#ifndef TARVEX_MODULES_LOADER_MODULE_BINDING_H_
#define TARVEX_MODULES_LOADER_MODULE_BINDING_H_

#include <string>

namespace tarvex {

// The directory of the running executable, ending in '/'.
std::string ProgramDirectory();

// Searches `directory` for the module and binds it when everything checks out.
void LoadCountryModule(const std::string& directory);

// LoadCountryModule(ProgramDirectory()), then the CharMap set-up.
void InitCountryModule();

// True when a module passed every check and its hooks are bound.
bool IsCountryModuleBound();

}  // namespace tarvex

#endif  // TARVEX_MODULES_LOADER_MODULE_BINDING_H_

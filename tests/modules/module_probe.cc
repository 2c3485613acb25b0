// A small program that binds the country module beside it, as tarvex does,
// and prints what came of it, one "key=value" per line. Binding tests copy it
// into a folder with the module files of a case.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "modules/loader/module_binding.h"
#include "text/localized_strings.h"

// Whether any module file is mapped into this process (from the file, or
// from the copy the loader made of it); with `fromCopy`, from a copy only.
bool ModuleMapped(bool fromCopy = false) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(fromCopy ? "/memfd:nomu_" : "nomu_") != std::string::npos) return true;
  }
  return false;
}

int main(int argc, char** argv) {
  tarvex::BindingReport report;
  const tarvex::CountryRules rules = tarvex::InitCountryModule(&report);
  std::printf("caption=%s\n", rules.caption.c_str());
  std::printf("loaded=%d\n", report.loaded);
  std::printf("mapped=%d\n", ModuleMapped());
  std::printf("mappedFromCopy=%d\n", ModuleMapped(true));
  std::printf("problem=%s\n", report.problem.c_str());
  std::printf("bound=%d\n", rules.IsModuleBound());
  std::printf("selector=%d\n", rules.charMap.Selector());
  for (int i = 1; i < argc; ++i) {
    const std::string text =
        tarvex::LoadLocalizedString(rules, static_cast<std::uint32_t>(std::atoi(argv[i])));
    std::printf("string%s=%s\n", argv[i], text.c_str());
  }
  return 0;
}

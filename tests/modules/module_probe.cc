// A small program that binds the country module beside it, as tarvex does,
// and prints what came of it, one "key=value" per line. Binding tests copy it
// into a folder with the module files of a case.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modules/loader/module_binding.h"
#include "text/localized_strings.h"

int main(int argc, char** argv) {
  tarvex::BindingReport report;
  const tarvex::CountryRules rules = tarvex::InitCountryModule(&report);
  std::printf("caption=%s\n", rules.caption.c_str());
  std::printf("loaded=%d\n", report.loaded);
  std::printf("bound=%d\n", rules.IsModuleBound());
  std::printf("selector=%d\n", rules.charMap.Selector());
  for (int i = 1; i < argc; ++i) {
    const std::string text =
        tarvex::LoadLocalizedString(rules, static_cast<std::uint32_t>(std::atoi(argv[i])));
    std::printf("string%s=%s\n", argv[i], text.c_str());
  }
  return 0;
}

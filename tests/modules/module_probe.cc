// A small program that binds the country module beside it, as tarvex does,
// and prints what came of it, one "key=value" per line. Binding tests copy it
// into a folder with the module files of a case.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modules/loader/app_caption.h"
#include "modules/loader/char_map.h"
#include "modules/loader/country_module.h"
#include "modules/loader/localized_strings.h"
#include "modules/loader/module_binding.h"

int main(int argc, char** argv) {
  tarvex::InitCountryModule();
  std::printf("caption=%s\n", tarvex::AppCaption().c_str());
  std::printf("loaded=%d\n", tarvex::TheCountryModule().handle != nullptr);
  std::printf("bound=%d\n", tarvex::IsCountryModuleBound());
  std::printf("selector=%d\n", tarvex::CharMapSelector());
  for (int i = 1; i < argc; ++i) {
    const std::string text =
        tarvex::LoadLocalizedString(static_cast<std::uint32_t>(std::atoi(argv[i])));
    std::printf("string%s=%s\n", argv[i], text.c_str());
  }
  return 0;
}

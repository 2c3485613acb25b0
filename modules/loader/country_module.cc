/*
 * Holds the program's one country module, constructed on first use.
 */
#include "modules/loader/country_module.h"

namespace tarvex {

CountryModule& TheCountryModule() {
  static CountryModule module;
  return module;
}

}  // namespace tarvex

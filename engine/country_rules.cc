#include "engine/country_rules.h"

#include <utility>

namespace tarvex {

CountryRules CountryRules::FromHooks(const ModuleHooks& hooks, CountryCode code,
                                     std::string caption, void* moduleHandle) {
  CountryRules rules;
  rules.hooks = hooks;
  rules.code = code;
  rules.caption = std::move(caption);
  rules.charMap = CCharMap(hooks.ImportStringTable);
  rules.moduleHandle = moduleHandle;
  return rules;
}

const CountryRules& BuiltinCountryRules() {
  static const CountryRules rules;
  return rules;
}

}  // namespace tarvex

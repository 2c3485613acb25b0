/*
 * Assembles a module's rules from its hooks, queues each distinct refused answer once across
 * threads, and supplies one shared built-in set.
 */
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

void CRefusedAnswers::Add(std::string what) {
  const std::lock_guard lock(m_mutex);
  // The set keeps its own copy, so moving `what` afterwards is fine; m_seen is never emptied, so a
  // repeat stays out even after TakeNew.
  if (m_seen.insert(what).second) m_new.push_back(std::move(what));
}

std::vector<std::string> CRefusedAnswers::TakeNew() {
  const std::lock_guard lock(m_mutex);
  return std::exchange(m_new, {});
}

const CountryRules& BuiltinCountryRules() {
  // Initialised on the first call, even when several threads arrive together.
  static const CountryRules rules;
  return rules;
}

}  // namespace tarvex

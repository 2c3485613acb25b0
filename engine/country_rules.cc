/*
 * Builds a rule set from a module's hooks, or hands out the built-in one, and fetches module texts
 * by id. Refused answers are collected under a lock, since threads may share one set.
 */
#include "engine/country_rules.h"

#include <cstring>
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
  // m_seen outlives TakeNew, so an answer already handed out is not queued again; insert copies
  // the string, leaving it intact for the move.
  if (m_seen.insert(what).second) m_new.push_back(std::move(what));
}

std::vector<std::string> CRefusedAnswers::TakeNew() {
  const std::lock_guard lock(m_mutex);
  return std::exchange(m_new, {});
}

const CountryRules& BuiltinCountryRules() {
  // Initialised once, on the first call, even when threads race to it.
  static const CountryRules rules;
  return rules;
}

std::optional<std::string> ModuleString(const CountryRules& rules, std::uint32_t id) {
  constexpr std::uint32_t kFirstModuleString = 5000;
  constexpr std::size_t kModuleStringBuffer = 512;
  if (!rules.hooks.ImportLoadString || id < kFirstModuleString) return std::nullopt;
  char buffer[kModuleStringBuffer] = {};
  // Results -2 to 0 mean no text; any other, such as 12 or -3, accepts the buffer.
  const int result =
      rules.hooks.ImportLoadString(rules.moduleHandle, id, buffer, static_cast<int>(sizeof buffer));
  // The text ends at its zero byte, or at the end of the buffer when a module wrote none.
  if (result < -2 || result > 0) return std::string(buffer, strnlen(buffer, sizeof buffer));
  return std::nullopt;
}

}  // namespace tarvex

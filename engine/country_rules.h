// CountryRules: everything a country changes about the program, in one
// object that is passed to whatever consults it.
//
// Built-in rules (a default-constructed object) bind no hook, use code-page
// pair 2 for names and the English caption. The loader builds the rules of a
// bound module (modules/loader/module_binding.h); tests build the rules they
// need with fake hooks. The object is read-only once built, so runs in
// several threads may share it.
#ifndef TARVEX_ENGINE_COUNTRY_RULES_H_
#define TARVEX_ENGINE_COUNTRY_RULES_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/char_map.h"
#include "modules/api/tarvex_module.h"

namespace tarvex {

// The caption without a country module.
inline constexpr char kDefaultAppCaption[] = "Tarvex ver.2.00 EN";

// A module's exports as the program calls them. A null hook means "not
// exported" or "no module", and the catalogue then gives its built-in answer.
struct ModuleHooks {
  ImportSupportedConversionFn ImportSupportedConversion = nullptr;
  ImportGetPLUlenFn ImportGetPLUlen = nullptr;
  ImportDecodePLUFn ImportDecodePLU = nullptr;
  ImportEncodePLUFn ImportEncodePLU = nullptr;
  ImportTestPLUsFn ImportTestPLUs = nullptr;
  ImportInitializeMethodFn ImportInitializeMethod = nullptr;
  ImportFinalizeMethodFn ImportFinalizeMethod = nullptr;
  ImportGetProtocolFn ImportGetProtocol = nullptr;
  ImportGetNextFinalPLUCountFn ImportGetNextFinalPLUCount = nullptr;
  ImportStringTableFn ImportStringTable = nullptr;
  ImportLoadStringFn ImportLoadString = nullptr;

  bool operator==(const ModuleHooks&) const = default;
};

// What a module answered that the program could not take as it was, each
// named once: the front ends say it where the user sees it.
class CRefusedAnswers {
 public:
  void Add(std::string what);
  // The answers added since the last call.
  std::vector<std::string> TakeNew();

 private:
  std::mutex m_mutex;
  std::set<std::string> m_seen;
  std::vector<std::string> m_new;
};

// What the rules' writers make of one line of each text type, worked out
// once per set of rules (engine/type_bids.cc): every source analysis asks.
class CLineShapes;
std::shared_ptr<CLineShapes> MakeLineShapes();

struct CountryRules {
  // The rules of `hooks`, with the character map their string-table hook
  // chooses or builds; `code` and `caption` as the binding validated them.
  static CountryRules FromHooks(const ModuleHooks& hooks, CountryCode code = 0,
                                std::string caption = kDefaultAppCaption,
                                void* moduleHandle = nullptr);

  ModuleHooks hooks;
  CountryCode code = 0;  // the bound module's country code, 0 when none is bound
  std::string caption = kDefaultAppCaption;
  CCharMap charMap;              // names between DOS and Windows character sets
  void* moduleHandle = nullptr;  // handed back to ImportLoadString
  // Shared by the copies of one set of rules.
  std::shared_ptr<CRefusedAnswers> refusedAnswers = std::make_shared<CRefusedAnswers>();
  std::shared_ptr<CLineShapes> lineShapes = MakeLineShapes();

  bool IsModuleBound() const { return code != 0; }
};

// One immutable set of built-in rules, for callers that take no module.
const CountryRules& BuiltinCountryRules();

// The module's text of string `id` (5000 and more), in its Windows code
// page; nothing when no module is bound or it has no such text.
std::optional<std::string> ModuleString(const CountryRules& rules, std::uint32_t id);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_COUNTRY_RULES_H_

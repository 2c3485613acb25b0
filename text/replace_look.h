// A look at what a new table does to the one it replaces: the items added,
// removed and changed per field, and the changes that look like damage
// rather than an edit, so that a command or the dialog can stop before a
// master is replaced. A destination that is no readable table of the type
// written (or reads better as another type) is not looked at.
#ifndef TARVEX_TEXT_REPLACE_LOOK_H_
#define TARVEX_TEXT_REPLACE_LOOK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/guarded_target.h"
#include "text/localized_strings.h"
#include "text/table_diff.h"

namespace tarvex {

// A change that looks like damage, as the look says it.
struct DamageSign {
  enum class Kind { kScaled, kItemsGone, kNamesChanged, kLettersLost };
  Kind kind = Kind::kScaled;
  const RecordMember* member = nullptr;  // kScaled: the field
  int factor = 0;                        // kScaled: 10, 100 or 1000; negative: divided by it
  std::size_t items = 0;                 // the items it was seen in (gone, renamed, lost letters)
  std::size_t of = 0;                    // of so many items
};

struct ReplaceLook {
  bool compared = false;  // the old file is a table of the type written
  TableDiff diff;         // A: the old table, B: the new one
  // Per field (in the record's order): how many items it changed in.
  std::vector<std::pair<const RecordMember*, std::size_t>> changedFields;
  std::vector<DamageSign> damage;

  bool LooksDamaged() const { return !damage.empty(); }
};

// Compares `replacement` with `old`, both the bytes of a file of `type`
// (any writable type or workbook) named `fileName`, read with `options`.
ReplaceLook LookAtReplacement(const CountryRules& rules, int type,
                              std::span<const std::uint8_t> old,
                              std::span<const std::uint8_t> replacement, const CsvOptions& options,
                              std::string_view fileName);

// "2 items added, 1 removed, 118 changed: stock 118, price 3" in `texts`.
std::string LookSummary(const CTextSource& texts, const ReplaceLook& look);
// What the look saw, each sign with its likely cause, joined by "; ".
std::string DamageText(const CTextSource& texts, const ReplaceLook& look);

// The check a guarded destination asks: compares, keeps the look, and
// refuses what looks like damage unless accepted. `confirm`, when set,
// decides instead, the look in hand (compared or not): a question to the
// user.
class CLookBeforeReplace : public CReplaceCheck {
 public:
  CLookBeforeReplace(const CountryRules& rules, int type, CsvOptions options, bool acceptChanges,
                     std::function<bool(const ReplaceLook&)> confirm = {});

  bool MayReplace(const std::string& path, std::span<const std::uint8_t> old,
                  std::span<const std::uint8_t> replacement, std::string* reason) override;

  const ReplaceLook& Look() const { return m_look; }

 private:
  const CountryRules& m_rules;
  int m_type;
  CsvOptions m_options;
  bool m_acceptChanges;
  std::function<bool(const ReplaceLook&)> m_confirm;
  ReplaceLook m_look;
};

}  // namespace tarvex

#endif  // TARVEX_TEXT_REPLACE_LOOK_H_

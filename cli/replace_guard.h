// What a command that replaces a file does about it: the look before an
// existing table is replaced (refused when it looks like damage, unless
// --accept-changes), and the backup -b asks for. A command makes one per
// destination, writes through Target() and says Finish()'s words.
#ifndef TARVEX_CLI_REPLACE_GUARD_H_
#define TARVEX_CLI_REPLACE_GUARD_H_

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/backup.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/file_io.h"
#include "engine/guarded_target.h"
#include "text/replace_look.h"

namespace tarvex::cli {

// A replacement refused by the look: nothing was replaced.
inline constexpr int kExitLooksDamaged = 11;

struct ReplaceOptions {
  BackupChoice backup;         // -b, --backup, --suffix
  bool acceptChanges = false;  // --accept-changes
  bool verbose = false;        // -v: the table of the differences too
};

class CReplaceGuard {
 public:
  // For a destination of `type` at `path`, written with `csv` through
  // `inner` (null: the disk).
  CReplaceGuard(const CountryRules& rules, int type, const CsvOptions& csv,
                const ReplaceOptions& options, const std::string& path,
                COutputTarget* inner = nullptr);

  // Where to write: the guarded target when `path` is an existing file,
  // `inner` otherwise (a new file has nothing to look at or keep).
  COutputTarget* Target() { return m_guarded ? m_guarded.get() : m_inner; }
  // The path a run finally writes, when it is not the one given.
  void SetPath(const std::string& path);

  // After the run: says the look's summary (and its table with -v), what
  // it refused, and the backup made, on `err`. kExitLooksDamaged when the
  // look refused the replacement, else 0.
  int Finish(std::ostream& err) const;

 private:
  COutputTarget* m_inner;
  ReplaceOptions m_options;
  std::string m_path;
  std::unique_ptr<CLookBeforeReplace> m_look;
  std::unique_ptr<CGuardedTarget> m_guarded;
};

// The backup -b/--backup[=CONTROL] and --suffix ask for, with the
// environment's VERSION_CONTROL and SIMPLE_BACKUP_SUFFIX; `control` is
// empty for no backup option, kBackupWithoutControl (what the command line
// parser makes of a flag without a value) for one without a word. Nothing,
// with `*error` saying why, when a word names no control.
inline constexpr std::string_view kBackupWithoutControl = "true";
std::optional<BackupChoice> BackupFromOptions(bool shortFlag, const std::string& control,
                                              const std::optional<std::string>& suffix,
                                              std::string* error);

}  // namespace tarvex::cli

#endif  // TARVEX_CLI_REPLACE_GUARD_H_

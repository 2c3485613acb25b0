/*
 * Puts a look at the old table and an optional backup between a command and the existing file it
 * replaces. The constructor decides once whether a guard is needed; without one, writes go
 * straight to the inner target and Finish returns 0 without a word. With one, Finish reads the
 * results of the look and of the guarded target, so it belongs after the writing.
 */
#include "cli/replace_guard.h"

#include <sys/stat.h>

#include <cstdlib>

#include "cli/command_support.h"

namespace tarvex::cli {

CReplaceGuard::CReplaceGuard(const CountryRules& rules, int type, const CsvOptions& csv,
                             const ReplaceOptions& options, const std::string& path,
                             COutputTarget* inner)
    : m_inner(inner ? inner : &CFileTarget::Disk()), m_options(options), m_path(path) {
  struct stat info;
  // stat follows symbolic links, so a link to a regular file is guarded too. Pipes, devices and
  // paths that can't be examined go unguarded.
  if (path.empty() || path == "-" || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return;
  }
  // The look comes first because the guarded target keeps working with its raw pointer.
  m_look = std::make_unique<CLookBeforeReplace>(rules, type, csv, options.acceptChanges);
  m_guarded = std::make_unique<CGuardedTarget>(*m_inner, path, m_look.get(), options.backup);
}

void CReplaceGuard::SetPath(const std::string& path) {
  m_path = path;
  if (m_guarded) m_guarded->SetPath(path);
}

int CReplaceGuard::Finish(std::ostream& err) const {
  if (!m_guarded) return 0;
  const CTextSource texts = CTextSource::Program();
  const ReplaceLook& look = m_look->Look();
  // A replacement with the same items has nothing to say but with -v.
  if (look.compared && !look.diff.Same()) {
    err << "tarvex-cli: " << m_path << ": " << LookSummary(texts, look) << '\n';
    if (m_options.verbose) {
      PrintAligned(DiffTextTable(texts, look.diff, "before", "after"), true, err);
    }
  } else if (look.compared && m_options.verbose) {
    err << "tarvex-cli: " << m_path << ": the same items as before\n";
  }
  if (m_guarded->Refused()) {
    err << "tarvex-cli: " << m_path << " was not replaced: " << m_guarded->Refusal()
        << " (--accept-changes replaces it all the same)\n";
    return kExitLooksDamaged;
  }
  if (look.compared && look.LooksDamaged()) {
    err << "tarvex-cli: " << m_path
        << " replaced all the same (--accept-changes): " << DamageText(texts, look) << '\n';
  }
  if (!m_guarded->BackupPath().empty()) {
    err << "tarvex-cli: the old " << m_path << " was kept as " << m_guarded->BackupPath() << '\n';
  }
  return 0;
}

std::optional<BackupChoice> BackupFromOptions(bool shortFlag, const std::string& control,
                                              const std::optional<std::string>& suffix,
                                              std::string* error) {
  // A --suffix alone is enough to ask for a backup.
  if (!shortFlag && control.empty() && !suffix) return BackupChoice{};
  // Both -b and a --backup without a word pass a null control on to ChooseBackup, beside the
  // environment's values.
  const bool word = !control.empty() && control != kBackupWithoutControl;
  return ChooseBackup(word ? control.c_str() : nullptr, suffix ? suffix->c_str() : nullptr,
                      std::getenv("VERSION_CONTROL"), std::getenv("SIMPLE_BACKUP_SUFFIX"), error);
}

}  // namespace tarvex::cli

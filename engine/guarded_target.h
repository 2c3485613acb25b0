// An output target that looks at what replaces one file before it is
// replaced, and keeps a backup of it. Every other path goes to the inner
// target as it is. At the guarded output's Prepare, when the file is
// already there: the check is asked whether the new bytes may replace the
// old ones (a refusal discards the output, so nothing is replaced), then
// the backup is written and committed, and only then the new file is
// prepared; a backup that cannot be made fails the output. A command uses
// it only when there is something to look at or keep, so a plain run
// writes straight to its target.
#ifndef TARVEX_ENGINE_GUARDED_TARGET_H_
#define TARVEX_ENGINE_GUARDED_TARGET_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/backup.h"
#include "engine/file_io.h"

namespace tarvex {

class CReplaceCheck {
 public:
  virtual ~CReplaceCheck() = default;
  // Whether `replacement` may replace `old`, the bytes of the file at
  // `path`; false with `*reason` saying what was seen.
  virtual bool MayReplace(const std::string& path, std::span<const std::uint8_t> old,
                          std::span<const std::uint8_t> replacement, std::string* reason) = 0;
};

class CGuardedTarget : public COutputTarget {
 public:
  // Guards the file at `path`, written through `inner`; `check` may be
  // null (no look), and `backup` may make none.
  CGuardedTarget(COutputTarget& inner, std::string path, CReplaceCheck* check, BackupChoice backup);

  std::unique_ptr<COutput> Create(const std::string& path, std::string* reason) override;
  std::unique_ptr<COutput> CreateWithMode(const std::string& path, unsigned mode,
                                          std::string* reason) override;

  // Guards `path` instead, before the first output is created.
  void SetPath(std::string path) { m_path = std::move(path); }

  // After the run: whether the check refused the replacement, and why.
  bool Refused() const { return m_refused; }
  const std::string& Refusal() const { return m_refusal; }
  // The backup made; empty when none was.
  const std::string& BackupPath() const { return m_backupPath; }

 private:
  friend class CGuardedOutput;

  COutputTarget& m_inner;
  std::string m_path;
  CReplaceCheck* m_check;
  BackupChoice m_backup;
  bool m_refused = false;
  std::string m_refusal;
  std::string m_backupPath;
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_GUARDED_TARGET_H_

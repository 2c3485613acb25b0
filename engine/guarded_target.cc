/*
 * Wraps the inner target's output for the guarded path and passes writes through to it, keeping a
 * copy in memory when a check is set. The first Prepare, called directly or through Commit, looks
 * at the existing file and backs it up before the inner output is prepared. Refusal and backup
 * path are stored in the CGuardedTarget, which must therefore outlive its outputs.
 */
#include "engine/guarded_target.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/source_analysis.h"

namespace tarvex {

// The output of the guarded file: the inner output, and a copy of what was
// written for the check.
class CGuardedOutput : public COutput {
 public:
  CGuardedOutput(CGuardedTarget& target, std::unique_ptr<COutput> inner)
      : COutput(inner->Path()), m_target(target), m_inner(std::move(inner)) {}

  bool Write(const void* data, std::size_t size) override {
    if (!m_inner->Write(data, size)) return Failing();
    // Only Look reads the copy, so guarding for a backup alone holds no second set of the bytes.
    if (m_target.m_check) {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      m_copy.insert(m_copy.end(), bytes, bytes + size);
    }
    return true;
  }

  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (!m_inner->WriteAt(offset, data, size)) return Failing();
    if (m_target.m_check) {
      // With 10 bytes copied, 4 bytes at offset 8 grow the copy to 12, while 4 at offset 2
      // overwrite in place; a gap is filled with zeros.
      if (offset + size > m_copy.size()) m_copy.resize(offset + size);
      std::memcpy(m_copy.data() + offset, data, size);
    }
    return true;
  }

  bool Prepare() override {
    // Commit comes through here again after an explicit Prepare: a second look could judge
    // differently, and a second backup would be made.
    if (m_prepared) return !Failed();
    m_prepared = true;
    if (m_inner->Failed()) return Failing();
    if (!LookAndKeep()) {
      m_inner->Discard();
      return false;
    }
    return m_inner->Prepare() || Failing();
  }

  bool Commit() override {
    if (!Prepare()) return false;
    return m_inner->Commit() || Failing();
  }

  void Discard() override { m_inner->Discard(); }

 private:
  // Takes over the inner output's reason and returns false, so callers can write `|| Failing()`.
  bool Failing() {
    Fail(m_inner->Reason());
    return false;
  }

  // The look at the file there now and its backup; false after failing.
  bool LookAndKeep() {
    struct stat info;
    // stat follows links, so a link to a regular file is guarded; a missing file, directory or
    // device has nothing to compare or keep.
    if (::stat(Path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    std::string reason;
    if (m_target.m_check && !Look(&reason)) {
      m_target.m_refused = true;
      m_target.m_refusal = reason;
      Fail(reason);
      return false;
    }
    if (!m_target.m_backup.Makes()) return true;
    std::unique_ptr<CInputFile> file = CInputFile::Open(Path(), &reason);
    if (file) {
      // Written through the inner target, so the backup is not itself guarded.
      m_target.m_backupPath =
          MakeBackup(m_target.m_inner, Path(), m_target.m_backup, *file, info.st_mode, &reason);
    }
    // An empty path covers both failures, the file not opening and the backup not being made.
    if (m_target.m_backupPath.empty()) {
      Fail("its backup could not be written: " + reason);
      return false;
    }
    return true;
  }

  // Whether the check lets the new bytes replace the file there; a file
  // that cannot be read, or is larger than any table, is not looked at.
  bool Look(std::string* reason) {
    std::unique_ptr<CInputFile> file = CInputFile::Open(Path());
    if (!file || file->Length() > kMaxSourceSize) return true;
    std::vector<std::uint8_t> old(file->Length());
    if (file->Read(old.data(), old.size()) != old.size()) return true;
    return m_target.m_check->MayReplace(Path(), old, m_copy, reason);
  }

  CGuardedTarget& m_target;
  std::unique_ptr<COutput> m_inner;
  std::vector<std::uint8_t> m_copy;
  bool m_prepared = false;
};

CGuardedTarget::CGuardedTarget(COutputTarget& inner, std::string path, CReplaceCheck* check,
                               BackupChoice backup)
    : m_inner(inner), m_path(std::move(path)), m_check(check), m_backup(std::move(backup)) {}

std::unique_ptr<COutput> CGuardedTarget::Create(const std::string& path, std::string* reason) {
  std::unique_ptr<COutput> inner = m_inner.Create(path, reason);
  if (!inner || path != m_path) return inner;
  return std::make_unique<CGuardedOutput>(*this, std::move(inner));
}

std::unique_ptr<COutput> CGuardedTarget::CreateWithMode(const std::string& path, unsigned mode,
                                                        std::string* reason) {
  return m_inner.CreateWithMode(path, mode, reason);
}

}  // namespace tarvex

// The guarded destination: the check sees the old and the new bytes before
// anything is replaced, and the backup is on disk before the new file is.
#include "engine/guarded_target.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

using testing::ReadFileText;
using testing::WriteFileText;

// The names files are renamed to, in order; a rename onto `failName` fails.
class RecordingSystem : public CFileSystem {
 public:
  int Rename(int dir, const char* from, const char* to) override {
    named.emplace_back(to);
    if (failName == to) {
      errno = EIO;
      return -1;
    }
    return CFileSystem::Rename(dir, from, to);
  }
  std::vector<std::string> named;
  std::string failName;
};

class Check : public CReplaceCheck {
 public:
  bool MayReplace(const std::string&, std::span<const std::uint8_t> old,
                  std::span<const std::uint8_t> replacement, std::string* reason) override {
    seenOld.assign(old.begin(), old.end());
    seenNew.assign(replacement.begin(), replacement.end());
    if (!refuse) return true;
    *reason = "looks wrong";
    return false;
  }
  bool refuse = false;
  std::string seenOld, seenNew;
};

class GuardedTargetTest : public ::testing::Test {
 protected:
  // Writes "new, patched" through a guarded target; whether it committed.
  bool Replace(CFileTarget& disk, Check* check, BackupControl control) {
    BackupChoice backup;
    backup.control = control;
    CGuardedTarget guard(disk, m_path, check, backup);
    std::string reason;
    std::unique_ptr<COutput> output = guard.Create(m_path, &reason);
    if (!output) return false;
    output->Write("new, patchme", 12);
    output->WriteAt(5, "patched", 7);
    const bool committed = output->Commit();
    m_backupPath = guard.BackupPath();
    m_refused = guard.Refused();
    return committed;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir m_dir;
  std::string m_path = m_dir.Path("items.csv");
  std::string m_backupPath;
  bool m_refused = false;
};

TEST_F(GuardedTargetTest, TheBackupIsMadeBeforeTheFileIsReplaced) {
  WriteFileText(m_path, "old");
  RecordingSystem system;
  CFileTarget disk(system);
  Check check;
  ASSERT_TRUE(Replace(disk, &check, BackupControl::kNumbered));
  EXPECT_EQ(check.seenOld, "old");
  EXPECT_EQ(check.seenNew, "new, patched");
  EXPECT_EQ(m_backupPath, m_path + ".~1~");
  EXPECT_EQ(ReadFileText(m_backupPath), "old");
  EXPECT_EQ(ReadFileText(m_path), "new, patched");
  EXPECT_EQ(system.named, (std::vector<std::string>{"items.csv.~1~", "items.csv"}));
}

TEST_F(GuardedTargetTest, ARefusalOrAFailedReplaceLeavesTheOldFile) {
  WriteFileText(m_path, "old");
  CFileTarget disk;
  Check refusing;
  refusing.refuse = true;
  EXPECT_FALSE(Replace(disk, &refusing, BackupControl::kSimple));
  EXPECT_TRUE(m_refused);
  EXPECT_EQ(ReadFileText(m_path), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"items.csv"});  // no backup, no temporary file

  // The replacing rename fails after the backup was made: the old file
  // stays, and its backup is a copy of it.
  RecordingSystem failing;
  failing.failName = "items.csv";
  CFileTarget failingDisk(failing);
  EXPECT_FALSE(Replace(failingDisk, nullptr, BackupControl::kSimple));
  EXPECT_FALSE(m_refused);
  EXPECT_EQ(ReadFileText(m_path), "old");
  EXPECT_EQ(ReadFileText(m_path + "~"), "old");
}

// A new file has nothing to look at or keep.
TEST_F(GuardedTargetTest, ANewFileIsWrittenWithoutLookOrBackup) {
  CFileTarget disk;
  Check check;
  check.refuse = true;
  ASSERT_TRUE(Replace(disk, &check, BackupControl::kNumbered));
  EXPECT_EQ(ReadFileText(m_path), "new, patched");
  EXPECT_EQ(m_backupPath, "");
  EXPECT_EQ(Names(), std::vector<std::string>{"items.csv"});
}

}  // namespace
}  // namespace tarvex

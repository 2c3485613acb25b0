/*
 * Works out which kind of backup is wanted, what the backup will be called, and copies the file
 * there. ChooseBackup settles the control and suffix from the command line and the environment;
 * MakeBackup then asks BackupName for a name, which may search the folder for numbered backups,
 * and copies block by block. Nothing is remembered between calls: the next number comes from the
 * folder each time. MakeBackup has to finish before the file is replaced.
 */
#include "engine/backup.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "engine/path_names.h"

namespace tarvex {

namespace {

// The words cp takes, each with the control it means.
constexpr std::array<std::pair<std::string_view, BackupControl>, 8> kControlWords = {{
    {"none", BackupControl::kNone},
    {"off", BackupControl::kNone},
    {"simple", BackupControl::kSimple},
    {"never", BackupControl::kSimple},
    {"existing", BackupControl::kExisting},
    {"nil", BackupControl::kExisting},
    {"numbered", BackupControl::kNumbered},
    {"t", BackupControl::kNumbered},
}};

// The highest number of a backup `name`.~N~ in `folder`; 0 when there is none.
unsigned long HighestNumbered(const std::string& folder, const std::string& name) {
  unsigned long highest = 0;
  // A path without a folder gives an empty name, which stands for the current folder.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                          ::closedir);
  // A folder that cannot be listed counts as holding no numbered backup.
  if (!dir) return 0;
  const std::string prefix = name + ".~";
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entryName = entry->d_name;
    if (!entryName.starts_with(prefix)) continue;
    const std::string_view rest = entryName.substr(prefix.size());
    // Digits without a leading zero, then the closing ~, as cp reads them.
    if (rest.size() < 2 || rest.back() != '~' || rest.front() < '1' || rest.front() > '9') continue;
    unsigned long number = 0;
    bool digits = true;
    for (const char c : rest.substr(0, rest.size() - 1)) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    // Numbers are compared, not names, so 10 beats 9 in whatever order the folder lists them.
    if (digits && number > highest) highest = number;
  }
  return highest;
}

}  // namespace

std::optional<BackupControl> ParseBackupControl(std::string_view word) {
  std::optional<BackupControl> found;
  for (const auto& [name, control] : kControlWords) {
    if (name == word) return control;
    // A beginning of several words is taken only when they all mean the same.
    if (!word.empty() && name.starts_with(word)) {
      // With these words only "n" is ambiguous, as it begins none, never, nil and numbered; "no"
      // already means none.
      if (found && *found != control) return std::nullopt;
      found = control;
    }
  }
  return found;
}

std::optional<BackupChoice> ChooseBackup(const char* control, const char* suffix,
                                         const char* versionControl, const char* simpleSuffix,
                                         std::string* error) {
  BackupChoice choice;
  if (suffix) {
    // The command line wins over the environment, and an empty variable counts as not set.
    choice.suffix = suffix;
  } else if (simpleSuffix && *simpleSuffix) {
    choice.suffix = simpleSuffix;
  }
  std::optional<BackupControl> chosen;
  if (control) {
    chosen = ParseBackupControl(control);
    if (!chosen) {
      *error = "invalid argument '" + std::string(control) +
               "' for --backup: valid ones are none/off, simple/never, existing/nil, numbered/t";
      return std::nullopt;
    }
  } else if (versionControl && *versionControl) {
    chosen = ParseBackupControl(versionControl);
    if (!chosen) {
      *error = "invalid argument '" + std::string(versionControl) +
               "' for VERSION_CONTROL: valid ones are none/off, simple/never, existing/nil, "
               "numbered/t";
      return std::nullopt;
    }
  }
  choice.control = chosen.value_or(BackupControl::kExisting);
  return choice;
}

std::string BackupName(const std::string& path, const BackupChoice& choice) {
  const std::string folder(FolderOf(path));
  const std::string name(BaseName(path));
  const unsigned long highest =
      choice.control == BackupControl::kSimple ? 0 : HighestNumbered(folder, name);
  // Gaps are not filled: with ~1~ and ~3~ there, the next is ~4~.
  if (choice.control == BackupControl::kNumbered ||
      (choice.control == BackupControl::kExisting && highest > 0)) {
    return path + ".~" + std::to_string(highest + 1) + "~";
  }
  return path + choice.suffix;
}

std::string MakeBackup(COutputTarget& target, const std::string& path, const BackupChoice& choice,
                       CInputFile& file, unsigned mode, std::string* reason) {
  // BackupName would give the simple name for kNone, so the caller has to test Makes() first.
  const std::string name = BackupName(path, choice);
  std::unique_ptr<COutput> backup = target.CreateWithMode(name, mode, reason);
  if (!backup) return {};
  std::vector<std::uint8_t> block(std::size_t{1} << 16);
  for (std::uint64_t left = file.Length(); left > 0;) {
    const std::size_t read = file.Read(block.data(), std::min<std::uint64_t>(left, block.size()));
    if (read == 0) {
      *reason = SystemReason(EIO);  // shorter than it was
      return {};
    }
    // No reason is set here; it is left to Commit to fail after a failed write and to Reason to
    // explain it.
    if (!backup->Write(block.data(), read)) break;
    left -= read;
  }
  if (!backup->Commit()) {
    *reason = backup->Reason();
    return {};
  }
  return name;
}

}  // namespace tarvex

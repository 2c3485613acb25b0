// Backups of a file that an output replaces, named and chosen as GNU cp
// names and chooses them: `numbered` keeps items.plu.~1~, .~2~, ...;
// `simple` keeps items.plu~ (or the suffix given); `existing` is numbered
// when a numbered backup of the file is already there, else simple; `none`
// keeps none. The backup is a copy written through an output target, so it
// is made by the same rule as every other output and is complete before
// the file it saves is replaced.
#ifndef TARVEX_ENGINE_BACKUP_H_
#define TARVEX_ENGINE_BACKUP_H_

#include <optional>
#include <string>
#include <string_view>

#include "engine/file_io.h"

namespace tarvex {

enum class BackupControl { kNone, kNumbered, kExisting, kSimple };

struct BackupChoice {
  BackupControl control = BackupControl::kNone;
  std::string suffix = "~";  // of a simple backup

  bool Makes() const { return control != BackupControl::kNone; }
};

// The control a word names, as cp takes it: none/off, numbered/t,
// existing/nil, simple/never, or an unambiguous beginning of one of them;
// nothing for any other word.
std::optional<BackupControl> ParseBackupControl(std::string_view word);

// What -b/--backup[=CONTROL] and --suffix ask for. `control` is the word
// given with --backup (null: -b alone, or only --suffix), `suffix` the one
// given (null: none); `versionControl` and `simpleSuffix` are the values of
// VERSION_CONTROL and SIMPLE_BACKUP_SUFFIX (null: not set). Nothing, with
// `*error` saying why, when a word names no control.
std::optional<BackupChoice> ChooseBackup(const char* control, const char* suffix,
                                         const char* versionControl, const char* simpleSuffix,
                                         std::string* error);

// The name the backup of `path` gets under `choice` (which makes one),
// looking in its folder for the numbered backups already there.
std::string BackupName(const std::string& path, const BackupChoice& choice);

// Copies `file`, the file `path` holds before it is replaced, read from its
// start, as its backup through `target`, with the permissions `mode` (of
// the file saved; a set-id bit is dropped), a block at a time. The backup's
// name, or empty with `*reason` saying why none could be made.
std::string MakeBackup(COutputTarget& target, const std::string& path, const BackupChoice& choice,
                       CInputFile& file, unsigned mode, std::string* reason);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_BACKUP_H_

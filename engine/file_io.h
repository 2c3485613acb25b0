// Files for the engine: outputs that replace their destination only when
// committed, and an input file read in whole blocks.
//
// A run writes every file it makes (the destination and "head.out") through
// a COutput that a COutputTarget creates. Nothing the user had is touched
// until Commit: the disk target writes a new temporary file created
// exclusively in the destination's folder, syncs it, renames it over the
// destination and syncs the folder. An output that is discarded, or
// destroyed without Commit, leaves no file behind and an existing
// destination byte for byte as it was. Each output has a temporary file of
// its own, so two runs into one path leave one complete output, never a mix.
#ifndef TARVEX_ENGINE_FILE_IO_H_
#define TARVEX_ENGINE_FILE_IO_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvex {

// The reasons a file cannot be used that are the program's own; the others
// are the system's (strerror).
inline constexpr std::string_view kReasonNotRegular = "not a regular file";
// A file no one may write (no write permission bit): kept, as `rm` asks
// before it removes one and `cp` will not write over it.
inline constexpr std::string_view kReasonWriteProtected =
    "write-protected: make it writable to replace it";
inline constexpr std::string_view kReasonForeignLink =
    "a symbolic link in a shared folder that belongs to another user";
inline constexpr std::string_view kReasonDanglingLink =
    "a symbolic link to a file that does not exist";
inline constexpr std::string_view kReasonForeignFolder =
    "a folder in a shared folder that belongs to another user";

class COutput {
 public:
  virtual ~COutput() = default;

  // Appends `size` bytes; false once any write of this output has failed.
  virtual bool Write(const void* data, std::size_t size) = 0;
  // Overwrites bytes at `offset` of what was written.
  virtual bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
  // Makes the bytes written durable and checks that they can replace the
  // file at Path(), without replacing it yet; nothing can be written after.
  // False when any step failed (the output is then discarded). Outputs
  // published together are all prepared before the first is committed.
  virtual bool Prepare() { return !Failed(); }
  // Makes the bytes written the file at Path(), replacing what was there
  // (preparing first, when that was not done). False when any step failed;
  // the old file is then as it was.
  virtual bool Commit() = 0;
  // Drops what was written; whatever Path() named stays as it was.
  virtual void Discard() = 0;

  // The folder the file goes to, where helpers that write files of their
  // own on the way keep them; empty for an output not on disk.
  virtual std::string Folder() const { return {}; }

  bool Failed() const { return !m_reason.empty(); }
  // Why the output failed, in the system's words; empty when it did not.
  const std::string& Reason() const { return m_reason; }
  const std::string& Path() const { return m_path; }

 protected:
  explicit COutput(std::string path) : m_path(std::move(path)) {}
  // Remembers the first failure only.
  void Fail(std::string reason) {
    if (m_reason.empty()) m_reason = std::move(reason);
  }

 private:
  std::string m_path;
  std::string m_reason;
};

class COutputTarget {
 public:
  virtual ~COutputTarget() = default;
  // A new output for `path`, or null when none can be made there; then
  // `*reason` (when given) says why.
  virtual std::unique_ptr<COutput> Create(const std::string& path, std::string* reason) = 0;
  // The same, the file to have the permissions `mode` when it is committed
  // (a copy that keeps its original's); the target's own where it has none.
  virtual std::unique_ptr<COutput> CreateWithMode(const std::string& path, unsigned mode,
                                                  std::string* reason) {
    (void)mode;
    return Create(path, reason);
  }
};

// The system calls a disk output makes, so that a test can fail any of them.
class CFileSystem {
 public:
  virtual ~CFileSystem() = default;
  virtual ssize_t Write(int fd, const void* data, std::size_t size);
  virtual ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  // Renames `from` to `to`, both in the folder `dir`.
  virtual int Rename(int dir, const char* from, const char* to);
  // Names the unnamed file `fd` `name` in the folder `dir`.
  virtual int Link(int fd, int dir, const char* name);
  // Opens a new unnamed file for writing in the folder `dir` (mode 0666
  // less the umask), or -1 where the file system has none.
  virtual int OpenUnnamed(int dir);

  // The calls of the real system.
  static CFileSystem& System();
};

// Outputs on disk. An existing destination that is not a regular file (a
// directory, FIFO or device) is refused before anything is written, and
// nothing is ever renamed over one. A destination that is a symbolic link
// is replaced where the link points, so the link stays; refused are a link
// that points to no file, and one in a world-writable sticky folder (the
// system's temporary folder) that neither this user nor the folder's owner
// owns. So is a destination inside a folder that another user owns in such
// a shared folder (or a link planted there as a folder): that user can
// swap what is in it. The temporary file has no name until it is committed where the
// file system allows (O_TMPFILE), else a short hidden one with the process
// id; those of processes that no longer run are removed from a folder the
// first time the target writes there.
class CFileTarget : public COutputTarget {
 public:
  explicit CFileTarget(CFileSystem& system = CFileSystem::System()) : m_system(system) {}
  std::unique_ptr<COutput> Create(const std::string& path, std::string* reason) override;
  std::unique_ptr<COutput> CreateWithMode(const std::string& path, unsigned mode,
                                          std::string* reason) override;

  // The target every run uses unless it is given another.
  static CFileTarget& Disk();

 private:
  // `mode` null: a replaced file's own, a new file the umask's.
  std::unique_ptr<COutput> CreateFile(const std::string& path, const mode_t* mode,
                                      std::string* reason);
  void CleanFolderOnce(int dir);

  CFileSystem& m_system;
  std::mutex m_mutex;
  std::set<std::pair<dev_t, ino_t>> m_cleaned;  // folders rid of stale temporary files
};

// Outputs in memory, for tests and the fuzzer: committed files by path.
class CMemoryTarget : public COutputTarget {
 public:
  std::unique_ptr<COutput> Create(const std::string& path, std::string* reason) override;

  const std::map<std::string, std::vector<std::uint8_t>>& Files() const { return m_files; }
  void Clear() { m_files.clear(); }

 private:
  friend class CMemoryOutput;
  std::map<std::string, std::vector<std::uint8_t>> m_files;
};

class CInputFile {
 public:
  // Opens `path` for reading without blocking (a FIFO never hangs the
  // program) and only when it is a regular file; null otherwise, with
  // `*reason` (when given) saying why.
  static std::unique_ptr<CInputFile> Open(const std::string& path, std::string* reason = nullptr);
  ~CInputFile();

  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  std::uint64_t Length() const { return m_length; }
  // Reads up to `size` bytes; returns how many arrived (fewer at the end or on error).
  std::size_t Read(void* data, std::size_t size);

 private:
  CInputFile(int fd, std::uint64_t length) : m_fd(fd), m_length(length) {}

  int m_fd;
  std::uint64_t m_length;
};

// A name for a temporary file of this process, to be created exclusively in
// a folder: once the process no longer runs, the first CFileTarget output
// in that folder removes the file if it is left.
std::string TemporaryName();

// The system's words for errno value `error`.
std::string SystemReason(int error);

// The device and inode of a file: the same for every path that names it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Looks up the file a path names; a test counts the look-ups or makes the
// files up.
class CFileIdentities {
 public:
  virtual ~CFileIdentities() = default;
  // The identity of the file `path` names (through symbolic links); none
  // when it names no file.
  virtual std::optional<FileIdentity> Of(const std::string& path);

  // The system's files.
  static CFileIdentities& System();
};

// A path with the identity of its file, looked up once however many paths
// it is compared with.
struct FileKey {
  std::string path;
  std::optional<FileIdentity> identity;
};
FileKey KeyOf(const std::string& path, CFileIdentities& identities = CFileIdentities::System());

// Numbered paths by the file they name, in hash tables: two keys name one
// file when their paths are equal or their identities are.
class CFileIndex {
 public:
  // Adds `key` as number `index` unless an earlier key names its file;
  // returns the number of the key that names it now.
  std::size_t Add(const FileKey& key, std::size_t index);
  // The number of the key that names the file `key` names, if any.
  std::optional<std::size_t> Find(const FileKey& key) const;

 private:
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept;
  };
  std::unordered_map<std::string, std::size_t> m_paths;
  std::unordered_map<FileIdentity, std::size_t, IdentityHash> m_identities;
};

// Whether `a` and `b` name one file (the same path, or the same inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_FILE_IO_H_

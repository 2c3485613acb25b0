#include "engine/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/path_names.h"

namespace tarvex {
namespace {

// Writes go to the file in blocks of this size.
constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) { return std::string(BaseName(path)); }

// Temporary files are named ".tarvex-PID-XXXXXX": short, so that any name
// the file system allows for the destination works, and with the process
// id, so that one left by a process that died can be told and removed.
constexpr char kTemporaryPrefix[] = ".tarvex-";

}  // namespace

std::string TemporaryName() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint8_t random[6];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Only uniqueness matters, and O_EXCL guards it: any varying bytes do.
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::memcpy(random, &now, sizeof random);
  }
  std::string name = kTemporaryPrefix + std::to_string(::getpid()) + "-";
  for (const std::uint8_t r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name;
}

namespace {

// The process id in a temporary file's name, or 0 when it is none.
pid_t TemporaryOwner(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return 0;
  name.remove_prefix(sizeof kTemporaryPrefix - 1);
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || name.size() - dash - 1 != 6) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  return error == std::errc() && end == name.data() + dash ? pid : 0;
}

// Removes the temporary files that processes which no longer run left in
// the folder `dir` (killed before they could clean up).
void RemoveStaleTemporaries(int dir) {
  const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* folder = ::fdopendir(listing);
  if (!folder) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(folder)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      ::unlinkat(dir, entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

// Whether the kernel's protected_symlinks would refuse to follow the link
// `path` (whose own status is `link`): a link in a world-writable sticky
// folder that neither this user nor the folder's owner owns.
bool IsForeignLinkInSharedFolder(const std::string& path, const struct stat& link) {
  struct stat folder;
  if (::stat(DirectoryOf(path).c_str(), &folder) != 0) return true;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// Whether a folder on the way to the file `path` is one that neither this
// user nor the shared folder's owner owns in a world-writable sticky folder:
// the kernel's rule for links there, applied to the folders written into.
bool HasForeignFolderInSharedFolder(const std::string& path) {
  std::string absolute = path;
  if (!path.starts_with('/')) {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return false;
    absolute = std::string(cwd) + "/" + path;
  }
  struct stat parent;
  if (::stat("/", &parent) != 0) return false;
  for (std::size_t slash = absolute.find('/', 1); slash != std::string::npos;
       slash = absolute.find('/', slash + 1)) {
    const std::string folder = absolute.substr(0, slash);
    struct stat info;
    // A folder that is not there yet is made by nobody else.
    if (::lstat(folder.c_str(), &info) != 0) return false;
    const bool shared = (parent.st_mode & S_ISVTX) != 0 && (parent.st_mode & S_IWOTH) != 0;
    if (shared && info.st_uid != ::geteuid() && info.st_uid != parent.st_uid) return true;
    if (::stat(folder.c_str(), &parent) != 0) return false;
  }
  return false;
}

class CFileOutput : public COutput {
 public:
  // `fd` is open on the temporary file: unnamed when `temporary` is empty.
  CFileOutput(CFileSystem& system, std::string path, std::string target, int dir,
              std::string temporary, int fd)
      : COutput(std::move(path)),
        m_system(system),
        m_target(std::move(target)),
        m_dir(dir),
        m_temporary(std::move(temporary)),
        m_fd(fd) {
    m_buffer.reserve(kOutputBufferSize);
  }
  ~CFileOutput() override {
    Discard();
    ::close(m_dir);
  }

  bool Write(const void* data, std::size_t size) override {
    if (m_fd < 0 || Failed() || m_prepared) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (m_buffer.size() + size > kOutputBufferSize && !Flush()) return false;
    if (size >= kOutputBufferSize) return WriteAll(bytes, size);
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
  }

  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (m_prepared || !Flush()) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const ssize_t n = m_system.WriteAt(m_fd, bytes, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return FailWith(n < 0 ? errno : EIO);
      bytes += n;
      size -= static_cast<std::size_t>(n);
      offset += static_cast<std::uint64_t>(n);
    }
    return true;
  }

  bool Prepare() override {
    if (m_fd < 0) return false;
    if (m_prepared) return !Failed();
    m_prepared = true;
    Flush();
    if (!Failed() && m_system.Sync(m_fd) != 0) FailWith(errno);
    // The destination may have become something else meanwhile: never
    // rename over a directory, FIFO or device.
    struct stat info;
    if (!Failed() && ::fstatat(m_dir, BaseNameOf(m_target).c_str(), &info, 0) == 0 &&
        !S_ISREG(info.st_mode)) {
      Fail(std::string(kReasonNotRegular));
    }
    if (Failed()) Discard();
    return !Failed();
  }

  std::string Folder() const override { return DirectoryOf(m_target); }

  bool Commit() override {
    if (!Prepare()) return false;
    if (m_temporary.empty()) Name();
    const int fd = m_fd;
    m_fd = -1;
    if (m_system.Close(fd) != 0) FailWith(errno);
    if (!Failed() &&
        m_system.Rename(m_dir, m_temporary.c_str(), BaseNameOf(m_target).c_str()) != 0) {
      FailWith(errno);
    }
    if (Failed()) {
      Discard();
      return false;
    }
    m_temporary.clear();
    // The rename is only durable once the folder is on disk too. The new
    // file is in place by now: a failure here cannot be undone and is not
    // reported.
    ::fsync(m_dir);
    return true;
  }

  void Discard() override {
    if (m_fd >= 0) {
      m_system.Close(m_fd);
      m_fd = -1;
    }
    if (!m_temporary.empty()) {
      ::unlinkat(m_dir, m_temporary.c_str(), 0);
      m_temporary.clear();
    }
  }

 private:
  bool FailWith(int error) {
    Fail(SystemReason(error));
    return false;
  }

  bool WriteAll(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = m_system.Write(m_fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return FailWith(n < 0 ? errno : EIO);
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Flush() {
    if (m_fd < 0) return false;
    if (!m_buffer.empty() && !Failed()) WriteAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return !Failed();
  }

  // Gives the unnamed temporary file a name in the destination's folder,
  // so that it can be renamed over the destination.
  void Name() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName();
      if (m_system.Link(m_fd, m_dir, name.c_str()) == 0) {
        m_temporary = std::move(name);
        return;
      }
      if (errno != EEXIST) break;
    }
    FailWith(errno);
  }

  CFileSystem& m_system;
  std::string m_target;     // where the file goes: the path, or where its link points
  int m_dir;                // the target's folder
  std::string m_temporary;  // the temporary file's name there; empty while it has none
  int m_fd;
  bool m_prepared = false;
  std::vector<std::uint8_t> m_buffer;
};

}  // namespace

class CMemoryOutput : public COutput {
 public:
  CMemoryOutput(CMemoryTarget& target, std::string path)
      : COutput(std::move(path)), m_target(target) {}

  bool Write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return true;
  }
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (offset > m_bytes.size() || size > m_bytes.size() - offset) {
      Fail("write beyond the end");
      return false;
    }
    std::memcpy(m_bytes.data() + offset, data, size);
    return true;
  }
  bool Commit() override {
    if (Failed()) return false;
    m_target.m_files[Path()] = std::move(m_bytes);
    m_bytes.clear();
    return true;
  }
  void Discard() override { m_bytes.clear(); }

 private:
  CMemoryTarget& m_target;
  std::vector<std::uint8_t> m_bytes;
};

ssize_t CFileSystem::Write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}
ssize_t CFileSystem::WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  return ::pwrite(fd, data, size, offset);
}
int CFileSystem::Sync(int fd) { return ::fsync(fd); }
int CFileSystem::Close(int fd) { return ::close(fd); }
int CFileSystem::Rename(int dir, const char* from, const char* to) {
  return ::renameat(dir, from, dir, to);
}
int CFileSystem::Link(int fd, int dir, const char* name) {
  if (::linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return -1;
  // Without the capability AT_EMPTY_PATH needs: through /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), dir, name, AT_SYMLINK_FOLLOW);
}

int CFileSystem::OpenUnnamed(int dir) {
  return ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

CFileSystem& CFileSystem::System() {
  static CFileSystem system;
  return system;
}

CFileTarget& CFileTarget::Disk() {
  static CFileTarget disk;
  return disk;
}

std::unique_ptr<COutput> CFileTarget::Create(const std::string& path, std::string* reason) {
  return CreateFile(path, nullptr, reason);
}

std::unique_ptr<COutput> CFileTarget::CreateWithMode(const std::string& path, unsigned mode,
                                                     std::string* reason) {
  const mode_t chosen = static_cast<mode_t>(mode) & 0777;
  return CreateFile(path, &chosen, reason);
}

std::unique_ptr<COutput> CFileTarget::CreateFile(const std::string& path, const mode_t* chosen,
                                                 std::string* reason) {
  std::string ignored;
  if (!reason) reason = &ignored;
  if (path.empty()) {
    *reason = SystemReason(ENOENT);
    return nullptr;
  }
  // A link is followed, so the file it points to is replaced and the link
  // stays; but not a link someone else planted in a shared folder, and not
  // one that points nowhere (the file would be made wherever it says).
  std::string target = path;
  if (HasForeignFolderInSharedFolder(path)) {
    *reason = kReasonForeignFolder;
    return nullptr;
  }
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (IsForeignLinkInSharedFolder(path, info)) {
      *reason = kReasonForeignLink;
      return nullptr;
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
      *reason = errno == ENOENT ? std::string(kReasonDanglingLink) : SystemReason(errno);
      return nullptr;
    }
    target = resolved;
    if (HasForeignFolderInSharedFolder(target)) {
      *reason = kReasonForeignFolder;
      return nullptr;
    }
  }
  bool replacing = false;
  mode_t mode = 0;
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      *reason = kReasonNotRegular;
      return nullptr;
    }
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      *reason = kReasonWriteProtected;
      return nullptr;
    }
    replacing = true;
    // A replaced file keeps its permissions, setuid and setgid only with
    // the owner and group they were given for.
    mode = info.st_mode & 07777;
    if (info.st_uid != ::geteuid()) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (info.st_gid != ::getegid()) mode &= ~static_cast<mode_t>(S_ISGID);
  } else if (errno != ENOENT) {
    *reason = SystemReason(errno);
    return nullptr;
  }

  const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    *reason = SystemReason(errno);
    return nullptr;
  }
  CleanFolderOnce(dir);
  // Unnamed until it is committed where the file system allows; a new
  // file's permissions are the umask's, applied by the system.
  std::string temporary;
  int fd = m_system.OpenUnnamed(dir);
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryName();
    fd = ::openat(dir, temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW,
                  0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *reason = SystemReason(errno);
    ::close(dir);
    return nullptr;
  }
  if (chosen) {
    ::fchmod(fd, *chosen);
  } else if (replacing) {
    ::fchmod(fd, mode);
  }
  return std::make_unique<CFileOutput>(m_system, path, std::move(target), dir, std::move(temporary),
                                       fd);
}

void CFileTarget::CleanFolderOnce(int dir) {
  struct stat info;
  if (::fstat(dir, &info) != 0) return;
  {
    const std::lock_guard lock(m_mutex);
    if (!m_cleaned.insert({info.st_dev, info.st_ino}).second) return;
  }
  RemoveStaleTemporaries(dir);
}

std::unique_ptr<COutput> CMemoryTarget::Create(const std::string& path, std::string* reason) {
  if (path.empty()) {
    if (reason) *reason = SystemReason(ENOENT);
    return nullptr;
  }
  return std::make_unique<CMemoryOutput>(*this, path);
}

std::unique_ptr<CInputFile> CInputFile::Open(const std::string& path, std::string* reason) {
  std::string ignored;
  if (!reason) reason = &ignored;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *reason = SystemReason(errno);
    return nullptr;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *reason = S_ISDIR(info.st_mode) ? SystemReason(EISDIR) : std::string(kReasonNotRegular);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<CInputFile>(new CInputFile(fd, static_cast<std::uint64_t>(info.st_size)));
}

CInputFile::~CInputFile() { ::close(m_fd); }

std::size_t CInputFile::Read(void* data, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  std::size_t total = 0;
  while (total < size) {
    const ssize_t n = ::read(m_fd, bytes + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

std::string SystemReason(int error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which need not be in `buffer`.
  return strerror_r(error, buffer, sizeof buffer);
}

std::optional<FileIdentity> CFileIdentities::Of(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

CFileIdentities& CFileIdentities::System() {
  static CFileIdentities system;
  return system;
}

FileKey KeyOf(const std::string& path, CFileIdentities& identities) {
  return {path, identities.Of(path)};
}

std::size_t CFileIndex::IdentityHash::operator()(const FileIdentity& id) const noexcept {
  const std::size_t device = std::hash<dev_t>{}(id.device);
  return std::hash<ino_t>{}(id.inode) ^ (device + 0x9e3779b97f4a7c15u + (device << 6));
}

std::size_t CFileIndex::Add(const FileKey& key, std::size_t index) {
  if (const std::optional<std::size_t> earlier = Find(key)) return *earlier;
  m_paths.emplace(key.path, index);
  if (key.identity) m_identities.emplace(*key.identity, index);
  return index;
}

std::optional<std::size_t> CFileIndex::Find(const FileKey& key) const {
  if (const auto path = m_paths.find(key.path); path != m_paths.end()) return path->second;
  if (key.identity) {
    if (const auto file = m_identities.find(*key.identity); file != m_identities.end()) {
      return file->second;
    }
  }
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::optional<FileIdentity> ia = CFileIdentities::System().Of(a);
  return ia && ia == CFileIdentities::System().Of(b);
}

}  // namespace tarvex

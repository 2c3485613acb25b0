#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tarvex {
namespace {

// Writes go to the file in blocks of this size.
constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;
constexpr char kNotRegular[] = "not a regular file";

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file-creation mask, read without changing it (umask() would, and not
// safely while other threads create files).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
  }
  return 022;
}

class CFileOutput : public COutput {
 public:
  CFileOutput(CFileSystem& system, std::string path, std::string target, std::string temporary,
              int fd)
      : COutput(std::move(path)),
        m_system(system),
        m_target(std::move(target)),
        m_temporary(std::move(temporary)),
        m_fd(fd) {
    m_buffer.reserve(kOutputBufferSize);
  }
  ~CFileOutput() override { Discard(); }

  bool Write(const void* data, std::size_t size) override {
    if (m_fd < 0 || Failed()) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (m_buffer.size() + size > kOutputBufferSize && !Flush()) return false;
    if (size >= kOutputBufferSize) return WriteAll(bytes, size);
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
  }

  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (!Flush()) return false;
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

  bool Commit() override {
    if (m_fd < 0) return false;
    Flush();
    if (!Failed() && m_system.Sync(m_fd) != 0) FailWith(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (m_system.Close(fd) != 0) FailWith(errno);
    // The destination may have become something else meanwhile: never
    // rename over a directory, FIFO or device.
    struct stat info;
    if (!Failed() && ::stat(m_target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      Fail(kNotRegular);
    }
    if (!Failed() && m_system.Rename(m_temporary.c_str(), m_target.c_str()) != 0) FailWith(errno);
    if (Failed()) {
      ::unlink(m_temporary.c_str());
      return false;
    }
    m_temporary.clear();
    SyncDirectory();
    return true;
  }

  void Discard() override {
    if (m_fd >= 0) {
      m_system.Close(m_fd);
      m_fd = -1;
    }
    if (!m_temporary.empty()) {
      ::unlink(m_temporary.c_str());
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

  // The rename is only durable once the folder is on disk too. The new file
  // is in place by now: a failure here cannot be undone and is not reported.
  void SyncDirectory() {
    const int dir = ::open(DirectoryOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
  }

  CFileSystem& m_system;
  std::string m_target;     // where the file goes: the path, or where its link points
  std::string m_temporary;  // empty once renamed or removed
  int m_fd;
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
int CFileSystem::Rename(const char* from, const char* to) { return ::rename(from, to); }

CFileSystem& CFileSystem::System() {
  static CFileSystem system;
  return system;
}

CFileTarget& CFileTarget::Disk() {
  static CFileTarget disk;
  return disk;
}

std::unique_ptr<COutput> CFileTarget::Create(const std::string& path, std::string* reason) {
  std::string ignored;
  if (!reason) reason = &ignored;
  if (path.empty()) {
    *reason = SystemReason(ENOENT);
    return nullptr;
  }
  // A link is followed, so the file it points to is replaced and the link stays.
  std::string target = path;
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target = resolved;
  }
  mode_t mode = 0666 & ~CurrentUmask();
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      *reason = kNotRegular;
      return nullptr;
    }
    mode = info.st_mode & 07777;  // a replaced file keeps its permissions
  } else if (errno != ENOENT) {
    *reason = SystemReason(errno);
    return nullptr;
  }

  std::string temporary = DirectoryOf(target) + "/." + BaseNameOf(target) + ".tarvex-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    *reason = SystemReason(errno);
    return nullptr;
  }
  ::fchmod(fd, mode);
  return std::make_unique<CFileOutput>(m_system, path, std::move(target), std::move(temporary), fd);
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
    *reason = S_ISDIR(info.st_mode) ? SystemReason(EISDIR) : kNotRegular;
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

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa;
  struct stat sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace tarvex

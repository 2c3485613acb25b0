#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarvex {
namespace {

// Both directions move data in blocks of this size.
constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::unique_ptr<COutputFile> COutputFile::Create(const std::string& path) {
  if (path.empty()) return nullptr;
  bool created = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (fd < 0) return nullptr;
  return std::unique_ptr<COutputFile>(new COutputFile(fd, path, created));
}

COutputFile::COutputFile(int fd, std::string path, bool created)
    : m_fd(fd), m_path(std::move(path)), m_created(created) {
  struct stat info;
  if (::fstat(fd, &info) == 0) {
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_regular = S_ISREG(info.st_mode);
  }
  m_buffer.reserve(kOutputBufferSize);
}

COutputFile::~COutputFile() { Close(); }

bool COutputFile::Flush() {
  if (m_fd < 0) return false;
  if (!m_buffer.empty() && !m_failed && !WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
    m_failed = true;
  }
  m_buffer.clear();
  return !m_failed;
}

bool COutputFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0 || m_failed) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (m_buffer.size() + size > kOutputBufferSize && !Flush()) return false;
  if (size >= kOutputBufferSize) {
    if (!WriteAll(m_fd, bytes, size)) m_failed = true;
    return !m_failed;
  }
  m_buffer.insert(m_buffer.end(), bytes, bytes + size);
  return true;
}

bool COutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (!Flush()) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(m_fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      m_failed = true;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool COutputFile::Close() {
  if (m_fd < 0) return !m_failed;
  Flush();
  if (::close(m_fd) != 0) m_failed = true;
  m_fd = -1;
  return !m_failed;
}

bool COutputFile::CloseAndDelete() {
  Close();
  if (!m_created || !m_regular) return false;
  struct stat info;
  if (::lstat(m_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != m_device ||
      info.st_ino != m_inode) {
    return false;
  }
  return ::unlink(m_path.c_str()) == 0;
}

std::unique_ptr<CInputFile> CInputFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<CInputFile>(new CInputFile(fd, static_cast<std::uint64_t>(info.st_size)));
}

CInputFile::~CInputFile() { ::close(m_fd); }

std::size_t CInputFile::ReadDirect(std::uint8_t* data, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const ssize_t n = ::read(m_fd, data + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

std::size_t CInputFile::Read(void* data, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  std::size_t total = 0;
  while (total < size) {
    if (m_next == m_buffer.size()) {
      if (size - total >= kOutputBufferSize) return total + ReadDirect(bytes + total, size - total);
      m_buffer.resize(kOutputBufferSize);
      m_buffer.resize(ReadDirect(m_buffer.data(), m_buffer.size()));
      m_next = 0;
      if (m_buffer.empty()) break;
    }
    const std::size_t n = std::min(size - total, m_buffer.size() - m_next);
    std::memcpy(bytes + total, m_buffer.data() + m_next, n);
    m_next += n;
    total += n;
  }
  return total;
}

}  // namespace tarvex

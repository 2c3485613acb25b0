// Plain files for the engine: a buffered output file that remembers any
// failed write, and an input file read in whole blocks.
//
// COutputFile creates its file for writing and keeps enough of its identity
// to delete it again safely: only the regular file that this object created,
// never a file that existed before, a device, or whatever the path names by
// then.
#ifndef TARVEX_ENGINE_FILE_IO_H_
#define TARVEX_ENGINE_FILE_IO_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {

class COutputFile {
 public:
  // Creates or truncates `path` for writing; null when that fails.
  static std::unique_ptr<COutputFile> Create(const std::string& path);
  ~COutputFile();

  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Appends `size` bytes; false once any write of this file has failed.
  bool Write(const void* data, std::size_t size);
  // Overwrites bytes at `offset`, leaving the append position at the end.
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Flushes and closes; false when a write or the close failed.
  bool Close();
  // Closes and deletes the file if this object created it and the path still
  // names that same regular file. Returns true when it was deleted.
  bool CloseAndDelete();

  bool Failed() const { return m_failed; }
  const std::string& Path() const { return m_path; }

 private:
  COutputFile(int fd, std::string path, bool created);
  bool Flush();

  int m_fd;
  std::string m_path;
  bool m_created;  // the file did not exist before
  dev_t m_device = 0;
  ino_t m_inode = 0;
  bool m_regular = false;
  bool m_failed = false;
  std::vector<std::uint8_t> m_buffer;
};

class CInputFile {
 public:
  // Opens a regular file for reading; null when that fails.
  static std::unique_ptr<CInputFile> Open(const std::string& path);
  ~CInputFile();

  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  std::uint64_t Length() const { return m_length; }
  // Reads up to `size` bytes; returns how many arrived (fewer at the end or on error).
  // Reads ahead in blocks, so small sequential reads cost no system call each.
  std::size_t Read(void* data, std::size_t size);

 private:
  CInputFile(int fd, std::uint64_t length) : m_fd(fd), m_length(length) {}
  std::size_t ReadDirect(std::uint8_t* data, std::size_t size);

  int m_fd;
  std::uint64_t m_length;
  std::vector<std::uint8_t> m_buffer;
  std::size_t m_next = 0;  // first unread byte of m_buffer
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_FILE_IO_H_

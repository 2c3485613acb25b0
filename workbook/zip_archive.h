// Zip archives in memory, the container of both workbook formats: reading
// named parts within a size limit, and writing parts in the order given.
#ifndef TARVEX_WORKBOOK_ZIP_ARCHIVE_H_
#define TARVEX_WORKBOOK_ZIP_ARCHIVE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

struct ZipFunctions;

class CZipReader {
 public:
  // The archive in `bytes` (which must outlive the reader), or null with
  // `*error` saying why it is none. Reading ends when `*stop` becomes true
  // (null: never), looked at for every 64 KiB unpacked.
  static std::unique_ptr<CZipReader> Open(std::span<const std::uint8_t> bytes, std::string* error,
                                          const std::atomic<bool>* stop = nullptr);
  ~CZipReader();
  CZipReader(const CZipReader&) = delete;
  CZipReader& operator=(const CZipReader&) = delete;

  bool Has(std::string_view name) const;
  // The part `name` unpacked, refused when it unpacks to more than `limit`
  // bytes whatever its header claims (a zip bomb stops there).
  bool Read(std::string_view name, std::size_t limit, std::string* out, std::string* error) const;
  // The same, handing the part to `sink` piece by piece as it is unpacked
  // instead of holding it; `sink` returning false ends the reading (false,
  // `*error` left to the sink's owner).
  bool Stream(std::string_view name, std::size_t limit,
              const std::function<bool(std::string_view)>& sink, std::string* error) const;

 private:
  CZipReader(void* zip, const ZipFunctions* library, const std::atomic<bool>* stop)
      : m_zip(zip), m_library(library), m_stop(stop) {}
  void* m_zip;
  const ZipFunctions* m_library;
  const std::atomic<bool>* m_stop;
};

class CZipWriter {
 public:
  // Parts are stored in the order added; `stored` ones are not compressed
  // (the OpenDocument "mimetype" must be so, and first).
  void Add(std::string name, std::string data, bool stored = false);
  // The archive; false with `*error` when the zip library fails.
  bool Finish(std::vector<std::uint8_t>* out, std::string* error) const;

 private:
  struct Part {
    std::string name;
    std::string data;
    bool stored;
  };
  std::vector<Part> m_parts;
};

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_ZIP_ARCHIVE_H_

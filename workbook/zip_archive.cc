#include "workbook/zip_archive.h"

#include <zip.h>

#include <unordered_set>
#include <utility>

#include "workbook/xml_events.h"
#include "workbook/zip_library.h"

namespace tarvex {
namespace {

// The header keeps the handle as void*, so that its users need not include <zip.h>.
zip_t* Zip(void* p) { return static_cast<zip_t*>(p); }

// Copies the message before zip_error_fini, because the string belongs to the error object. The
// error is finished here, so callers must not finish it again.
std::string ErrorText(const ZipFunctions& z, zip_error_t* error) {
  std::string text = z.zip_error_strerror(error);
  z.zip_error_fini(error);
  return text;
}

// "64 MiB", "256 bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Parts get a fixed time, so that one table always gives the same bytes.
constexpr time_t kPartTime = 315532800;  // 1980-01-01, the earliest a zip holds

}  // namespace

std::unique_ptr<CZipReader> CZipReader::Open(std::span<const std::uint8_t> bytes,
                                             std::string* error, const std::atomic<bool>* stop) {
  const ZipFunctions* library = ZipLibrary(error);
  if (!library) return nullptr;
  const ZipFunctions& z = *library;
  zip_error_t zipError;
  z.zip_error_init(&zipError);
  zip_source_t* source = z.zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
  if (!source) {
    *error = ErrorText(z, &zipError);
    return nullptr;
  }
  zip_t* zip = z.zip_open_from_source(source, ZIP_RDONLY, &zipError);
  if (!zip) {
    z.zip_source_free(source);
    // The library's words, unless they say the same ("Not a zip archive").
    const std::string why = ErrorText(z, &zipError);
    *error = "not a zip archive";
    if (why != "Not a zip archive") *error += " (" + why + ")";
    return nullptr;
  }
  z.zip_error_fini(&zipError);
  auto reader = std::unique_ptr<CZipReader>(new CZipReader(zip, library, stop));
  // Readers disagree on which of two parts of one name is the part (the
  // zip library takes the first, LibreOffice the last): no such archive is
  // read, so that Tarvex never reads items that a spreadsheet does not show.
  const zip_int64_t entries = z.zip_get_num_entries(zip, 0);
  std::unordered_set<std::string_view> names;
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* name = z.zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    if (name && !names.insert(name).second) {
      *error = std::string("the archive holds two parts named ") + name;
      return nullptr;
    }
  }
  return reader;
}

CZipReader::~CZipReader() { m_library->zip_discard(Zip(m_zip)); }

bool CZipReader::Has(std::string_view name) const {
  // A string_view need not end in a null, which the C function requires, hence the copy. An absent
  // name gives -1.
  return m_library->zip_name_locate(Zip(m_zip), std::string(name).c_str(), 0) >= 0;
}

bool CZipReader::Read(std::string_view name, std::size_t limit, std::string* out,
                      std::string* error) const {
  out->clear();
  return Stream(
      name, limit,
      [out](std::string_view piece) {
        out->append(piece);
        return true;
      },
      error);
}

bool CZipReader::Stream(std::string_view name, std::size_t limit,
                        const std::function<bool(std::string_view)>& sink,
                        std::string* error) const {
  const ZipFunctions& z = *m_library;
  const std::string part(name);
  const zip_int64_t index = z.zip_name_locate(Zip(m_zip), part.c_str(), 0);
  if (index < 0) {
    *error = "the part " + part + " is missing";
    return false;
  }
  const std::string tooLarge = "the part " + part + " unpacks to more than " + SizeText(limit);
  zip_stat_t stat;
  const bool stated = z.zip_stat_index(Zip(m_zip), static_cast<zip_uint64_t>(index), 0, &stat) == 0;
  if (stated && (stat.valid & ZIP_STAT_SIZE) && stat.size > limit) {
    *error = tooLarge;
    return false;
  }
  // Spreadsheets store their parts or deflate them. Other methods the zip
  // library knows (bzip2, xz) pack far more into the 2 MiB a source may have.
  if (stated && (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method != ZIP_CM_STORE &&
      stat.comp_method != ZIP_CM_DEFLATE) {
    *error = "the part " + part + " is packed in a way spreadsheets do not write (method " +
             std::to_string(stat.comp_method) + ")";
    return false;
  }
  zip_file_t* file = z.zip_fopen_index(Zip(m_zip), static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    *error = "the part " + part + " cannot be unpacked (" + z.zip_strerror(Zip(m_zip)) + ")";
    return false;
  }
  char block[65536];
  std::size_t size = 0;
  bool ok = true;
  // The header's size is only a claim: the limit holds for what comes out.
  while (ok) {
    if (m_stop && m_stop->load(std::memory_order_relaxed)) {
      *error = kReasonReadingStopped;
      ok = false;
      break;
    }
    const zip_int64_t n = z.zip_fread(file, block, sizeof block);
    if (n < 0) {
      *error = "the part " + part + " is damaged (" + z.zip_file_strerror(file) + ")";
      ok = false;
      break;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
    if (size > limit) {
      *error = tooLarge;
      ok = false;
      break;
    }
    ok = sink(std::string_view(block, static_cast<std::size_t>(n)));
  }
  z.zip_fclose(file);
  return ok;
}

void CZipWriter::Add(std::string name, std::string data, bool stored) {
  m_parts.push_back({std::move(name), std::move(data), stored});
}

bool CZipWriter::Finish(std::vector<std::uint8_t>* out, std::string* error) const {
  const ZipFunctions* library = ZipLibrary(error);
  if (!library) return false;
  const ZipFunctions& z = *library;
  zip_error_t zipError;
  z.zip_error_init(&zipError);
  zip_source_t* buffer = z.zip_source_buffer_create(nullptr, 0, 0, &zipError);
  if (!buffer) {
    *error = ErrorText(z, &zipError);
    return false;
  }
  // The archive is written into `buffer`, which must outlive zip_close.
  z.zip_source_keep(buffer);
  zip_t* zip = z.zip_open_from_source(buffer, ZIP_TRUNCATE, &zipError);
  if (!zip) {
    z.zip_source_free(buffer);
    *error = ErrorText(z, &zipError);
    return false;
  }
  z.zip_error_fini(&zipError);
  for (const Part& part : m_parts) {
    // libzip only points at the part's data here and reads it in zip_close, so m_parts must stay
    // unchanged until then.
    zip_source_t* data = z.zip_source_buffer(zip, part.data.data(), part.data.size(), 0);
    const zip_int64_t index =
        data ? z.zip_file_add(zip, part.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // zip_file_add takes over `data` only when it succeeds.
      if (data) z.zip_source_free(data);
      *error = z.zip_strerror(zip);
      z.zip_discard(zip);
      z.zip_source_free(buffer);
      return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // The fastest deflate: a workbook's XML shrinks tenfold even so, and the
    // default level would take most of the time of writing one.
    if (z.zip_set_file_compression(zip, at, part.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                   part.stored ? 0 : 1) != 0 ||
        z.zip_file_set_mtime(zip, at, kPartTime, 0) != 0) {
      *error = z.zip_strerror(zip);
      // Discarding drops the archive's own reference to `buffer`; the free after it drops the one
      // kept above.
      z.zip_discard(zip);
      z.zip_source_free(buffer);
      return false;
    }
  }
  if (z.zip_close(zip) != 0) {
    *error = z.zip_strerror(zip);
    // A failed zip_close leaves the archive open, so it still has to be discarded, after its
    // message is copied.
    z.zip_discard(zip);
    z.zip_source_free(buffer);
    return false;
  }
  // The closed archive now lies in `buffer`, which is reopened to read it back. Each step runs
  // only if the one before succeeded, and a short read counts as failure.
  bool ok = z.zip_source_open(buffer) == 0;
  zip_stat_t stat;
  ok = ok && z.zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
  if (ok) {
    out->resize(stat.size);
    ok = z.zip_source_read(buffer, out->data(), stat.size) == static_cast<zip_int64_t>(stat.size);
  }
  if (!ok) *error = z.zip_error_strerror(z.zip_source_error(buffer));
  z.zip_source_close(buffer);
  z.zip_source_free(buffer);
  return ok;
}

}  // namespace tarvex

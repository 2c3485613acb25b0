// The functions of libzip the workbooks use, bound at the first workbook
// rather than linked (see shared_library.h).
#ifndef TARVEX_WORKBOOK_ZIP_LIBRARY_H_
#define TARVEX_WORKBOOK_ZIP_LIBRARY_H_

#include <zip.h>

#include <string>

namespace tarvex {

#define TARVEX_ZIP_FUNCTIONS(F)                                                                   \
  F(zip_close)                                                                                    \
  F(zip_discard)                                                                                  \
  F(zip_error_fini)                                                                               \
  F(zip_error_init) F(zip_error_strerror) F(zip_fclose) F(zip_file_add) F(zip_file_set_mtime)     \
      F(zip_file_strerror) F(zip_fopen_index) F(zip_fread) F(zip_get_name) F(zip_get_num_entries) \
          F(zip_name_locate) F(zip_open_from_source) F(zip_set_file_compression)                  \
              F(zip_source_buffer) F(zip_source_buffer_create) F(zip_source_close)                \
                  F(zip_source_error) F(zip_source_free) F(zip_source_keep) F(zip_source_open)    \
                      F(zip_source_read) F(zip_source_stat) F(zip_stat_index) F(zip_strerror)

// Each member has the type and name of the library's function.
struct ZipFunctions {
#define TARVEX_DECLARE(name) decltype(&::name) name = nullptr;
  TARVEX_ZIP_FUNCTIONS(TARVEX_DECLARE)
#undef TARVEX_DECLARE
};

// libzip's functions, loaded at the first call; null, with `*error` saying
// why, where the library cannot be loaded.
const ZipFunctions* ZipLibrary(std::string* error);

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_ZIP_LIBRARY_H_

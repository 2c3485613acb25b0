#include "workbook/zip_library.h"

#include "workbook/shared_library.h"

namespace tarvex {

const ZipFunctions* ZipLibrary(std::string* error) {
  // By the soname of the library <zip.h> came with (set by the build).
  return LoadedFunctions<ZipFunctions>(
      TARVEX_LIBZIP_SONAME, "the zip library",
      [](CSharedLibrary& library, ZipFunctions& functions) {
#define TARVEX_BIND(name) library.Bind(functions.name, #name);
        TARVEX_ZIP_FUNCTIONS(TARVEX_BIND)
#undef TARVEX_BIND
      },
      error);
}

}  // namespace tarvex

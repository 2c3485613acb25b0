#include "workbook/zip_library.h"

#include "workbook/shared_library.h"

namespace tarvex {

const ZipFunctions* ZipLibrary(std::string* error) {
  // The soname of the ABI that <zip.h> describes.
  return LoadedFunctions<ZipFunctions>(
      "libzip.so.4", "the zip library",
      [](CSharedLibrary& library, ZipFunctions& functions) {
#define TARVEX_BIND(name) library.Bind(functions.name, #name);
        TARVEX_ZIP_FUNCTIONS(TARVEX_BIND)
#undef TARVEX_BIND
      },
      error);
}

}  // namespace tarvex

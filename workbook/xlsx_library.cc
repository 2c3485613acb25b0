#include "workbook/xlsx_library.h"

#include "workbook/shared_library.h"

namespace tarvex {

const XlsxFunctions* XlsxLibrary(std::string* error) {
  // By the soname of the library <xlsxwriter.h> came with (set by the build).
  return LoadedFunctions<XlsxFunctions>(
      TARVEX_LIBXLSXWRITER_SONAME, "the XLSX library",
      [](CSharedLibrary& library, XlsxFunctions& functions) {
#define TARVEX_BIND(name) library.Bind(functions.name, #name);
        TARVEX_XLSX_FUNCTIONS(TARVEX_BIND)
#undef TARVEX_BIND
      },
      error);
}

}  // namespace tarvex

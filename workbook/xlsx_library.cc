#include "workbook/xlsx_library.h"

#include "workbook/shared_library.h"

namespace tarvex {

const XlsxFunctions* XlsxLibrary(std::string* error) {
  // The soname of the ABI that <xlsxwriter.h> describes.
  return LoadedFunctions<XlsxFunctions>(
      "libxlsxwriter.so.4", "the XLSX library",
      [](CSharedLibrary& library, XlsxFunctions& functions) {
#define TARVEX_BIND(name) library.Bind(functions.name, #name);
        TARVEX_XLSX_FUNCTIONS(TARVEX_BIND)
#undef TARVEX_BIND
      },
      error);
}

}  // namespace tarvex

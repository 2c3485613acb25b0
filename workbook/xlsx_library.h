// The functions of libxlsxwriter the XLSX writer uses, bound at the first
// workbook written rather than linked (see shared_library.h).
#ifndef TARVEX_WORKBOOK_XLSX_LIBRARY_H_
#define TARVEX_WORKBOOK_XLSX_LIBRARY_H_

#include <xlsxwriter.h>

#include <string>

namespace tarvex {

#define TARVEX_XLSX_FUNCTIONS(F)                                                     \
  F(format_set_bold)                                                                 \
  F(format_set_num_format)                                                           \
  F(lxw_strerror) F(workbook_add_format) F(workbook_add_worksheet) F(workbook_close) \
      F(workbook_new_opt) F(worksheet_freeze_panes) F(worksheet_set_column)          \
          F(worksheet_write_number) F(worksheet_write_string)

// Each member has the type and name of the library's function.
struct XlsxFunctions {
#define TARVEX_DECLARE(name) decltype(&::name) name = nullptr;
  TARVEX_XLSX_FUNCTIONS(TARVEX_DECLARE)
#undef TARVEX_DECLARE
};

// libxlsxwriter's functions, loaded at the first call; null, with `*error`
// saying why, where the library cannot be loaded.
const XlsxFunctions* XlsxLibrary(std::string* error);

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_XLSX_LIBRARY_H_

// Feeds arbitrary bytes to the workbook readers, in memory, and what they
// read to the making of the CSV of its items. Nothing may crash, touch memory
// outside its buffers, or take unbounded time or memory, whatever the bytes.
//
// The first byte picks how the rest is taken: as a whole XLSX or ODS file
// (the zip container and all), or as the XML of an XLSX sheet (with its
// shared strings after a 0xFF byte) or of an ODS content part, given to the
// readers' XML stage, so that most inputs reach the XML readers without
// having to forge zip files and deflate streams.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "workbook/sheet.h"
#include "workbook/sheet_csv.h"
#include "workbook/workbook_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvex;
  if (size < 1) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  // The input's own bytes, not a copy: a read past their end is caught, and
  // no input pays for a copy it may not need.
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  Sheet sheet;
  std::string error;
  bool read = false;
  switch (data[0] % 4) {
    case 0:
      read = ReadXlsxSheet(rest, &sheet, &error);
      // What a zip the reader refuses was meant to be, by its local headers.
      if (!read) (void)DamagedWorkbookType(rest, "items.xlsx");
      break;
    case 1: read = ReadOdsSheet(rest, &sheet, &error); break;
    case 2: {
      const std::size_t split = text.find('\xFF');
      read = ReadXlsxSheetXml(
          text.substr(0, split),
          split == std::string_view::npos ? std::string_view() : text.substr(split + 1), &sheet,
          &error);
      break;
    }
    default: read = ReadOdsContentXml(text, &sheet, &error); break;
  }
  if (read) {
    static const std::vector<WorkbookColumn> columns = WorkbookColumns(BuiltinCountryRules(), 2);
    (void)CsvOfSheet(sheet, columns);
  }
  return 0;
}

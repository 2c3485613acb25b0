// Feeds arbitrary bytes to the workbook readers, in memory, and what they
// read to the making of the CSV of its items. Nothing may crash, touch memory
// outside its buffers, or take unbounded time or memory, whatever the bytes.
//
// The first byte picks how the rest is taken: as a whole XLSX or ODS file
// (the zip container and all), or as the XML of an XLSX sheet (with its
// shared strings after a 0xFF byte) or of an ODS content part, packed here
// into a workbook uncompressed, so that the fuzzer reaches the XML readers
// without having to forge deflate streams.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/country_rules.h"
#include "workbook/sheet.h"
#include "workbook/sheet_csv.h"
#include "workbook/zip_archive.h"

namespace {

using namespace tarvex;

std::vector<std::uint8_t> Packed(std::vector<std::pair<std::string, std::string>> parts) {
  CZipWriter zip;
  for (auto& [name, data] : parts) zip.Add(name, std::move(data), true);
  std::vector<std::uint8_t> bytes;
  std::string error;
  zip.Finish(&bytes, &error);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string text(rest.begin(), rest.end());
  Sheet sheet;
  std::string error;
  bool read = false;
  switch (data[0] % 4) {
    case 0: read = ReadXlsxSheet(rest, &sheet, &error); break;
    case 1: read = ReadOdsSheet(rest, &sheet, &error); break;
    case 2: {
      const std::size_t split = text.find('\xFF');
      const std::vector<std::uint8_t> book = Packed(
          {{"xl/workbook.xml", R"(<workbook><sheets><sheet r:id="rId1" )"
                               R"(xmlns:r="urn:r"/></sheets></workbook>)"},
           {"xl/worksheets/sheet1.xml", text.substr(0, split)},
           {"xl/sharedStrings.xml", split == std::string::npos ? "<sst/>" : text.substr(split + 1)}});
      read = ReadXlsxSheet(book, &sheet, &error);
      break;
    }
    default: {
      const std::vector<std::uint8_t> book =
          Packed({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                  {"content.xml", text}});
      read = ReadOdsSheet(book, &sheet, &error);
      break;
    }
  }
  if (read) {
    static const std::vector<WorkbookColumn> columns = WorkbookColumns(BuiltinCountryRules(), 2);
    (void)CsvOfSheet(sheet, columns);
  }
  return 0;
}

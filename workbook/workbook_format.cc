#include "workbook/workbook_format.h"

#include <memory>
#include <string>

#include "engine/path_names.h"
#include "workbook/zip_archive.h"
#include "workbook/zip_library.h"

namespace tarvex {

std::string_view WorkbookTypeName(int type) {
  switch (type) {
    case kXlsxType: return "Office Open XML workbook (XLSX)";
    case kOdsType: return "OpenDocument spreadsheet (ODS)";
    default: return {};
  }
}

std::string_view WorkbookKeyword(int type) {
  switch (type) {
    case kXlsxType: return "xlsx";
    case kOdsType: return "ods";
    default: return {};
  }
}

std::string_view WorkbookFileMask(int type) {
  switch (type) {
    case kXlsxType: return "*.xlsx";
    case kOdsType: return "*.ods";
    default: return {};
  }
}

int WorkbookTypeOfKeyword(std::string_view keyword) {
  for (const int type : kWorkbookTypes) {
    if (EqualIgnoringCase(keyword, WorkbookKeyword(type))) return type;
  }
  return -1;
}

int RecogniseWorkbook(std::span<const std::uint8_t> image, std::string* problem) {
  // A zip starts with a local file header, or, holding nothing, with the
  // end of its central directory.
  if (image.size() < 4 || image[0] != 'P' || image[1] != 'K' ||
      !((image[2] == 3 && image[3] == 4) || (image[2] == 5 && image[3] == 6))) {
    return -1;
  }
  std::string error;
  if (!ZipLibrary(&error)) {
    if (problem) *problem = "a zip archive, and " + error;
    return -1;
  }
  const std::unique_ptr<CZipReader> zip = CZipReader::Open(image, &error);
  if (!zip) {
    if (problem) *problem = "a zip archive that cannot be opened: " + error;
    return -1;
  }
  if (zip->Has("xl/workbook.xml")) return kXlsxType;
  std::string mimeType;
  if (zip->Has("mimetype") && !zip->Read("mimetype", kMaxMimeTypeBytes, &mimeType, &error)) {
    if (problem) *problem = "a zip archive that is no workbook: " + error;
    return -1;
  }
  if (mimeType == kOdsMimeType) return kOdsType;
  if (problem) {
    *problem =
        "a zip archive that is no workbook: it holds neither xl/workbook.xml nor the "
        "mimetype of a spreadsheet";
  }
  return -1;
}

}  // namespace tarvex

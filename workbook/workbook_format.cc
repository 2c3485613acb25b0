/*
 * Names the two workbook types for the front ends and recognises them by content. The lookups by
 * type return an empty text for other types, and the keyword lookup runs over the same table of
 * types. Recognition goes from the cheap test of the first bytes to opening the archive, so the
 * zip library is loaded only for data that begins like a zip.
 */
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
  // Every zip starts with a local file header.
  if (image.size() < 4 || image[0] != 'P' || image[1] != 'K' || image[2] != 3 || image[3] != 4) {
    return -1;
  }
  std::string error;
  if (!ZipLibrary(&error)) {
    if (problem) *problem = error;
    return -1;
  }
  const std::unique_ptr<CZipReader> zip = CZipReader::Open(image, &error);
  // An archive that does not open is simply no workbook: its error is dropped, and only a missing
  // library is reported through `problem`.
  if (!zip) return -1;
  if (zip->Has("xl/workbook.xml")) return kXlsxType;
  std::string mimeType;
  if (zip->Has("mimetype") && zip->Read("mimetype", 256, &mimeType, &error) &&
      mimeType == "application/vnd.oasis.opendocument.spreadsheet") {
    return kOdsType;
  }
  return -1;
}

}  // namespace tarvex

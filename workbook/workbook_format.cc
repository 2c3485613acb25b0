/*
 * Names the two workbook formats and tells which one a file's bytes hold. RecogniseWorkbook opens
 * the archive through the zip library and looks for the part that marks each format.
 * DamagedWorkbookType reads the raw bytes and then the file name, so it needs neither that library
 * nor an archive that opens. Both give -1 at once for bytes that do not start like a zip.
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

namespace {

// Every zip starts with a local file header.
// A zip starts with a local file header, or, holding nothing, with the end
// of its central directory.
bool IsZip(std::span<const std::uint8_t> image) {
  return image.size() >= 4 && image[0] == 'P' && image[1] == 'K' &&
         ((image[2] == 3 && image[3] == 4) || (image[2] == 5 && image[3] == 6));
}

}  // namespace

int WorkbookTypeOfKeyword(std::string_view keyword) {
  for (const int type : kWorkbookTypes) {
    if (EqualIgnoringCase(keyword, WorkbookKeyword(type))) return type;
  }
  return -1;
}

int RecogniseWorkbook(std::span<const std::uint8_t> image, std::string* problem) {
  // No zip at all: `*problem` stays as it was, since only a zip archive gets a reason.
  if (!IsZip(image)) return -1;
  std::string error;
  // Asked before opening, so that a library that cannot be loaded is told apart from a damaged
  // archive.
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
  // A missing part leaves `mimeType` empty, which matches nothing below and ends in the general
  // reason. Only a part that is there but cannot be read within the limit returns here.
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

namespace {

constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// The type the part names of the local headers tell, or -1. Every part
// starts with a header "PK\3\4" that gives its name at 30, the name's length
// at 26 and the length of the extra field after it at 28.
int TypeOfLocalHeaders(std::span<const std::uint8_t> image) {
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  constexpr std::string_view kHeader("PK\x03\x04", 4);
  constexpr std::size_t kNameAt = 30;
  // Searches for each signature instead of stepping from part to part by their sizes, so a damaged
  // stretch does not hide the headers after it.
  for (std::size_t at = bytes.find(kHeader); at != std::string_view::npos;
       at = bytes.find(kHeader, at + kHeader.size())) {
    if (at + kNameAt > bytes.size()) break;
    // Both lengths are little-endian. With bytes 8 and 0 for the name and no extra field, the data
    // of "mimetype" begins at `at` + 30 + 8.
    const std::size_t nameLength = image[at + 26] | std::size_t{image[at + 27]} << 8;
    const std::size_t extraLength = image[at + 28] | std::size_t{image[at + 29]} << 8;
    const std::string_view name = bytes.substr(at + kNameAt, nameLength);
    if (name.starts_with("xl/")) return kXlsxType;
    const std::size_t data = at + kNameAt + nameLength + extraLength;
    // The bound comes first because substr throws when it starts past the end. The type is
    // compared as a prefix, as the next part follows it directly, and is found only when stored
    // uncompressed.
    if (name == "mimetype" && data <= bytes.size() &&
        bytes.substr(data).starts_with(kOdsMimeType)) {
      return kOdsType;
    }
  }
  return -1;
}

}  // namespace

int DamagedWorkbookType(std::span<const std::uint8_t> image, std::string_view fileName) {
  if (!IsZip(image)) return -1;
  if (const int type = TypeOfLocalHeaders(image); type >= 0) return type;
  const std::string_view name = BaseName(fileName);
  for (const int type : kWorkbookTypes) {
    const std::string_view extension = WorkbookFileMask(type).substr(1);
    // Strictly longer, so a file named just ".ods" has no extension here.
    if (name.size() > extension.size() &&
        EqualIgnoringCase(name.substr(name.size() - extension.size()), extension)) {
      return type;
    }
  }
  return -1;
}

}  // namespace tarvex

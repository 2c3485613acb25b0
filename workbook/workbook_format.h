// The two workbook formats beside the twenty conversion types: an Office
// Open XML workbook and an OpenDocument spreadsheet, each holding the items
// of the CSV type in one sheet. The country modules know nothing of them;
// the front ends name them by keyword ("xlsx", "ods") or by type ids of
// their own after the conversion types.
#ifndef TARVEX_WORKBOOK_WORKBOOK_FORMAT_H_
#define TARVEX_WORKBOOK_WORKBOOK_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/catalogue.h"

namespace tarvex {

inline constexpr int kXlsxType = kConversionTypeCount;     // 20
inline constexpr int kOdsType = kConversionTypeCount + 1;  // 21
inline constexpr int kWorkbookTypes[] = {kXlsxType, kOdsType};

inline bool IsWorkbookType(int type) { return type == kXlsxType || type == kOdsType; }

// "Office Open XML workbook (XLSX)", "OpenDocument spreadsheet (ODS)"; empty for other types.
std::string_view WorkbookTypeName(int type);
// "xlsx", "ods".
std::string_view WorkbookKeyword(int type);
// "*.xlsx", "*.ods".
std::string_view WorkbookFileMask(int type);
// The type a keyword names (letter case ignored), or -1.
int WorkbookTypeOfKeyword(std::string_view keyword);

// What the "mimetype" part of an OpenDocument spreadsheet holds, and the
// most that part may unpack to.
inline constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr std::size_t kMaxMimeTypeBytes = 256;

// The workbook type `image` is by its content (a zip holding the parts of
// one), or -1. A zip archive that is none (damaged, holding other parts, or
// not to be looked into without the zip library) is -1 with `*problem`
// saying why, as a reason of its own ("a zip archive that ...").
int RecogniseWorkbook(std::span<const std::uint8_t> image, std::string* problem = nullptr);

// The workbook type a zip archive that RecogniseWorkbook does not take
// (a damaged or truncated one) was meant to be, or -1 (also for any file
// that is no zip): by the names of the
// parts its local headers hold (an "xl/" part, an OpenDocument spreadsheet's
// "mimetype"), else by the extension of `fileName`.
int DamagedWorkbookType(std::span<const std::uint8_t> image, std::string_view fileName);

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_WORKBOOK_FORMAT_H_

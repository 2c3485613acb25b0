// Sources and jobs as the front ends see them: the twenty conversion types
// and the two workbook formats alike. A workbook source is read into the
// CSV of its items and analysed as the CSV type; a workbook destination is
// the CSV type written through a CWorkbookTarget. Both front ends call only
// these, so that they accept and refuse the same.
#ifndef TARVEX_WORKBOOK_FORMAT_JOB_H_
#define TARVEX_WORKBOOK_FORMAT_JOB_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/job_preparation.h"
#include "engine/plu_numbers_check.h"
#include "engine/source_analysis.h"
#include "workbook/workbook_format.h"
#include "workbook/workbook_target.h"

namespace tarvex {

struct SourceFile {
  // A workbook: the analysis of the CSV its sheet makes, in which only the
  // CSV type recognises it. Any other file: its analysis.
  SourceAnalysis analysis;
  std::string name;             // the file's path as the user named it, for messages
  int workbookType = -1;        // kXlsxType or kOdsType when the file is a workbook
  std::string workbookProblem;  // a workbook that cannot be read: why
  // A file that was meant to be a workbook but cannot be read as one (a
  // damaged zip, a sheet the reader refuses), found by its content: the
  // workbook type, and `workbookProblem` says why. It is analysed as any
  // other file. A workbook type the user named is refused instead (status
  // kCannotOpen).
  int damagedWorkbookType = -1;

  bool IsWorkbook() const { return workbookType >= 0; }
  // Why no type reads the file (engine/source_analysis.h), the reader's own
  // reason first for a damaged workbook.
  UnreadReason Unread(const CountryRules& rules) const;
  // The matches as people see them: a workbook's as its own type.
  std::vector<SourceTypeMatch> ShownMatches() const;
  // The type that reads the analysed image when `type` is asked for: the
  // CSV type for the workbook's own type; `type` otherwise.
  int ReadingType(int type) const;
};

// Reads and analyses the file at `path` (`bytes` when given: standard input).
// `from` is the type the user named, or -1: a workbook is recognised by its
// content, and a workbook type named reads the file as that workbook. The
// price decimals of a workbook come from `options`. `columns` (may be null)
// are the columns the user chose by hand. A workbook's reading ends, the
// file refused, when `*stop` becomes true (null: never).
SourceFile AnalyseSourceFile(const CountryRules& rules, const std::string& path,
                             const CsvOptions& options, int from = -1,
                             const ColumnChoice* columns = nullptr,
                             const std::atomic<bool>* stop = nullptr);
SourceFile AnalyseSourceBytes(const CountryRules& rules, std::span<const std::uint8_t> bytes,
                              const CsvOptions& options, int from = -1,
                              std::string_view fileName = {}, const ColumnChoice* columns = nullptr,
                              const std::atomic<bool>* stop = nullptr);

// Every type a destination may be: the writable conversion types, then the
// workbook types.
std::vector<int> WritableFormats(const CountryRules& rules);
// The CSV options that mean something for any source or destination type
// (CsvOptions::Given bits, and kOutputEncodingOption): a workbook takes only
// the decimals, the conversion types what engine/option_scope.h says.
std::uint8_t FormatSourceOptions(const CountryRules& rules, int type);
std::uint8_t FormatDestinationOptions(const CountryRules& rules, int type);
// The types and workbooks for which `option` means something, ascending.
std::vector<int> FormatSourcesTaking(const CountryRules& rules, std::uint8_t option);
std::vector<int> FormatDestinationsTaking(const CountryRules& rules, std::uint8_t option);

// The file mask of any type.
std::string_view FormatFileMask(int type);
// The destination proposed for `path` and any destination type.
std::string MakeFormatOutputName(std::string_view path, int type, std::string_view sourcePath);

// Records read from a table of `readingType` (an update's, a merge's) are
// written as an image before they are converted into a destination of
// `destinationType`: of the table's type when it is written, so that its
// records keep their bytes; else of the destination's (the CSV type for a
// workbook); -1 when neither is written.
int RewriteImageType(const CountryRules& rules, int readingType, int destinationType);
// The options such an image is written and read again with: those the
// table was read with, every one given, the text in the code page.
CsvOptions RewriteImageOptions(const CsvOptions& read);

struct FormatJob {
  PreparedJob prepared;
  // The destination's target when it is a workbook; the job writes into it.
  std::unique_ptr<CWorkbookTarget> workbookTarget;
};

// PrepareJob for any source and destination types. `output` is where files
// are written (null: the disk); a workbook destination writes through it.
FormatJob PrepareFormatJob(const CountryRules& rules, const SourceFile& source,
                           const std::string& sourcePath, int sourceType, int destinationType,
                           const std::string& destinationPath, const CsvOptions& options,
                           COutputTarget* output = nullptr);

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_FORMAT_JOB_H_

#include "workbook/format_job.h"

#include <algorithm>

#include "engine/catalogue.h"
#include "workbook/sheet.h"
#include "workbook/sheet_csv.h"

namespace tarvex {
namespace {

// A workbook read into the CSV of its items and analysed as such. The
// analysis is given every option: the CSV is this program's own.
SourceFile AnalyseWorkbook(const CountryRules& rules, std::span<const std::uint8_t> bytes, int type,
                           const CsvOptions& options, const std::atomic<bool>* stop) {
  SourceFile file;
  file.workbookType = type;
  Sheet sheet;
  std::string error;
  const bool read = type == kOdsType ? ReadOdsSheet(bytes, &sheet, &error, stop)
                                     : ReadXlsxSheet(bytes, &sheet, &error, stop);
  if (!read) {
    file.analysis.status = SourceStatus::kCannotOpen;
    file.workbookProblem = error;
    file.analysis.reason = "not a readable " + std::string(WorkbookTypeName(type)) + ": " + error;
    return file;
  }
  const int decimals = options.DecimalCount();
  const std::string csv = CsvOfSheet(sheet, WorkbookColumns(rules, decimals));
  if (csv.empty()) {
    // Said as a reason: an empty CSV would be refused as no type's.
    file.analysis.status = SourceStatus::kCannotOpen;
    file.workbookProblem = file.analysis.reason = "the workbook's first sheet holds no items";
    return file;
  }
  if (csv.size() > kMaxSourceSize) {
    file.analysis.status = SourceStatus::kTooLong;
    return file;
  }
  file.analysis =
      AnalyseImage(rules, std::span(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()),
                   WorkbookCsvOptions(decimals), "items.csv");
  // Only the CSV type reads the items of a workbook, whatever else its
  // lines would fit; and it is sure of them.
  std::erase_if(file.analysis.matches,
                [](const SourceTypeMatch& match) { return match.type != kCsvType; });
  for (SourceTypeMatch& match : file.analysis.matches) match.confidence = 100;
  file.analysis.suggestedItemSeparator = 0;
  return file;
}

}  // namespace

std::vector<SourceTypeMatch> SourceFile::ShownMatches() const {
  std::vector<SourceTypeMatch> matches = analysis.matches;
  if (IsWorkbook()) {
    for (SourceTypeMatch& match : matches) match.type = workbookType;
  }
  return matches;
}

int SourceFile::ReadingType(int type) const {
  return IsWorkbook() && type == workbookType ? kCsvType : type;
}

SourceFile AnalyseSourceBytes(const CountryRules& rules, std::span<const std::uint8_t> bytes,
                              const CsvOptions& options, int from, std::string_view fileName,
                              const std::atomic<bool>* stop) {
  std::string zipProblem;
  if (bytes.size() <= kMaxSourceSize) {
    const int type = IsWorkbookType(from) ? from : RecogniseWorkbook(bytes, &zipProblem);
    if (type >= 0) return AnalyseWorkbook(rules, bytes, type, options, stop);
  }
  SourceFile file;
  // A zip archive is no item master of any other type, whatever their
  // scans make of its bytes: why it is no workbook is the reason to give.
  if (!zipProblem.empty()) {
    file.analysis.status = SourceStatus::kCannotOpen;
    file.analysis.reason = zipProblem;
    file.workbookProblem = zipProblem;
    return file;
  }
  file.analysis = AnalyseImage(rules, bytes, options, fileName);
  return file;
}

SourceFile AnalyseSourceFile(const CountryRules& rules, const std::string& path,
                             const CsvOptions& options, int from, const std::atomic<bool>* stop) {
  ImageBytes image;
  std::size_t size = 0;
  SourceFile file;
  switch (LoadSourceImage(path, &image, &size, &file.analysis.reason)) {
    case LoadResult::kLoaded: break;
    case LoadResult::kEmpty: file.analysis.status = SourceStatus::kEmpty; return file;
    case LoadResult::kTooLong: file.analysis.status = SourceStatus::kTooLong; return file;
    case LoadResult::kCannotOpen: file.analysis.status = SourceStatus::kCannotOpen; return file;
  }
  return AnalyseSourceBytes(rules, std::span(image).first(size), options, from, path, stop);
}

std::vector<int> WritableFormats(const CountryRules& rules) {
  std::vector<int> types = WritableTypes(rules);
  types.insert(types.end(), std::begin(kWorkbookTypes), std::end(kWorkbookTypes));
  return types;
}

std::string_view FormatFileMask(int type) {
  return IsWorkbookType(type) ? WorkbookFileMask(type) : DefaultFileMask(type);
}

std::string MakeFormatOutputName(std::string_view path, int type, std::string_view sourcePath) {
  return MakeOutputNameForMask(path, FormatFileMask(type), sourcePath);
}

FormatJob PrepareFormatJob(const CountryRules& rules, const SourceFile& source,
                           const std::string& sourcePath, int sourceType, int destinationType,
                           const std::string& destinationPath, const CsvOptions& options,
                           COutputTarget* output) {
  FormatJob format;
  const int readType = source.ReadingType(sourceType);
  if (!IsWorkbookType(destinationType)) {
    format.prepared = PrepareJob(rules, source.analysis, sourcePath, readType, destinationType,
                                 destinationPath, options);
    format.prepared.job.output = output;
    return format;
  }
  const int decimals = options.DecimalCount();
  format.workbookTarget = std::make_unique<CWorkbookTarget>(
      destinationType, WorkbookColumns(rules, decimals), output ? *output : CFileTarget::Disk());
  format.prepared = PrepareJob(rules, source.analysis, sourcePath, readType, kCsvType,
                               destinationPath, WorkbookCsvOptions(decimals));
  format.prepared.job.output = format.workbookTarget.get();
  return format;
}

}  // namespace tarvex

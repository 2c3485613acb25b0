#include "workbook/format_job.h"

#include <algorithm>
#include <charconv>

#include "engine/catalogue.h"
#include "engine/option_scope.h"
#include "engine/record_members.h"
#include "engine/text_lines.h"
#include "workbook/sheet.h"
#include "workbook/sheet_csv.h"

namespace tarvex {
namespace {

// Looks at the PLU-number and price items of a workbook's CSV (`options`:
// WorkbookCsvOptions): an empty cell in a column that holds values
// elsewhere is an event on its record (the reading takes it as 0 without a
// word; a text there the line check reports already). Returns false when no
// PLU number reads as anything but 0: a sheet of that kind (a reader that
// dropped every number) would become items that all share PLU 0.
bool CheckNumberCells(const CountryRules& rules, std::string_view csv, const CsvOptions& options,
                      SourceAnalysis* analysis) {
  struct Column {
    std::size_t item;
    const RecordMember* member;
    std::vector<std::uint32_t> empty;  // records, from 1
    bool held = false;                 // a value in some record
  };
  std::vector<Column> columns;
  std::size_t item = 0;
  for (const ProtocolEntry& entry : LayoutOf(rules, kCsvType)) {
    if (entry.kind == kKindEnd) break;
    if (entry.fieldId == kFieldPluNumber || entry.fieldId == kFieldPrice) {
      columns.push_back({item, MemberOfField(entry.fieldId), {}, false});
    }
    ++item;
  }
  bool pluNumber = false;  // a PLU number other than 0
  std::uint32_t record = 0;
  ForEachRecord(std::span(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()),
                static_cast<char>(options.itemSeparator),
                static_cast<char>(options.stringSeparator), [&](std::string_view line) {
                  ++record;
                  // The items up to the last column looked at, no further.
                  auto column = columns.begin();
                  for (std::size_t index = 0, at = 0; column != columns.end(); ++index) {
                    const csv_item::Item split = csv_item::NextItem(line, at, DialectOf(options));
                    if (column->item == index) {
                      const std::string_view text = split.raw;
                      if (text.empty()) {
                        column->empty.push_back(record);
                      } else {
                        column->held = true;
                      }
                      if (column->member->rule == MemberRule::kPluNumber) {
                        std::uint64_t number = 0;
                        std::from_chars(text.data(), text.data() + text.size(), number);
                        pluNumber = pluNumber || number != 0;
                      }
                      ++column;
                    }
                    if (split.Last()) break;
                    at = split.next;
                  }
                  return true;
                });
  if (record == 0) return true;
  if (!pluNumber) return false;
  for (const Column& column : columns) {
    if (!column.held) continue;  // a sheet without the column: its default
    for (const std::uint32_t empty : column.empty) {
      LossEvent event;
      event.record = empty;
      event.member = column.member;
      event.kind = LossEvent::kNotANumber;
      analysis->readingEvents.push_back(std::move(event));
    }
  }
  std::stable_sort(analysis->readingEvents.begin(), analysis->readingEvents.end(),
                   [](const LossEvent& a, const LossEvent& b) { return a.record < b.record; });
  return true;
}

// A workbook read into the CSV of its items and analysed as such. The
// analysis is given every option: the CSV is this program's own.
SourceFile AnalyseWorkbook(const CountryRules& rules, std::span<const std::uint8_t> bytes, int type,
                           const CsvOptions& options, const ColumnChoice* choice,
                           const std::atomic<bool>* stop) {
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
  ColumnMap map = MatchSheetColumns(rules, sheet, choice);
  std::vector<CellLineBreak> lineBreaks;
  const std::string csv = CsvOfSheet(sheet, WorkbookColumns(rules, decimals), map, &lineBreaks);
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
  file.analysis.columns = std::move(map);
  // A cell's line breaks were read as spaces: each such cell is a loss.
  if (!lineBreaks.empty()) {
    const std::vector<ProtocolEntry> layout = LayoutOf(rules, kCsvType);
    for (const CellLineBreak& cell : lineBreaks) {
      LossEvent event;
      event.record = cell.record;
      event.member = cell.item < layout.size() ? MemberOfField(layout[cell.item].fieldId) : nullptr;
      event.kind = LossEvent::kLineBreak;
      event.line = cell.text;
      event.lineText = LossEvent::LineText::kUtf8;
      file.analysis.readingEvents.push_back(std::move(event));
    }
    std::stable_sort(file.analysis.readingEvents.begin(), file.analysis.readingEvents.end(),
                     [](const LossEvent& a, const LossEvent& b) { return a.record < b.record; });
  }
  // A sheet without a PLU-number column is refused as such when a job is
  // prepared; one whose PLU numbers all read as 0 here.
  if (file.analysis.status == SourceStatus::kImage &&
      !(file.analysis.columns.Active() && !file.analysis.columns.HasPluNumber()) &&
      !CheckNumberCells(rules, csv, WorkbookCsvOptions(decimals), &file.analysis)) {
    file.analysis.status = SourceStatus::kCannotOpen;
    file.analysis.matches.clear();
    file.analysis.reason = std::string(kReasonNoPluNumbers);
    file.workbookProblem = file.analysis.reason;
  }
  return file;
}

// `types` and, when `option` is one they take, the workbooks.
std::vector<int> WithWorkbooks(std::vector<int> types, std::uint8_t option) {
  if ((option & CsvOptions::kDecimalsGiven) != 0) {
    types.insert(types.end(), std::begin(kWorkbookTypes), std::end(kWorkbookTypes));
  }
  return types;
}

}  // namespace

// Works on a copy, since the analysis itself must keep the CSV type that reads its image.
std::vector<SourceTypeMatch> SourceFile::ShownMatches() const {
  std::vector<SourceTypeMatch> matches = analysis.matches;
  if (IsWorkbook()) {
    for (SourceTypeMatch& match : matches) match.type = workbookType;
  }
  return matches;
}

// For an ODS source, kOdsType gives kCsvType, but kXlsxType comes back unchanged, as it is not
// this workbook's type.
int SourceFile::ReadingType(int type) const {
  return IsWorkbook() && type == workbookType ? kCsvType : type;
}

UnreadReason SourceFile::Unread(const CountryRules& rules) const {
  UnreadReason why = ExplainUnread(rules, analysis);
  if (why.kind == UnreadReason::kNone || workbookProblem.empty()) return why;
  // A zip is no table of another type: why it is no workbook is the reason.
  why = UnreadReason{};
  why.kind = damagedWorkbookType >= 0 ? UnreadReason::kWorkbook : UnreadReason::kZip;
  why.type = damagedWorkbookType;
  why.detail = workbookProblem;
  return why;
}

SourceFile AnalyseSourceBytes(const CountryRules& rules, std::span<const std::uint8_t> bytes,
                              const CsvOptions& options, int from, std::string_view fileName,
                              const ColumnChoice* columns, const std::atomic<bool>* stop) {
  std::string zipProblem;
  int damaged = -1;
  std::string problem;
  if (bytes.size() <= kMaxSourceSize) {
    const int type = IsWorkbookType(from) ? from : RecogniseWorkbook(bytes, &zipProblem);
    if (type >= 0) {
      SourceFile book = AnalyseWorkbook(rules, bytes, type, options, columns, stop);
      book.name = fileName;
      if (book.workbookProblem.empty() || IsWorkbookType(from)) return book;
      damaged = type;
      problem = book.workbookProblem;
    } else {
      // A zip whose directory cannot be read, its parts saying what it was.
      damaged = DamagedWorkbookType(bytes, fileName);
      if (damaged >= 0)
        problem = AnalyseWorkbook(rules, bytes, damaged, options, nullptr, stop).workbookProblem;
      if (problem.empty()) damaged = -1;
    }
  }
  SourceFile file;
  file.name = fileName;
  file.analysis = AnalyseImage(rules, bytes, options, fileName, columns);
  file.damagedWorkbookType = damaged;
  file.workbookProblem = std::move(problem);
  // A zip archive is no item master of any other type, whatever their
  // scans make of its bytes: why it is no workbook is the reason to give,
  // where its parts do not say which workbook it was.
  if (!zipProblem.empty() && damaged < 0) {
    file.analysis.matches.clear();
    file.workbookProblem = zipProblem;
  }
  return file;
}

SourceFile AnalyseSourceFile(const CountryRules& rules, const std::string& path,
                             const CsvOptions& options, int from, const ColumnChoice* columns,
                             const std::atomic<bool>* stop) {
  ImageBytes image;
  std::size_t size = 0;
  SourceFile file;
  file.name = path;
  switch (LoadSourceImage(path, &image, &size, &file.analysis.reason)) {
    case LoadResult::kLoaded: break;
    case LoadResult::kEmpty: file.analysis.status = SourceStatus::kEmpty; return file;
    case LoadResult::kTooLong: file.analysis.status = SourceStatus::kTooLong; return file;
    case LoadResult::kCannotOpen: file.analysis.status = SourceStatus::kCannotOpen; return file;
  }
  return AnalyseSourceBytes(rules, std::span(image).first(size), options, from, path, columns,
                            stop);
}

std::vector<int> WritableFormats(const CountryRules& rules) {
  std::vector<int> types = WritableTypes(rules);
  types.insert(types.end(), std::begin(kWorkbookTypes), std::end(kWorkbookTypes));
  return types;
}

std::uint8_t FormatSourceOptions(const CountryRules& rules, int type) {
  return IsWorkbookType(type) ? std::uint8_t{CsvOptions::kDecimalsGiven}
                              : SourceOptionsOf(rules, type);
}

std::uint8_t FormatDestinationOptions(const CountryRules& rules, int type) {
  return IsWorkbookType(type) ? std::uint8_t{CsvOptions::kDecimalsGiven}
                              : DestinationOptionsOf(rules, type);
}

std::vector<int> FormatSourcesTaking(const CountryRules& rules, std::uint8_t option) {
  return WithWorkbooks(SourceTypesTaking(rules, option), option);
}

std::vector<int> FormatDestinationsTaking(const CountryRules& rules, std::uint8_t option) {
  return WithWorkbooks(DestinationTypesTaking(rules, option), option);
}

std::string_view FormatFileMask(int type) {
  return IsWorkbookType(type) ? WorkbookFileMask(type) : DefaultFileMask(type);
}

std::string MakeFormatOutputName(std::string_view path, int type, std::string_view sourcePath) {
  return MakeOutputNameForMask(path, FormatFileMask(type), sourcePath);
}

namespace {

bool Writable(const CountryRules& rules, int type) {
  const std::vector<int> types = WritableTypes(rules);
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

int RewriteImageType(const CountryRules& rules, int readingType, int destinationType) {
  if (Writable(rules, readingType)) return readingType;
  const int type = IsWorkbookType(destinationType) ? kCsvType : destinationType;
  return Writable(rules, type) ? type : -1;
}

CsvOptions RewriteImageOptions(const CsvOptions& read) {
  CsvOptions options = read;
  options.encoding = TextEncoding::kCodePage;
  options.given = CsvOptions::kAllGiven;
  return options;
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
  const int decimals =
      DestinationOptions(options, source.analysis.OptionsFor(readType)).DecimalCount();
  format.workbookTarget = std::make_unique<CWorkbookTarget>(
      destinationType, WorkbookColumns(rules, decimals), output ? *output : CFileTarget::Disk());
  format.prepared = PrepareJob(rules, source.analysis, sourcePath, readType, kCsvType,
                               destinationPath, WorkbookCsvOptions(decimals));
  format.prepared.job.output = format.workbookTarget.get();
  format.prepared.job.leaveOutPadding = true;
  return format;
}

}  // namespace tarvex

#include "cli/cli_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "engine/job_preparation.h"
#include "engine/orvikb_format.h"
#include "engine/path_names.h"
#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "engine/source_analysis.h"
#include "engine/type_bids.h"
#include "modules/loader/country_setting.h"
#include "text/localized_strings.h"
#include "text/loss_report_text.h"
#include "text/record_table.h"
#include "text/record_text.h"
#include "text/source_fit_text.h"
#include "text/table_diff.h"
#include "text/text_encoding.h"
#include "workbook/format_job.h"
#include "workbook/workbook_format.h"

namespace tarvex::cli {
namespace {

// A text of the program's string table, as UTF-8 for the terminal.
std::string Text(const CountryRules& rules, std::uint32_t id) {
  return WindowsTextToUtf8(rules, LoadLocalizedString(rules, id));
}

std::string TypeName(const CountryRules& rules, int type) {
  if (IsWorkbookType(type)) return std::string(WorkbookTypeName(type));
  return Text(rules, kStrTypeNameBase + static_cast<std::uint32_t>(type));
}

// Says a message of the string table; gives `status` back.
int Refuse(const CountryRules& rules, std::ostream& err, std::uint32_t message, int status) {
  err << Text(rules, message) << '\n';
  return status;
}

// JSON text of `value`; bytes that are not UTF-8 become U+FFFD.
std::string Dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// One line when the file looks separated by the other item separator.
void SayLooksSeparated(const SourceAnalysis& source, std::ostream& err) {
  switch (source.suggestedItemSeparator) {
    case ',': err << "tarvex-cli: the file looks comma-separated (--item-separator comma)\n"; break;
    case ';':
      err << "tarvex-cli: the file looks semicolon-separated (--item-separator semicolon)\n";
      break;
    default: break;
  }
}

std::vector<std::string> FoundOptionTexts(const std::vector<FoundOption>& found) {
  std::vector<std::string> texts;
  for (const FoundOption& option : found) {
    texts.push_back(FoundOptionText(CTextSource::Program(), option));
  }
  return texts;
}

// With -v: the options taken from the file.
void SayFoundOptions(const SourceAnalysis& source, std::ostream& err) {
  for (const FoundOption& found : source.optionsFound) {
    err << "tarvex-cli: the file shows " << FoundOptionText(CTextSource::Program(), found) << '\n';
  }
}

// The source file, or standard input for "-" (read whole, at most one byte
// over the size limit, so that a longer input is refused as too long).
// `path` (- for standard input) read and analysed; `from` is the type the
// user named, or -1.
SourceFile AnalyseNamedSource(const CountryRules& rules, const std::string& path,
                              const CsvOptions& csv, int from) {
  if (path != "-") return AnalyseSourceFile(rules, path, csv, from);
  std::vector<std::uint8_t> bytes;
  std::vector<char> block(65536);
  while (bytes.size() <= kMaxSourceSize && std::cin.read(block.data(), block.size()).gcount() > 0) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + std::cin.gcount());
  }
  return AnalyseSourceBytes(rules, bytes, csv, from);
}

// The message of a refused source, then which file and why.
int RefuseSource(const CountryRules& rules, std::ostream& err, std::uint32_t message,
                 const SourceAnalysis& source, const std::string& path) {
  Refuse(rules, err, message, kExitRefusedSource);
  if (!source.reason.empty()) err << "tarvex-cli: " << path << ": " << source.reason << '\n';
  return kExitRefusedSource;
}

// The refusal of a source that AnalyseSource could not read, or 0.
std::uint32_t RefusalOf(SourceStatus status) {
  switch (status) {
    case SourceStatus::kCannotOpen: return kStrCannotOpenSource;
    case SourceStatus::kTooLong: return kStrSourceTooLong;
    default: return 0;
  }
}

class StopFlagObserver : public ConversionObserver {
 public:
  explicit StopFlagObserver(const std::atomic<bool>& stop) : m_stop(stop) {}
  bool StopRequested() override { return m_stop.load(); }

 private:
  const std::atomic<bool>& m_stop;
};

// The source type to read: `from`, or the best bid when it is -1 and that bid
// is confident (a workbook's own type for a workbook). Returns -1 after
// saying why the source is refused.
int ChooseSourceType(const CountryRules& rules, const SourceFile& file, int from, bool verbose,
                     std::ostream& err) {
  const SourceAnalysis& source = file.analysis;
  if (verbose) {
    SayLooksSeparated(source, err);
    SayFoundOptions(source, err);
  }
  if (from >= 0) return from;
  const SourceTypeMatch* best = source.Best();
  if (!best || best->confidence < kConfidentBid) {
    if (!verbose) SayLooksSeparated(source, err);
    Refuse(rules, err, kStrBadSource, kExitRefusedSource);
    if (const std::string why = PoorFitText(CTextSource::Country(rules), rules, source);
        !why.empty()) {
      err << "tarvex-cli: " << why << "\ntarvex-cli: --from " << best->type << " reads it as type "
          << best->type << " all the same\n";
    }
    return -1;
  }
  if (const std::vector<int> tied = source.TiedBest(); !tied.empty()) {
    err << "tarvex-cli: the file fits types";
    for (std::size_t i = 0; i < tied.size(); ++i) {
      err << (i == 0 ? " " : i + 1 == tied.size() ? " and " : ", ") << tied[i];
    }
    err << " equally well (confidence " << best->confidence << "); choose one with --from\n";
    return -1;
  }
  const int type = file.IsWorkbook() ? file.workbookType : best->type;
  if (verbose) {
    err << "tarvex-cli: reading the source as type " << type << " \"" << TypeName(rules, type)
        << "\": confidence " << best->confidence << " of 100, the best of " << source.matches.size()
        << " recognising type" << (source.matches.size() == 1 ? "" : "s") << '\n';
  }
  return type;
}

// The width of `text` on a terminal: its UTF-8 code points.
std::size_t DisplayWidth(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// `table` as aligned columns two spaces apart, numbers to the right (their
// titles too with `numericTitlesRight`), trailing spaces dropped.
void PrintAligned(const TextTable& table, bool numericTitlesRight, std::ostream& out) {
  std::vector<std::size_t> widths(table.columns.size(), 0);
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    widths[c] = DisplayWidth(table.columns[c]);
    for (const auto& row : table.rows) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  auto print = [&](const std::vector<std::string>& cells, bool title) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::string pad(widths[c] - DisplayWidth(cells[c]), ' ');
      if (c) line += "  ";
      const bool right = table.numeric[c] && (!title || numericTitlesRight);
      line += right ? pad + cells[c] : cells[c] + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  };
  print(table.columns, true);
  for (const auto& row : table.rows) print(row, false);
}

}  // namespace

bool FlushStandardOutput(std::string* reason) {
  errno = 0;
  if (std::cout.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  *reason = SystemReason(errno ? errno : EIO);
  return false;
}

int ShowRecords(const CountryRules& rules, const ShowOptions& options,
                const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  const SourceFile file = AnalyseNamedSource(rules, options.source, options.csv, options.from);
  const SourceAnalysis& source = file.analysis;
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, options.source);
  }
  const int chosen = ChooseSourceType(rules, file, options.from, false, err);
  if (chosen < 0) return kExitRefusedSource;
  const int from = file.ReadingType(chosen);
  if (source.status != SourceStatus::kImage || !source.Recognises(from)) {
    // An OrvikB file has no records of the canonical kind: it is exported.
    return Refuse(rules, err, kStrBadSource, kExitRefusedSource);
  }
  SayLooksSeparated(source, err);

  const int limit = options.limit >= 0 ? options.limit : (options.json ? -1 : 20);
  if (options.json) {
    // Record by record, so that memory stays small whatever the count; a
    // stop request ends the array early (the exit status says so).
    auto table =
        CPLUTable::OpenSource(rules, from, source.Image(), TextOptions::ForSource(source.options));
    PLURecord record{};
    out << '[';
    for (std::size_t shown = 0;
         (limit < 0 || shown < static_cast<std::size_t>(limit)) &&
         !stop.load(std::memory_order_relaxed) && table->ReadRecord(record) == kRecordMoved;
         ++shown) {
      nlohmann::ordered_json object;
      for (const RecordMember& member : RecordMembers()) {
        switch (member.kind) {
          case MemberKind::kText:
            object[member.name] = MemberTextUtf8(rules, record, member);
            break;
          case MemberKind::kReal: object[member.name] = RealOf(record, member); break;
          case MemberKind::kInteger: object[member.name] = IntegerOf(record, member); break;
        }
      }
      if (shown > 0) out << ',';
      out << Dump(object);
      if (!out) break;
    }
    out << "]\n";
    return kExitOk;
  }

  // The table: the members the source type carries, the main ones first.
  const TextTable table =
      RecordPreview(rules, from, source.Image(), source.options, static_cast<std::size_t>(limit));
  PrintAligned(table, false, out);
  return kExitOk;
}

int ListTypes(const CountryRules& rules, bool json, std::ostream& out) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int type = 0; type < kConversionTypeCount; ++type) {
    // A type that is only exported (OrvikB) is read too, into its one destination.
    const bool readable = SupportedConversion(rules, type, kAsSource) || ExportTypeOf(type) >= 0;
    const bool writable = SupportedConversion(rules, type, kAsDestination);
    const std::string mask(DefaultFileMask(type));
    if (json) {
      nlohmann::ordered_json entry = {{"type", type},
                                      {"name", TypeName(rules, type)},
                                      {"readable", readable},
                                      {"writable", writable},
                                      {"mask", mask}};
      if (ExportTypeOf(type) >= 0) entry["onlyTo"] = ExportTypeOf(type);
      list.push_back(std::move(entry));
    } else {
      out << type << '\t' << TypeName(rules, type) << '\t' << (readable ? "read" : "-") << '\t'
          << (writable ? "write" : "-") << '\t' << mask << '\n';
    }
  }
  // The workbooks, read and written by the program itself.
  for (const int type : kWorkbookTypes) {
    const std::string mask(WorkbookFileMask(type));
    if (json) {
      list.push_back({{"type", type},
                      {"name", TypeName(rules, type)},
                      {"readable", true},
                      {"writable", true},
                      {"mask", mask},
                      {"keyword", WorkbookKeyword(type)}});
    } else {
      out << type << '\t' << TypeName(rules, type) << "\tread\twrite\t" << mask << '\n';
    }
  }
  if (json) out << Dump(list) << '\n';
  return kExitOk;
}

int DetectTypes(const CountryRules& rules, const std::string& path, const CsvOptions& csv,
                bool json, std::ostream& out, std::ostream& err) {
  const SourceFile file = AnalyseNamedSource(rules, path, csv, -1);
  const SourceAnalysis& source = file.analysis;
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, path);
  }
  // Tied best bids: none is the best.
  const SourceTypeMatch* bestBid = source.TiedBest().empty() ? source.Best() : nullptr;
  const std::vector<SourceTypeMatch> matches = file.ShownMatches();
  const SourceTypeMatch* best =
      bestBid ? &matches[static_cast<std::size_t>(bestBid - source.matches.data())] : nullptr;
  if (json) {
    const CsvOptions& o = source.options;
    const nlohmann::ordered_json options = {
        {"itemSeparator", std::string(1, static_cast<char>(o.itemSeparator))},
        {"stringSeparator", o.stringSeparator ? nlohmann::ordered_json(std::string(
                                                    1, static_cast<char>(o.stringSeparator)))
                                              : nlohmann::ordered_json(nullptr)},
        {"decimals", o.DecimalCount()},
        {"decimalSeparator", o.ignoreDecimalSeparator ? "ignore" : "use"},
        {"encoding", o.encoding == TextEncoding::kUtf8 ? "utf-8" : "codepage"},
        {"found", FoundOptionTexts(source.optionsFound)}};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SourceTypeMatch& m : matches) {
      nlohmann::ordered_json entry = {{"type", m.type},
                                      {"name", TypeName(rules, m.type)},
                                      {"records", m.records},
                                      {"confidence", m.confidence},
                                      {"options", options}};
      if (&m == best) entry["best"] = true;
      list.push_back(std::move(entry));
    }
    out << Dump(list) << '\n';
  } else {
    for (const SourceTypeMatch& m : matches) {
      out << m.type << '\t' << m.records << '\t' << TypeName(rules, m.type) << '\t' << m.confidence
          << '\n';
    }
  }
  SayLooksSeparated(source, err);
  if (const std::vector<int> tied = source.TiedBest(); !tied.empty()) {
    err << "tarvex-cli: no best type: " << tied.size() << " types fit equally well\n";
  }
  return kExitOk;
}

namespace {

// One conversion of options.source into options.destination (or the
// proposed name); what it has to say goes to `err`, the loss report (when
// asked for) into `report`.
int ConvertSource(const CountryRules& rules, const ConvertOptions& options,
                  ConversionObserver& observer, std::ostream& err, LossReport& report) {
  const bool fromStdin = options.source == "-";
  const bool toStdout = options.destination == "-";
  if (fromStdin && options.destination.empty()) {
    err << "tarvex-cli: a source from standard input needs -o (a file, or - for standard output)\n";
    return kExitUsage;
  }
  if (toStdout && !DefinitionFilePath(rules, options.to, "-").empty()) {
    err << "tarvex-cli: type " << options.to << " writes \"" << kDefinitionFileName
        << "\" beside its destination and cannot go to standard output\n";
    return kExitUsage;
  }

  // The source is checked as the dialog checks a chosen file.
  const SourceFile file = AnalyseNamedSource(rules, options.source, options.csv, options.from);
  const SourceAnalysis& source = file.analysis;
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, options.source);
  }
  const int from = ChooseSourceType(rules, file, options.from, options.verbose, err);
  if (from < 0) return kExitRefusedSource;
  const bool proposed = options.destination.empty() || options.proposedName;
  // Standard output gets the whole destination once it is complete: some
  // types patch their header at the end.
  CMemoryTarget memory;
  FormatJob format = PrepareFormatJob(
      rules, file, fromStdin ? std::string() : options.source, from, options.to,
      options.destination.empty() ? MakeFormatOutputName(options.source, options.to, options.source)
                                  : options.destination,
      options.csv, toStdout ? &memory : nullptr);
  PreparedJob& prepared = format.prepared;
  switch (prepared.refusal) {
    case JobRefusal::kNone: break;
    case JobRefusal::kNotReadable: return Refuse(rules, err, kStrBadSource, kExitRefusedSource);
    case JobRefusal::kNotWritable:
      return Refuse(rules, err, kStrUnsupportedConversion, kResultUnsupported);
    case JobRefusal::kWritesOverSource:
      // Neither the destination nor its definition file may be the source itself.
      err << Text(rules, kStrCannotOpenDestination) << "\ntarvex-cli: " << options.source << ": ";
      if (SameFile(prepared.job.destinationPath, options.source)) {
        err << "the destination is the source itself\n";
      } else {
        err << "type " << options.to << " writes \"" << kDefinitionFileName
            << "\" beside its destination, which is the source\n";
      }
      return kResultOpenError;
  }
  ConversionJob& job = prepared.job;
  // A name the user did not give replaces nothing unless asked to; with
  // --no-clobber no name does.
  if (struct stat info; (options.noClobber || (proposed && !options.force)) &&
                        ::lstat(job.destinationPath.c_str(), &info) == 0) {
    err << Text(rules, kStrCannotOpenDestination) << "\ntarvex-cli: " << job.destinationPath
        << (options.noClobber ? " already exists (--no-clobber)\n"
                              : " already exists; name it with -o to replace it, or use --force\n");
    return kResultOpenError;
  }

  job.report = &report;
  job.strict = options.strict;
  const ConversionOutcome outcome = RunConversion(rules, job, observer);
  // The report names the formats the user chose: a workbook, not the CSV
  // type the run wrote or read for it.
  report.sourceType = from;
  report.destinationType = options.to;
  if (options.verbose) {
    err << "read " << outcome.recordsRead << " records, wrote " << outcome.recordsWritten
        << " records to " << job.destinationPath << '\n';
  }
  for (const std::string& line : LossSummary(report)) err << "tarvex-cli: lost: " << line << '\n';
  if (toStdout) {
    if (const auto written = memory.Files().find("-"); written != memory.Files().end()) {
      std::cout.write(reinterpret_cast<const char*>(written->second.data()),
                      static_cast<std::streamsize>(written->second.size()));
      if (std::string reason; !FlushStandardOutput(&reason)) {
        err << Text(rules, kStrCannotWrite) << "\ntarvex-cli: standard output: " << reason << '\n';
        return kResultWriteError;
      }
    }
  }
  if (outcome.refusedForLosses) {
    err << "tarvex-cli: nothing was written: the conversion loses data (--strict)\n";
    return kExitLosses;
  }
  if (outcome.result == kResultDone || outcome.result == kResultStopped) return kExitOk;
  err << Text(rules, ResultMessageId(outcome.result)) << '\n';
  if (outcome.result == kResultMaxPlu) {
    err << "tarvex-cli: PLU " << outcome.pluBeyondLimit << " is above " << outcome.pluLimit
        << ", the largest PLU number type " << options.to << " holds: " << outcome.recordsLeft
        << (outcome.recordsLeft == 1 ? " record from it on was" : " records from it on were")
        << " not written, those before it were\n";
  }
  if (!outcome.failurePath.empty()) {
    err << "tarvex-cli: " << outcome.failurePath << ": " << outcome.failureReason << '\n';
  }
  return outcome.result >= kResultUnsupported && outcome.result <= kResultCriticalError
             ? outcome.result
             : kResultCriticalError;
}

// Writes `report` as JSON to `path` (- for standard output), by the same
// rules as every other output; says so on `err` and returns false when it
// cannot.
bool WriteReport(const std::string& path, const nlohmann::ordered_json& report, std::ostream& err) {
  const std::string text = JsonText(report, 1) + '\n';
  std::string reason;
  if (path == "-") {
    std::cout << text;
    if (FlushStandardOutput(&reason)) return true;
  } else if (std::unique_ptr<COutput> file = CFileTarget::Disk().Create(path, &reason)) {
    if (file->Write(text.data(), text.size()) && file->Commit()) return true;
    reason = file->Reason();
  }
  err << "tarvex-cli: " << path << ": the report could not be written: " << reason << '\n';
  return false;
}

// The file among `files` that `path` names too, or null.
const std::string* SameFileAmong(const std::string& path, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (!file.empty() && file != "-" && SameFile(path, file)) return &file;
  }
  return nullptr;
}

// Refuses a report that would replace a file of the run; else kExitOk.
int CheckReportPath(const std::string& reportPath, const std::vector<std::string>& files,
                    std::ostream& err) {
  if (reportPath == "-" && std::find(files.begin(), files.end(), "-") != files.end()) {
    err << "tarvex-cli: --report - and -o - would both write to standard output; nothing was "
           "converted\n";
    return kExitUsage;
  }
  if (reportPath.empty() || reportPath == "-") return kExitOk;
  if (const std::string* file = SameFileAmong(reportPath, files)) {
    err << "tarvex-cli: --report " << reportPath << " would replace " << *file
        << ", a file of this conversion; nothing was converted\n";
    return kExitUsage;
  }
  return kExitOk;
}

// A command that did its work but could not write its report fails.
int WithReport(int status, bool reportWritten) {
  return reportWritten || status != kExitOk ? status : kResultWriteError;
}

// The file name of `path` without its extension.
std::string Stem(const std::string& path) {
  const std::string name(BaseName(path));
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A batch's progress counters, shared by its workers and the progress bar.
struct BatchProgress {
  std::atomic<std::size_t> filesDone{0};
  std::atomic<std::uint64_t> recordsDone{0};
};

// Adds a run's records to the batch's count, a few hundred at a time so
// that the workers do not contend for it on every record.
class BatchObserver : public ConversionObserver {
 public:
  BatchObserver(const std::atomic<bool>& stop, BatchProgress& progress)
      : m_stop(stop), m_progress(progress) {}
  ~BatchObserver() override { Flush(); }
  void StepProgress(std::uint32_t) override {
    if (++m_pending == kBatchSize) Flush();
  }
  bool StopRequested() override { return m_stop.load(std::memory_order_relaxed); }

 private:
  static constexpr std::uint64_t kBatchSize = 256;
  void Flush() {
    m_progress.recordsDone.fetch_add(m_pending, std::memory_order_relaxed);
    m_pending = 0;
  }
  const std::atomic<bool>& m_stop;
  BatchProgress& m_progress;
  std::uint64_t m_pending = 0;
};

// The progress line of a batch: a bar of the files, and the records.
std::string ProgressLine(std::size_t filesDone, std::size_t files, std::uint64_t records) {
  constexpr std::size_t kWidth = 24;
  const std::size_t filled = files ? filesDone * kWidth / files : kWidth;
  return "\r[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
         std::to_string(filesDone) + "/" + std::to_string(files) + " files, " +
         WithThousands(records) + " records";
}

}  // namespace

int Convert(const CountryRules& rules, const ConvertOptions& options, const std::atomic<bool>& stop,
            std::ostream& err) {
  StopFlagObserver observer(stop);
  std::vector<std::string> files = {options.source, options.destination};
  if (options.destination.empty()) {
    files.back() = MakeFormatOutputName(options.source, options.to, options.source);
  }
  files.push_back(DefinitionFilePath(rules, options.to, files.back()));
  if (const int refused = CheckReportPath(options.reportPath, files, err)) return refused;
  LossReport report;
  const int status = ConvertSource(rules, options, observer, err, report);
  if (options.reportPath.empty()) return status;
  return WithReport(status, WriteReport(options.reportPath, LossReportJson(rules, report), err));
}

std::vector<std::string> BatchDestinations(const CountryRules& rules,
                                           const ConvertOptions& options) {
  std::vector<std::string> destinations;
  std::string folder = options.destination;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // A type with a fixed file name, or one that writes a definition file
  // beside its destination, gets a folder per source: two sources would
  // otherwise write the same file.
  const std::string mask(FormatFileMask(options.to));
  const bool folderPerSource = (mask.empty() || (mask.front() != '*' && mask.front() != '.')) ||
                               !DefinitionFilePath(rules, options.to, "x").empty();
  for (const std::string& source : options.sources) {
    const std::string base = folder.empty() ? std::string(FolderOf(source)) : folder;
    const std::string within = folderPerSource ? base + Stem(source) + "/" : base;
    destinations.push_back(
        MakeFormatOutputName(within + std::string(BaseName(source)), options.to, source));
  }
  return destinations;
}

int ConvertBatch(const CountryRules& rules, const ConvertOptions& options,
                 const std::atomic<bool>& stop, std::ostream& err, bool progressBar) {
  const std::size_t count = options.sources.size();
  for (const std::string& source : options.sources) {
    if (source == "-") {
      err << "tarvex-cli: standard input can be the source of a single conversion only\n";
      return kExitUsage;
    }
  }
  if (options.destination == "-") {
    err << "tarvex-cli: several sources cannot go to standard output\n";
    return kExitUsage;
  }
  const std::vector<std::string> destinations = BatchDestinations(rules, options);
  // Two sources proposing one destination would overwrite each other: refused
  // before anything is written.
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      if (destinations[i] == destinations[j] || SameFile(options.sources[i], options.sources[j])) {
        err << "tarvex-cli: " << options.sources[i] << " and " << options.sources[j]
            << " would both be written to " << destinations[i] << "; nothing was converted\n";
        return kExitUsage;
      }
    }
  }

  // No output may replace a source of the batch, whatever the options.
  for (std::size_t i = 0; i < count; ++i) {
    const std::string definition = DefinitionFilePath(rules, options.to, destinations[i]);
    for (const std::string& output : {destinations[i], definition}) {
      if (output.empty()) continue;
      if (const std::string* source = SameFileAmong(output, options.sources)) {
        err << "tarvex-cli: " << options.sources[i] << " would be written to " << output
            << ", which is the source " << *source << "; nothing was converted\n";
        return kExitUsage;
      }
    }
  }
  std::vector<std::string> files = options.sources;
  files.insert(files.end(), destinations.begin(), destinations.end());
  if (const int refused = CheckReportPath(options.reportPath, files, err)) return refused;

  const bool madeFolder =
      !options.destination.empty() && ::mkdir(options.destination.c_str(), 0777) == 0;
  if (!options.destination.empty() && !madeFolder && errno != EEXIST) {
    err << Text(rules, kStrCannotOpenDestination) << "\ntarvex-cli: " << options.destination << ": "
        << SystemReason(errno) << '\n';
    return kResultOpenError;
  }

  struct FileResult {
    int status = kExitOk;
    bool started = false;  // false: stopped before it began
    std::string messages;
    LossReport report;
  };
  std::vector<FileResult> results(count);
  BatchProgress progress;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      ConvertOptions one = options;
      one.source = options.sources[i];
      one.destination = destinations[i];
      one.proposedName = true;
      std::ostringstream messages;
      // A destination in a folder of its own gets that folder first; a
      // folder made for a file that was not converted goes again.
      const std::string folder(FolderOf(destinations[i]));
      const bool made = !folder.empty() && ::mkdir(folder.c_str(), 0777) == 0;
      if (!folder.empty() && !made && errno != EEXIST) {
        messages << Text(rules, kStrCannotOpenDestination) << "\ntarvex-cli: " << folder << ": "
                 << SystemReason(errno) << '\n';
        results[i].status = kResultOpenError;
      } else if (stop.load()) {
        if (made) ::rmdir(folder.c_str());
        continue;  // counted in one line at the end
      } else {
        BatchObserver observer(stop, progress);
        results[i].status = ConvertSource(rules, one, observer, messages, results[i].report);
      }
      results[i].started = true;
      // The records before a PLU number beyond the limit were written.
      if (made && results[i].status != kExitOk && results[i].status != kResultMaxPlu) {
        ::rmdir(folder.c_str());
      }
      results[i].messages = messages.str();
      progress.filesDone.fetch_add(1);
    }
  };

  const std::size_t jobs = std::min(
      count, static_cast<std::size_t>(options.jobs > 0
                                          ? options.jobs
                                          : std::max(1u, std::thread::hardware_concurrency())));
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < jobs; ++t) workers.emplace_back(work);
  if (progressBar) {
    // Redrawn at most ten times a second until every file is done or,
    // stopped, every worker is.
    while (progress.filesDone.load() < count && !(stop.load() && next.load() >= count)) {
      err << ProgressLine(progress.filesDone.load(), count, progress.recordsDone.load())
          << std::flush;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  for (std::thread& worker : workers) worker.join();
  if (progressBar) {
    err << ProgressLine(progress.filesDone.load(), count, progress.recordsDone.load()) << "\n";
  }

  // One entry per file that did not end cleanly or has something to say,
  // then the summary; the exit status is the worst of the files'.
  int worst = kExitOk;
  std::size_t failed = 0;
  std::size_t notStarted = 0;
  nlohmann::ordered_json reports = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < count; ++i) {
    const FileResult& r = results[i];
    if (!r.started) {
      ++notStarted;
      continue;
    }
    worst = std::max(worst, r.status);
    // Stopped at the destination's PLU limit, a file is converted up to it.
    const bool converted = r.status == kExitOk || r.status == kResultMaxPlu;
    if (!converted) ++failed;
    if (r.status != kExitOk || !r.messages.empty()) {
      const std::string exitStatus = " (exit status " + std::to_string(r.status) + ")";
      err << "tarvex-cli: " << options.sources[i] << " -> " << destinations[i] << ": "
          << (r.status == kExitOk ? "converted"
              : r.status == kResultMaxPlu
                  ? "converted up to the destination's PLU limit" + exitStatus
                  : "not converted" + exitStatus)
          << '\n';
      std::istringstream lines(r.messages);
      for (std::string line; std::getline(lines, line);) err << "  " << line << '\n';
    }
    if (!options.reportPath.empty()) {
      reports.push_back({{"source", options.sources[i]},
                         {"destination", destinations[i]},
                         {"status", r.status},
                         {"report", LossReportJson(rules, r.report)}});
    }
  }
  if (notStarted > 0) {
    err << "tarvex-cli: " << notStarted << (notStarted == 1 ? " file was" : " files were")
        << " not converted: stopped before they began\n";
  }
  // A folder made for the batch goes again when nothing came into it.
  if (madeFolder) ::rmdir(options.destination.c_str());
  err << "tarvex-cli: " << count - failed - notStarted << " of " << count << " files converted, "
      << failed + notStarted << " not; " << WithThousands(progress.recordsDone.load())
      << " records read\n";
  if (options.reportPath.empty()) return worst;
  return WithReport(worst, WriteReport(options.reportPath, reports, err));
}

namespace {

// One side of a comparison, analysed and read as its type; null after
// saying why it cannot be compared.
struct DiffSide {
  SourceFile file;
  int shownType = -1;
  DiffSource source;
};

bool PrepareDiffSide(const CountryRules& rules, const std::string& path, int from,
                     const CsvOptions& csv, std::ostream& err, DiffSide* side) {
  side->file = AnalyseNamedSource(rules, path, csv, from);
  const SourceAnalysis& analysis = side->file.analysis;
  if (const std::uint32_t refusal = RefusalOf(analysis.status)) {
    RefuseSource(rules, err, refusal, analysis, path);
    return false;
  }
  side->shownType = ChooseSourceType(rules, side->file, from, false, err);
  if (side->shownType < 0) return false;
  const int type = side->file.ReadingType(side->shownType);
  if (analysis.status != SourceStatus::kImage || !analysis.Recognises(type)) {
    // An OrvikB file has no records of the canonical kind: compare its export.
    Refuse(rules, err, kStrBadSource, kExitRefusedSource);
    err << "tarvex-cli: " << path << ": not read as type " << side->shownType << '\n';
    return false;
  }
  side->source = {type, analysis.Image(), analysis.options};
  return true;
}

}  // namespace

int CompareTables(const CountryRules& rules, const DiffOptions& options,
                  const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  if (options.a == "-" && options.b == "-") {
    err << "tarvex-cli: only one of the two tables can come from standard input\n";
    return kExitUsage;
  }
  DiffSide a;
  DiffSide b;
  if (!PrepareDiffSide(rules, options.a, options.fromA, options.csv, err, &a) ||
      !PrepareDiffSide(rules, options.b, options.fromB, options.csv, err, &b)) {
    return kExitRefusedSource;
  }
  const TableDiff diff = DiffTables(rules, a.source, b.source, options.all, &stop);
  if (diff.stopped) return kExitOk;  // the signal's status follows

  if (!diff.notCompared.empty()) {
    err << "tarvex-cli: not compared, as only one of the two formats holds them:";
    for (std::size_t i = 0; i < diff.notCompared.size(); ++i) {
      err << (i ? ", " : " ") << diff.notCompared[i];
    }
    err << '\n';
  }
  for (const auto& [name, padding] :
       {std::pair{"A", diff.paddingA}, std::pair{"B", diff.paddingB}}) {
    if (padding > 0) {
      err << "tarvex-cli: " << name << ": " << WithThousands(padding)
          << " padding records left out (--all compares them)\n";
    }
  }

  if (options.json) {
    out << Dump(TableDiffJson(diff, options.a, a.shownType, options.b, b.shownType)) << '\n';
    return diff.Same() ? kExitOk : kExitDifferent;
  }
  if (diff.Same()) return kExitOk;

  // A short table: PLU, field, the value in A, the value in B, in PLU order.
  const TextTable table =
      DiffTextTable(CTextSource::Program(), diff, "A: " + options.a, "B: " + options.b);
  PrintAligned(table, true, out);
  out << diff.changed.size() << " changed, " << diff.onlyInA.size() << " only in A, "
      << diff.onlyInB.size() << " only in B\n";
  return kExitDifferent;
}

int ShowCountry(const CountryRules& rules, const CountryStatus& status, std::ostream& out) {
  const BindingReport& report = status.report;
  out << "country module: ";
  if (rules.IsModuleBound()) {
    out << report.path << " (" << CountryLetters(rules.code) << ", ";
    out << (report.origin == ModuleOrigin::kBesideProgram ? std::string("beside the program")
                                                          : "chosen " + status.chosenBy)
        << ")\n";
  } else {
    out << "none: the built-in rules\n";
  }
  out << "caption: " << rules.caption << '\n';
  out << "setting: " << (status.settingPath.empty() ? "(no settings folder)" : status.settingPath);
  out << ": "
      << (!status.settingProblem.empty() ? status.settingProblem
          : status.setting.empty()       ? std::string("no country")
                                         : status.setting)
      << '\n';
  out << "program folder: " << status.search.programDirectory << '\n';
  out << "module folder: " << status.search.moduleDirectory << '\n';
  if (!rules.IsModuleBound() && !report.problem.empty()) {
    out << report.path << ": " << report.problem << '\n';
  }
  for (const ModuleCandidate& candidate : ListModuleCandidates(status.search, report)) {
    if (!rules.IsModuleBound() && candidate.path == report.path) continue;  // said above
    out << candidate.path << ": " << candidate.verdict << '\n';
  }
  return kExitOk;
}

int SetCountry(const std::string& settingPath, const std::string& moduleDirectory,
               const std::string& country, std::ostream& out, std::ostream& err) {
  const std::string chosen = country == "none" ? std::string() : country;
  if (!chosen.empty() && !NormalizeCountry(chosen)) {
    err << "tarvex-cli: \"" << country << "\" is not a country: two letters, or none\n";
    return kExitUsage;
  }
  // A country without a module would only make every later command complain.
  if (const std::vector<std::string> installed = InstalledCountries(moduleDirectory);
      !chosen.empty() &&
      std::find(installed.begin(), installed.end(), *NormalizeCountry(chosen)) == installed.end()) {
    err << "tarvex-cli: no module of " << *NormalizeCountry(chosen) << " is installed in "
        << moduleDirectory << " (installed: ";
    for (std::size_t i = 0; i < installed.size(); ++i) err << (i ? ", " : "") << installed[i];
    err << (installed.empty() ? "none)\n" : ")\n");
    return kExitUsage;
  }
  if (const std::string problem = WriteCountrySetting(settingPath, chosen); !problem.empty()) {
    err << "tarvex-cli: the setting could not be written: " << problem << '\n';
    return kResultWriteError;
  }
  if (chosen.empty()) {
    out << "no country chosen: the built-in rules, unless a module stands beside the program\n";
  } else {
    out << "country " << *NormalizeCountry(chosen) << " chosen for the next start (" << settingPath
        << ")\n";
  }
  return kExitOk;
}

}  // namespace tarvex::cli

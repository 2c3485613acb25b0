// `tarvex-cli convert`: one conversion, or a batch of them.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/command_support.h"
#include "cli/replace_guard.h"
#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "engine/job_preparation.h"
#include "engine/orvikb_format.h"
#include "engine/path_names.h"
#include "text/json_output.h"
#include "text/localized_strings.h"
#include "text/loss_report_text.h"
#include "workbook/format_job.h"

namespace tarvex::cli {

namespace {

// One conversion of options.source into options.destination (or the
// proposed name); what it has to say goes to `err`, the loss report (when
// asked for) into `report`.
int ConvertSource(const CountryRules& rules, const ConvertOptions& options,
                  const std::atomic<bool>& stop, ConversionObserver& observer, std::ostream& err,
                  LossReport& report) {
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
  const SourceFile file =
      AnalyseNamedSource(rules, options.source, options.csv, options.from, options.columns, &stop);
  const SourceAnalysis& source = file.analysis;
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, options.source);
  }
  if (const int refused = SayColumns(source, options.source, err)) return refused;
  report.ignoredColumns = source.columns.IgnoredColumns();
  for (const int member : source.columns.missing) {
    report.notInSource.push_back(&RecordMembers()[static_cast<std::size_t>(member)]);
  }
  const int from = ChooseSourceType(rules, file, options.from, "--from", options.verbose, err);
  if (from < 0) return kExitRefusedSource;
  if (const int refused = RefuseOptionsNotTaken(rules, options.csv, options.outputEncodingGiven,
                                                file, options.source, from, options.to, err)) {
    return refused;
  }
  // The export takes the header's fields as they are; any other destination the record's.
  if (options.to != ExportTypeOf(from)) {
    SayFieldsNotRead(source, file.ReadingType(from), options.source, err);
  }
  SayCodePageHint(rules, source, file.ReadingType(from), options.source, err);
  return ConvertAnalysedSource(rules, options, file, from, observer, err, report);
}

// Says why a run from `source` into `destination` (of type `to`) failed:
// the file and the reason first, then the program's message for the
// result. Returns the run's result as the exit status.
int SayRunFailure(const CountryRules& rules, const ConversionOutcome& outcome, int to,
                  const std::string& source, const std::string& destination, std::ostream& err) {
  const std::uint32_t message = ResultMessageId(outcome.result);
  const int status = outcome.result >= kResultUnsupported && outcome.result <= kResultCriticalError
                         ? outcome.result
                         : kResultCriticalError;
  if (outcome.result == kResultMaxPlu) {
    const std::string left =
        std::to_string(outcome.recordsLeft) +
        (outcome.recordsLeft == 1 ? " record from it on was" : " records from it on were");
    return RefuseWith(rules, err, destination,
                      "PLU " + std::to_string(outcome.pluBeyondLimit) + " is above " +
                          std::to_string(outcome.pluLimit) + ", the largest PLU number type " +
                          std::to_string(to) + " holds: " + left +
                          " not written, those before it were",
                      message, status);
  }
  if (!outcome.failurePath.empty()) {
    return RefuseWith(rules, err, outcome.failurePath, outcome.failureReason, message, status);
  }
  // Without a path of its own, a failure to read is the source's.
  const bool reading = outcome.result == kResultReadError || outcome.result == kResultBadData;
  return RefuseWith(rules, err, reading ? source : destination, Text(rules, message), 0, status);
}

}  // namespace

int ConvertAnalysedSource(const CountryRules& rules, const ConvertOptions& options,
                          const SourceFile& file, int from, ConversionObserver& observer,
                          std::ostream& err, LossReport& report) {
  const bool fromStdin = options.source == "-";
  const bool toStdout = options.destination == "-";
  const SourceAnalysis& source = file.analysis;
  const bool proposed = options.destination.empty() || options.proposedName;
  // Standard output gets the whole destination once it is complete: some
  // types patch their header at the end.
  CMemoryTarget memory;
  const std::string destination =
      options.destination.empty() ? MakeFormatOutputName(options.source, options.to, options.source)
                                  : options.destination;
  // An existing table is looked at before it is replaced, and kept when asked.
  CReplaceGuard guard(rules, options.to, options.csv, options.replace,
                      toStdout ? std::string() : destination);
  FormatJob format =
      PrepareFormatJob(rules, file, fromStdin ? std::string() : options.source, from, options.to,
                       destination, options.csv, toStdout ? &memory : guard.Target());
  PreparedJob& prepared = format.prepared;
  switch (prepared.refusal) {
    case JobRefusal::kNone: break;
    case JobRefusal::kNotReadable:
      RefuseUnread(rules, file, from, err);
      SayWhyNotOrvikB(source, from, options.source, err);
      return kExitRefusedSource;
    case JobRefusal::kNotWritable:
      return RefuseWith(rules, err, options.source,
                        "type " + std::to_string(from) + " cannot be converted into type " +
                            std::to_string(options.to),
                        kStrUnsupportedConversion, kResultUnsupported);
    case JobRefusal::kNoPluNumbers:
      err << "tarvex-cli: " << options.source
          << ": no column holds PLU numbers, so its rows are no records of their own; to apply "
             "these columns to a master, use update\n";
      return kExitRefusedSource;
    case JobRefusal::kWritesOverSource:
      // Neither the destination nor its definition file may be the source itself.
      return RefuseWith(rules, err, options.source,
                        SameFile(prepared.job.destinationPath, options.source)
                            ? "the destination is the source itself"
                            : "type " + std::to_string(options.to) + " writes \"" +
                                  kDefinitionFileName +
                                  "\" beside its destination, which is the source",
                        kStrCannotOpenDestination, kResultOpenError);
  }
  ConversionJob& job = prepared.job;
  // A name the user did not give replaces nothing unless asked to; with
  // --no-clobber no name does.
  if (struct stat info; (options.noClobber || (proposed && !options.force)) &&
                        ::lstat(job.destinationPath.c_str(), &info) == 0) {
    return RefuseWith(rules, err, job.destinationPath,
                      options.noClobber
                          ? "already exists (--no-clobber)"
                          : "already exists; name it with -o to replace it, or use --force",
                      kStrCannotOpenDestination, kResultOpenError);
  }

  job.report = &report;
  job.strict = options.strict;
  job.namesReadBefore = options.namesReadBefore;
  guard.SetPath(job.destinationPath);
  const ConversionOutcome outcome = RunConversion(rules, job, observer);
  // The report names the formats the user chose: a workbook, not the CSV
  // type the run wrote or read for it.
  report.sourceType = from;
  report.destinationType = options.to;
  if (options.verbose) {
    err << "read " << outcome.recordsRead << " records, wrote " << outcome.recordsWritten
        << " records to " << job.destinationPath;
    if (outcome.paddingLeftOut > 0) {
      err << "; " << outcome.paddingLeftOut << " padding records of the source left out";
    }
    err << '\n';
  }
  for (const std::string& line : LossSummary(report)) err << "tarvex-cli: lost: " << line << '\n';
  if (const int refused = guard.Finish(err)) return refused;
  if (toStdout) {
    if (const auto written = memory.Files().find("-"); written != memory.Files().end()) {
      std::cout.write(reinterpret_cast<const char*>(written->second.data()),
                      static_cast<std::streamsize>(written->second.size()));
      if (std::string reason; !FlushStandardOutput(&reason)) {
        return RefuseWith(rules, err, "standard output", reason, kStrCannotWrite,
                          kResultWriteError);
      }
    }
  }
  if (outcome.refusedForLosses) {
    err << "tarvex-cli: nothing was written: the conversion loses data (--strict)\n";
    return kExitLosses;
  }
  if (outcome.result == kResultDone || outcome.result == kResultStopped) return kExitOk;
  return SayRunFailure(rules, outcome, options.to, fromStdin ? "standard input" : options.source,
                       toStdout ? "standard output" : job.destinationPath, err);
}

namespace {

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

// The folder -o names for a batch, ending in '/'; empty: beside each source.
std::string BatchFolder(const ConvertOptions& options) {
  std::string folder = options.destination;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A type with a fixed file name, or one that writes a definition file
// beside its destination, gets a folder per source: two sources would
// otherwise write the same file.
bool FolderPerSource(const CountryRules& rules, int to) {
  const std::string mask(FormatFileMask(to));
  return (mask.empty() || (mask.front() != '*' && mask.front() != '.')) ||
         !DefinitionFilePath(rules, to, "x").empty();
}

// Where a batch's summary says its `converted` files went, `example` the
// destination of one of them: the file when it is the only one, else
// " into out/", or the folder per source with an example.
std::string WhereTheFilesWent(const CountryRules& rules, const ConvertOptions& options,
                              const std::string& example, std::size_t converted) {
  if (converted == 1) return " into " + example;
  const std::string folder = BatchFolder(options);
  const std::string in = folder.empty() ? " beside their sources" : " into " + folder;
  if (!FolderPerSource(rules, options.to)) return in;
  return " into a folder each" + (folder.empty() ? in : " in " + folder) + " (" + example +
         ", ...)";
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
  if (!options.reportPath.empty()) {
    CFileIdentities& identities = CFileIdentities::System();
    if (const int refused =
            CheckReportPath(options.reportPath, KeysOf(files, identities), identities, err)) {
      return refused;
    }
  }
  LossReport report;
  const int status = ConvertSource(rules, options, stop, observer, err, report);
  if (options.reportPath.empty()) return status;
  return WithReport(status, WriteReport(options.reportPath, LossReportJson(rules, report), err));
}

std::vector<std::string> BatchDestinations(const CountryRules& rules,
                                           const ConvertOptions& options) {
  std::vector<std::string> destinations;
  const std::string folder = BatchFolder(options);
  const bool folderPerSource = FolderPerSource(rules, options.to);
  for (const std::string& source : options.sources) {
    const std::string base = folder.empty() ? std::string(FolderOf(source)) : folder;
    const std::string within = folderPerSource ? base + Stem(source) + "/" : base;
    destinations.push_back(
        MakeFormatOutputName(within + std::string(BaseName(source)), options.to, source));
  }
  return destinations;
}

int CheckBatch(const CountryRules& rules, const ConvertOptions& options,
               const std::vector<std::string>& destinations, CFileIdentities& identities,
               std::ostream& err) {
  // Each source is looked up once; one named twice, under one path or two,
  // would be converted twice.
  const std::vector<FileKey> sources = KeysOf(options.sources, identities);
  CFileIndex sourceIndex;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::size_t first = sourceIndex.Add(sources[i], i);
    if (first == i) continue;
    const std::string& earlier = options.sources[first];
    if (earlier == options.sources[i]) {
      err << "tarvex-cli: " << earlier << " is named twice; nothing was converted\n";
    } else {
      err << "tarvex-cli: " << earlier << " and " << options.sources[i]
          << " are one file (hard links, or two paths to it); name it once; nothing was "
             "converted\n";
    }
    return kExitUsage;
  }
  // Two sources proposing one destination would overwrite each other.
  std::unordered_map<std::string, std::size_t> names;
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    const auto [taken, added] =
        names.emplace(std::filesystem::path(destinations[i]).lexically_normal().string(), i);
    if (added) continue;
    err << "tarvex-cli: " << options.sources[taken->second] << " and " << options.sources[i]
        << " would both be written to " << destinations[i] << "; nothing was converted\n";
    return kExitUsage;
  }
  // No output may replace a source of the batch, whatever the options.
  std::vector<FileKey> outputs;
  outputs.reserve(destinations.size());
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    const std::string definition = DefinitionFilePath(rules, options.to, destinations[i]);
    for (const std::string& output : {destinations[i], definition}) {
      if (output.empty()) continue;
      outputs.push_back(KeyOf(output, identities));
      if (const std::optional<std::size_t> source = sourceIndex.Find(outputs.back())) {
        err << "tarvex-cli: " << options.sources[i] << " would be written to " << output
            << ", which is the source " << options.sources[*source] << "; nothing was converted\n";
        return kExitUsage;
      }
    }
  }
  std::vector<FileKey> files = sources;
  files.insert(files.end(), outputs.begin(), outputs.end());
  return CheckReportPath(options.reportPath, files, identities, err);
}

namespace {

// What became of one file of a batch.
struct BatchFileResult {
  int status = kExitOk;
  bool started = false;  // false: stopped before it began
  std::string messages;
  LossReport report;
};

// Converts one file of a batch (`one`: its source and destination) into
// `result`, unless the batch was stopped before it began. A destination in
// a folder of its own gets that folder first; a folder made for a file that
// was not converted goes again.
void ConvertBatchFile(const CountryRules& rules, const ConvertOptions& one,
                      const std::atomic<bool>& stop, BatchProgress& progress,
                      BatchFileResult& result) {
  std::ostringstream messages;
  const std::string folder(FolderOf(one.destination));
  const bool made = !folder.empty() && ::mkdir(folder.c_str(), 0777) == 0;
  if (!folder.empty() && !made && errno != EEXIST) {
    result.status = RefuseWith(rules, messages, folder, SystemReason(errno),
                               kStrCannotOpenDestination, kResultOpenError);
  } else if (stop.load()) {
    if (made) ::rmdir(folder.c_str());
    return;  // counted in one line at the end
  } else {
    BatchObserver observer(stop, progress);
    result.status = ConvertSource(rules, one, stop, observer, messages, result.report);
  }
  result.started = true;
  // The records before a PLU number beyond the limit were written.
  if (made && result.status != kExitOk && result.status != kResultMaxPlu) {
    ::rmdir(folder.c_str());
  }
  result.messages = messages.str();
  progress.filesDone.fetch_add(1);
}

// Runs `convert` on every index below `count`, `jobs` at a time, drawing
// the progress bar on `err` meanwhile when `progressBar`.
void RunBatchWorkers(std::size_t count, std::size_t jobs,
                     const std::function<void(std::size_t)>& convert, const std::atomic<bool>& stop,
                     BatchProgress& progress, std::ostream& err, bool progressBar) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) convert(i);
  };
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
}

// One entry per file of the batch that did not end cleanly or has
// something to say, then the summary; the exit status is the worst of the
// files'. A folder made for the batch (`madeFolder`) goes again when
// nothing came into it.
int SayBatchResults(const CountryRules& rules, const ConvertOptions& options,
                    const std::vector<std::string>& destinations,
                    const std::vector<BatchFileResult>& results, std::uint64_t recordsRead,
                    bool madeFolder, std::ostream& err) {
  const std::size_t count = results.size();
  int worst = kExitOk;
  std::size_t failed = 0;
  std::size_t notStarted = 0;
  std::size_t firstConverted = count;
  nlohmann::ordered_json reports = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < count; ++i) {
    const BatchFileResult& r = results[i];
    if (!r.started) {
      ++notStarted;
      continue;
    }
    worst = std::max(worst, r.status);
    // Stopped at the destination's PLU limit, a file is converted up to it.
    const bool converted = r.status == kExitOk || r.status == kResultMaxPlu;
    if (!converted) ++failed;
    if (converted && firstConverted == count) firstConverted = i;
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
  if (madeFolder) ::rmdir(options.destination.c_str());
  const std::size_t converted = count - failed - notStarted;
  err << "tarvex-cli: " << converted << " of " << count << " files converted"
      << (converted > 0 ? WhereTheFilesWent(rules, options, destinations[firstConverted], converted)
                        : std::string())
      << ", " << failed + notStarted << " not; " << WithThousands(recordsRead) << " records read\n";
  if (options.reportPath.empty()) return worst;
  return WithReport(
      worst, WriteReport(options.reportPath, JsonDocument({{"files", std::move(reports)}}), err));
}

}  // namespace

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
  if (const int refused =
          CheckBatch(rules, options, destinations, CFileIdentities::System(), err)) {
    return refused;
  }
  const bool madeFolder =
      !options.destination.empty() && ::mkdir(options.destination.c_str(), 0777) == 0;
  if (!options.destination.empty() && !madeFolder && errno != EEXIST) {
    return RefuseWith(rules, err, options.destination, SystemReason(errno),
                      kStrCannotOpenDestination, kResultOpenError);
  }

  std::vector<BatchFileResult> results(count);
  BatchProgress progress;
  // Each file's options are these with its own source and destination: a
  // copy without the batch's list of sources, which would make the copies
  // grow with the square of the files.
  ConvertOptions each = options;
  each.sources.clear();
  const std::size_t jobs = std::min(
      count, static_cast<std::size_t>(options.jobs > 0
                                          ? options.jobs
                                          : std::max(1u, std::thread::hardware_concurrency())));
  RunBatchWorkers(
      count, jobs,
      [&](std::size_t i) {
        ConvertOptions one = each;
        one.source = options.sources[i];
        one.destination = destinations[i];
        one.proposedName = true;
        ConvertBatchFile(rules, one, stop, progress, results[i]);
      },
      stop, progress, err, progressBar);
  return SayBatchResults(rules, options, destinations, results, progress.recordsDone.load(),
                         madeFolder, err);
}

namespace {

// Whether `path` names an existing folder, or ends in '/' (a folder to make).
bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() &&
         (path.back() == '/' || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)));
}

class ConvertCommand : public Command {
 public:
  ConvertCommand() : Command("convert", "Convert a PLU table") {}
  void AddOptions(CLI::App& command, const CountryRules& rules) override {
    AddFromOption(command, m_convert.from);
    command.add_option("-t,--to", m_convert.to, "Destination type id, or csv, xlsx or ods")
        ->required()
        ->transform(DestinationTypeCheck(rules))
        ->type_name("M");
    command
        .add_option("-o,--output", m_convert.destination,
                    "Destination file (default: proposed from the source and type)")
        ->type_name("DEST");
    command.add_flag("-v,--verbose", m_convert.verbose, "Summarise the run on stderr");
    command
        .add_option("--report", m_convert.reportPath,
                    "Write what the conversion could not carry over as JSON")
        ->type_name("FILE");
    CLI::Option* force = command.add_flag(
        "--force", m_convert.force, "Replace existing files under the names the program proposes");
    command
        .add_flag("-n,--no-clobber", m_convert.noClobber,
                  "Replace no existing file, not even one named with -o")
        ->excludes(force);
    AddReplaceOptions(command, m_convert.replace);
    command.add_flag("--strict", m_convert.strict,
                     "Refuse the conversion, writing nothing, when it would lose data");
    AddCsvOptions(command, m_convert.csv, &m_convert.outputEncodingGiven);
    AddColumnsOption(command, rules, m_convert.columns);
    command
        .add_option("-j,--jobs", m_convert.jobs,
                    "Conversions at once when there are several sources (default: one per core)")
        ->check(AtLeast(1, "needs at least 1"))
        ->type_name("N");
    command
        .add_option("SOURCE", m_convert.sources,
                    "Source file; with several, -o names the folder they are written to")
        ->required()
        ->type_name("");
  }

  int Execute(const CommandContext& context) override {
    m_convert.replace.verbose = m_convert.verbose;
    const bool several = m_convert.sources.size() > 1;
    if (several && !m_convert.destination.empty() && !IsFolder(m_convert.destination)) {
      // Several files never go into one: -o names their folder.
      context.err << "tarvex-cli: -o " << m_convert.destination
                  << ": with several sources -o names a folder; end it with / to have it made\n";
      return kExitUsage;
    }
    if (several || IsFolder(m_convert.destination)) {
      return ConvertBatch(context.rules, m_convert, context.stop, context.err,
                          context.errIsTerminal);
    }
    m_convert.source = m_convert.sources.front();
    return Convert(context.rules, m_convert, context.stop, context.err);
  }

 private:
  ConvertOptions m_convert;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace tarvex::cli

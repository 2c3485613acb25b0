// `tarvex-cli convert`: one conversion, or a batch of them.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/command_support.h"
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

class StopFlagObserver : public ConversionObserver {
 public:
  explicit StopFlagObserver(const std::atomic<bool>& stop) : m_stop(stop) {}
  bool StopRequested() override { return m_stop.load(); }

 private:
  const std::atomic<bool>& m_stop;
};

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
  const SourceFile file =
      AnalyseNamedSource(rules, options.source, options.csv, options.from, options.columns);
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
  if (options.to != ExportTypeOf(from))
    SayFieldsNotRead(source, file.ReadingType(from), options.source, err);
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
    case JobRefusal::kNotReadable: {
      const int status = RefuseUnread(rules, file, err);
      SayWhyNotOrvikB(source, from, options.source, err);
      return status;
    }
    case JobRefusal::kNotWritable:
      return Refuse(rules, err, kStrUnsupportedConversion, kResultUnsupported);
    case JobRefusal::kNoPluNumbers:
      err << "tarvex-cli: " << options.source
          << ": no column holds PLU numbers, so its rows are no records of their own; to apply "
             "these columns to a master, use update\n";
      return kExitRefusedSource;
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
        << " records to " << job.destinationPath;
    if (outcome.paddingLeftOut > 0) {
      err << "; " << outcome.paddingLeftOut << " padding records of the source left out";
    }
    err << '\n';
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
  return WithReport(
      worst, WriteReport(options.reportPath, JsonDocument({{"files", std::move(reports)}}), err));
}

}  // namespace tarvex::cli

// `tarvex-cli check`: each table read with every check of a conversion,
// and what a conversion into a type would lose, without writing anything.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/command_support.h"
#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "text/json_output.h"
#include "text/localized_strings.h"
#include "text/loss_report_text.h"
#include "text/record_table.h"
#include "workbook/format_job.h"

namespace tarvex::cli {

namespace {

// What the check of one file found.
struct FileCheck {
  int status = kExitOk;  // kExitOk, kExitFound or kExitCheckTrouble
  // Stays -1 until a source type is chosen. PrintCheck prints it as it stands, so it must not be
  // given a check whose status is kExitCheckTrouble.
  int shownType = -1;
  LossReport report;
  // Replaced by the job's own decimal count once a job is prepared; PrintCheck hands it to
  // LossTable.
  int priceDecimals = 2;
  std::uint32_t paddingLeftOut = 0;  // padding records of a register image, no items
};

// Prepares and runs the check of `path` into `check`; the reasons of
// trouble go to `err`.
void CheckFile(const CountryRules& rules, const CheckOptions& options, const std::string& path,
               const std::atomic<bool>& stop, std::ostream& err, FileCheck& check) {
  // Trouble is assumed from the start, so each early return below leaves the right status behind.
  // Only the last statement, reached after a completed run, replaces it.
  check.status = kExitCheckTrouble;
  const SourceFile file =
      AnalyseNamedSource(rules, path, options.csv, options.from, options.columns);
  const SourceAnalysis& source = file.analysis;
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    RefuseSource(rules, err, refusal, source, path);
    return;
  }
  if (SayColumns(source, path, err) != 0) return;
  // The options check below and the job both need the type settled here; a negative one ends the
  // check.
  check.shownType = ChooseSourceType(rules, file, options.from, "--from", false, err);
  if (check.shownType < 0) return;
  if (RefuseOptionsNotTaken(rules, options.csv, false, file, path, check.shownType, options.forType,
                            err) != 0) {
    return;
  }
  // The column findings come from the analysis, not from the run. They go into the same report
  // that the run is given further down.
  check.report.ignoredColumns = source.columns.IgnoredColumns();
  // Each missing member is an index into RecordMembers(), and the report keeps pointers to the
  // entries there.
  for (const int member : source.columns.missing) {
    check.report.notInSource.push_back(&RecordMembers()[static_cast<std::size_t>(member)]);
  }
  // Whatever the run writes stays in memory; no path of it is the source.
  CMemoryTarget memory;
  // The job is given the address of `memory`, which is declared first and so outlives it.
  FormatJob format = PrepareFormatJob(rules, file, std::string(), check.shownType, options.forType,
                                      "check", options.csv, &memory);
  switch (format.prepared.refusal) {
    case JobRefusal::kNone:
    // Harmless here, as the output goes to memory and replaces no file. The other refusals return
    // with the status still at trouble.
    case JobRefusal::kWritesOverSource: break;
    case JobRefusal::kNotReadable:
      RefuseUnread(rules, file, check.shownType, err);
      SayWhyNotOrvikB(source, file.ReadingType(check.shownType), path, err);
      return;
    case JobRefusal::kNotWritable:
      RefuseWith(rules, err, path,
                 "type " + std::to_string(check.shownType) + " cannot be converted into type " +
                     std::to_string(options.forType),
                 kStrUnsupportedConversion, kResultUnsupported);
      return;
    case JobRefusal::kNoPluNumbers:
      err << "tarvex-cli: " << path
          << ": no column holds PLU numbers, so its rows are no records of their own\n";
      return;
  }
  // A reference into `format`, so the settings made below reach the run.
  ConversionJob& job = format.prepared.job;
  job.report = &check.report;
  // Read only, a register image's padding is left out as no items; for a
  // destination it is converted as convert does.
  if (options.forType == kNoDestination) job.leaveOutPadding = true;
  // Asked of the job, not of options.csv, so that the table shows prices with the decimals the
  // source is read with.
  check.priceDecimals = job.SourceOptions().DecimalCount();
  StopFlagObserver observer(stop);
  const ConversionOutcome outcome = RunConversion(rules, job, observer);
  check.paddingLeftOut = outcome.paddingLeftOut;
  // Set after the run, so that the report names the type the user sees, such as a workbook's, and
  // not the one the run read in its place.
  check.report.sourceType = check.shownType;
  check.report.destinationType = options.forType;
  // Reaching the destination's PLU limit still counts as a completed check, and its report is
  // shown. Other results are trouble, a stopped run among them.
  if (outcome.result != kResultDone && outcome.result != kResultMaxPlu) {
    err << "tarvex-cli: " << path << ": " << Text(rules, ResultMessageId(outcome.result)) << '\n';
    return;
  }
  check.status = check.report.Any() ? kExitFound : kExitOk;
}

// The summary of one file, its lines and its events, for people.
void PrintCheck(const CountryRules& rules, const std::string& path, const FileCheck& check,
                std::ostream& out) {
  const LossReport& report = check.report;
  out << path << ": " << WithThousands(report.recordsRead)
      << (report.recordsRead == 1 ? " record read" : " records read") << " as type "
      << check.shownType;
  if (check.paddingLeftOut > 0) {
    out << " (" << WithThousands(check.paddingLeftOut) << " padding records left out)";
  }
  if (report.destinationType != kNoDestination) out << ", for type " << report.destinationType;
  // A clean file gets a single line, such as "items.csv: 1 record read as type 9, for type 19:
  // nothing found".
  if (check.status == kExitOk) {
    out << ": nothing found\n";
    return;
  }
  out << '\n';
  for (const std::string& line : LossSummary(report)) out << "  " << line << '\n';
  for (const std::string& column : report.ignoredColumns)
    out << "  ignored column: " << column << '\n';
  for (const RecordMember* member : report.notInSource) {
    out << "  not in the source: " << member->name << '\n';
  }
  if (!report.events.empty())
    PrintAligned(LossTable(rules, report, check.priceDecimals), true, out);
}

}  // namespace

// Checks the files one after another, each with a FileCheck of its own, so trouble with one does
// not keep the next from being checked.
int CheckTables(const CountryRules& rules, const CheckOptions& options,
                const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  // The first read uses standard input up, so a second "-" would have nothing left to check.
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    err << "tarvex-cli: standard input can be checked once only\n";
    return kExitUsage;
  }
  int worst = kExitOk;
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  for (const std::string& path : options.files) {
    if (stop.load()) break;  // the signal's status follows
    FileCheck check;
    CheckFile(rules, options, path, stop, err, check);
    // The statuses rise with severity, so the largest wins: files ending in 1, 2 and 0 give 2.
    worst = std::max(worst, check.status);
    if (options.json) {
      // In JSON a file in trouble still gets an entry, with its status but no "report" key. In
      // plain text it appears on `err` alone.
      nlohmann::ordered_json entry = {{"file", path}, {"status", check.status}};
      if (check.paddingLeftOut > 0) entry["paddingLeftOut"] = check.paddingLeftOut;
      if (check.status != kExitCheckTrouble) {
        entry["report"] = LossReportJson(rules, check.report);
        // Read only: there is no destination type to name.
        if (options.forType == kNoDestination) entry["report"]["destinationType"] = nullptr;
      }
      json.push_back(std::move(entry));
    } else if (check.status != kExitCheckTrouble) {
      PrintCheck(rules, path, check, out);
    }
  }
  // Printed once after the loop, so the output is one whole document even when a stop request
  // ended the loop early; files not reached have no entry.
  if (options.json) out << Dump(JsonDocument({{"files", std::move(json)}})) << '\n';
  return worst;
}

namespace {

// AddOptions binds the command line to the fields of m_check, and Execute reads them, so parsing
// has to come between the two and the object must live through both.
class CheckCommand : public Command {
 public:
  CheckCommand()
      : Command("check",
                "Check tables without converting them (exit status 0: nothing found, 1: "
                "something, 2: trouble)") {}
  void AddOptions(CLI::App& command, const CountryRules& rules) override {
    AddFromOption(command, m_check.from);
    command
        .add_option("--for", m_check.forType,
                    "Also what a conversion into this type id (or xlsx or ods) would lose")
        ->transform(DestinationTypeCheck(rules))
        ->type_name("M");
    command.add_flag("--json", m_check.json, "Print a JSON array, one report per file");
    AddCsvOptions(command, m_check.csv);
    AddColumnsOption(command, rules, m_check.columns);
    command.add_option("FILE", m_check.files, "Tables to check")->required()->type_name("");
  }
  int Execute(const CommandContext& context) override {
    return CheckTables(context.rules, m_check, context.stop, context.out, context.err);
  }

 private:
  CheckOptions m_check;
};

}  // namespace

// CheckCommand is local to this file, so other code gets it through here, as a Command that the
// caller owns.
std::unique_ptr<Command> MakeCheckCommand() { return std::make_unique<CheckCommand>(); }

}  // namespace tarvex::cli

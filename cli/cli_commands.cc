#include "cli/cli_commands.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/orvikb_format.h"
#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "engine/source_analysis.h"
#include "engine/type_bids.h"
#include "text/localized_strings.h"
#include "text/loss_report_text.h"
#include "text/record_table.h"
#include "text/record_text.h"
#include "text/text_encoding.h"

namespace tarvex::cli {
namespace {

// A text of the program's string table, as UTF-8 for the terminal.
std::string Text(const CountryRules& rules, std::uint32_t id) {
  return WindowsTextToUtf8(rules, LoadLocalizedString(rules, id));
}

std::string TypeName(const CountryRules& rules, int type) {
  return Text(rules, kStrTypeNameBase + static_cast<std::uint32_t>(type));
}

// A type the destination list would hold.
bool IsWritable(const CountryRules& rules, int type) {
  const std::vector<int> writable = WritableTypes(rules);
  return std::find(writable.begin(), writable.end(), type) != writable.end();
}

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

// The source file, or standard input for "-" (read whole, at most one byte
// over the size limit, so that a longer input is refused as too long).
SourceAnalysis AnalyseNamedSource(const CountryRules& rules, const std::string& path,
                                  const CsvOptions& csv) {
  if (path != "-") return AnalyseSource(rules, path, csv);
  std::vector<std::uint8_t> bytes;
  std::vector<char> block(65536);
  while (bytes.size() <= kMaxSourceSize && std::cin.read(block.data(), block.size()).gcount() > 0) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + std::cin.gcount());
  }
  return AnalyseImage(rules, bytes, csv);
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
// is confident. Returns -1 after saying why the source is refused.
int ChooseSourceType(const CountryRules& rules, const SourceAnalysis& source, int from,
                     bool verbose, std::ostream& err) {
  if (verbose) SayLooksSeparated(source, err);
  if (from >= 0) return from;
  const SourceTypeMatch* best = source.Best();
  if (!best || best->confidence < kConfidentBid) {
    if (!verbose) SayLooksSeparated(source, err);
    Refuse(rules, err, kStrBadSource, kExitRefusedSource);
    return -1;
  }
  if (verbose) {
    err << "tarvex-cli: reading the source as type " << best->type << " \""
        << TypeName(rules, best->type) << "\": confidence " << best->confidence
        << " of 100, the best of " << source.matches.size() << " recognising type"
        << (source.matches.size() == 1 ? "" : "s") << '\n';
  }
  return best->type;
}

// The width of `text` on a terminal: its UTF-8 code points.
std::size_t DisplayWidth(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

int ShowRecords(const CountryRules& rules, const ShowOptions& options, std::ostream& out,
                std::ostream& err) {
  const SourceAnalysis source = AnalyseNamedSource(rules, options.source, options.csv);
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, options.source);
  }
  const int from = ChooseSourceType(rules, source, options.from, false, err);
  if (from < 0) return kExitRefusedSource;
  if (source.status != SourceStatus::kImage || !source.Recognises(from)) {
    // An OrvikB file has no records of the canonical kind: it is exported.
    return Refuse(rules, err, kStrBadSource, kExitRefusedSource);
  }
  SayLooksSeparated(source, err);

  const int limit = options.limit >= 0 ? options.limit : (options.json ? -1 : 20);
  if (options.json) {
    auto table =
        CPLUTable::OpenSource(rules, from, source.Image(), TextOptions::ForSource(options.csv));
    std::vector<PLURecord> records;
    PLURecord record{};
    while ((limit < 0 || records.size() < static_cast<std::size_t>(limit)) &&
           table->ReadRecord(record) == kRecordMoved) {
      records.push_back(record);
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PLURecord& r : records) {
      nlohmann::ordered_json object;
      for (const RecordMember& member : RecordMembers()) {
        switch (member.kind) {
          case MemberKind::kText: object[member.name] = MemberTextUtf8(rules, r, member); break;
          case MemberKind::kReal: object[member.name] = RealOf(r, member); break;
          case MemberKind::kInteger: object[member.name] = IntegerOf(r, member); break;
        }
      }
      list.push_back(std::move(object));
    }
    out << Dump(list) << '\n';
    return kExitOk;
  }

  // The table: the members the source type carries, the main ones first.
  const TextTable table =
      RecordPreview(rules, from, source.Image(), options.csv, static_cast<std::size_t>(limit));
  std::vector<std::size_t> widths(table.columns.size(), 0);
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    widths[c] = DisplayWidth(table.columns[c]);
    for (const auto& row : table.rows) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  auto print = [&](const std::vector<std::string>& cells, bool header) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::string pad(widths[c] - DisplayWidth(cells[c]), ' ');
      if (c) line += "  ";
      line += table.numeric[c] && !header ? pad + cells[c] : cells[c] + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  };
  print(table.columns, true);
  for (const auto& row : table.rows) print(row, false);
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
  if (json) out << Dump(list) << '\n';
  return kExitOk;
}

int DetectTypes(const CountryRules& rules, const std::string& path, const CsvOptions& csv,
                bool json, std::ostream& out, std::ostream& err) {
  const SourceAnalysis source = AnalyseNamedSource(rules, path, csv);
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, path);
  }
  const SourceTypeMatch* best = source.Best();
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SourceTypeMatch& m : source.matches) {
      nlohmann::ordered_json entry = {{"type", m.type},
                                      {"name", TypeName(rules, m.type)},
                                      {"records", m.records},
                                      {"confidence", m.confidence}};
      if (&m == best) entry["best"] = true;
      list.push_back(std::move(entry));
    }
    out << Dump(list) << '\n';
  } else {
    for (const SourceTypeMatch& m : source.matches) {
      out << m.type << '\t' << m.records << '\t' << TypeName(rules, m.type) << '\t' << m.confidence
          << '\n';
    }
  }
  SayLooksSeparated(source, err);
  return kExitOk;
}

int Convert(const CountryRules& rules, const ConvertOptions& options, const std::atomic<bool>& stop,
            std::ostream& err) {
  ConversionJob job;
  job.destinationType = options.to;
  job.sourcePath = options.source == "-" ? std::string() : options.source;
  job.options = options.csv;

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
  const SourceAnalysis source = AnalyseNamedSource(rules, options.source, options.csv);
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, options.source);
  }
  const int from = ChooseSourceType(rules, source, options.from, options.verbose, err);
  if (from < 0) return kExitRefusedSource;
  job.sourceType = from;
  if (source.status == SourceStatus::kOrvikB) {
    // An OrvikB file is locked to its export into CSV.
    if (from != kOrvikBType) return Refuse(rules, err, kStrBadSource, kExitRefusedSource);
    if (options.to != ExportTypeOf(kOrvikBType)) {
      return Refuse(rules, err, kStrUnsupportedConversion, kResultUnsupported);
    }
    job.sourceImage = source.Image();
  } else {
    if (source.status == SourceStatus::kEmpty || !source.Recognises(from)) {
      return Refuse(rules, err, kStrBadSource, kExitRefusedSource);
    }
    if (!IsWritable(rules, options.to)) {
      return Refuse(rules, err, kStrUnsupportedConversion, kResultUnsupported);
    }
    job.sourceImage = source.Image();
  }

  job.destinationPath = options.destination.empty()
                            ? MakeOutputName(options.source, options.to, options.source)
                            : options.destination;
  // Neither the destination nor its definition file may be the source itself.
  if (WritesOverSource(rules, job)) {
    return Refuse(rules, err, kStrCannotOpenDestination, kResultOpenError);
  }

  // Standard output gets the whole destination once it is complete: some
  // types patch their header at the end.
  CMemoryTarget memory;
  if (toStdout) job.output = &memory;

  StopFlagObserver observer(stop);
  LossReport report;
  job.report = &report;
  job.strict = options.strict;
  const ConversionOutcome outcome = RunConversion(rules, job, observer);
  if (options.verbose) {
    err << "read " << outcome.recordsRead << " records, wrote " << outcome.recordsWritten
        << " records to " << job.destinationPath << '\n';
  }
  for (const std::string& line : LossSummary(report)) err << "tarvex-cli: lost: " << line << '\n';
  if (!options.reportPath.empty()) {
    std::ofstream file(options.reportPath, std::ios::binary | std::ios::trunc);
    file << JsonText(LossReportJson(rules, report), 1) << '\n';
    if (!file.flush()) {
      err << "tarvex-cli: " << options.reportPath << ": the report could not be written\n";
    }
  }
  if (toStdout) {
    if (const auto written = memory.Files().find("-"); written != memory.Files().end()) {
      std::cout.write(reinterpret_cast<const char*>(written->second.data()),
                      static_cast<std::streamsize>(written->second.size()));
      std::cout.flush();
    }
  }
  if (outcome.refusedForLosses) {
    err << "tarvex-cli: nothing was written: the conversion loses data (--strict)\n";
    return kExitLosses;
  }
  if (outcome.result == kResultDone || outcome.result == kResultStopped) return kExitOk;
  err << Text(rules, ResultMessageId(outcome.result)) << '\n';
  if (!outcome.failurePath.empty()) {
    err << "tarvex-cli: " << outcome.failurePath << ": " << outcome.failureReason << '\n';
  }
  return outcome.result >= kResultUnsupported && outcome.result <= kResultCriticalError
             ? outcome.result
             : kResultCriticalError;
}

}  // namespace tarvex::cli

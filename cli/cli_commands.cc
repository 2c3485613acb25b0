#include "cli/cli_commands.h"

#include <algorithm>
#include <span>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/source_analysis.h"
#include "text/localized_strings.h"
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

// A JSON string literal of `text`.
std::string Json(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      quoted += "\\u00";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 15];
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + '"';
}

const char* Bool(bool b) { return b ? "true" : "false"; }

// A type the destination list would hold.
bool IsWritable(const CountryRules& rules, int type) {
  const std::vector<int> writable = WritableTypes(rules);
  return std::find(writable.begin(), writable.end(), type) != writable.end();
}

int Refuse(const CountryRules& rules, std::ostream& err, std::uint32_t message, int status) {
  err << Text(rules, message) << '\n';
  return status;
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

}  // namespace

int ListTypes(const CountryRules& rules, bool json, std::ostream& out) {
  if (json) out << '[';
  for (int type = 0; type < kConversionTypeCount; ++type) {
    const bool readable = SupportedConversion(rules, type, kAsSource);
    const bool writable = SupportedConversion(rules, type, kAsDestination);
    const std::string mask(DefaultFileMask(type));
    if (json) {
      out << (type ? "," : "") << "{\"type\":" << type
          << ",\"name\":" << Json(TypeName(rules, type)) << ",\"readable\":" << Bool(readable)
          << ",\"writable\":" << Bool(writable) << ",\"mask\":" << Json(mask) << '}';
    } else {
      out << type << '\t' << TypeName(rules, type) << '\t' << (readable ? "read" : "-") << '\t'
          << (writable ? "write" : "-") << '\t' << mask << '\n';
    }
  }
  if (json) out << "]\n";
  return kExitOk;
}

int DetectTypes(const CountryRules& rules, const std::string& path, const CsvOptions& csv,
                bool json, std::ostream& out, std::ostream& err) {
  const SourceAnalysis source = AnalyseSource(rules, path, csv);
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return Refuse(rules, err, refusal, kExitRefusedSource);
  }
  const std::vector<SourceTypeMatch>& matches = source.matches;
  if (json) {
    out << '[';
    for (std::size_t i = 0; i < matches.size(); ++i) {
      out << (i ? "," : "") << "{\"type\":" << matches[i].type
          << ",\"name\":" << Json(TypeName(rules, matches[i].type))
          << ",\"records\":" << matches[i].records << '}';
    }
    out << "]\n";
  } else {
    for (const SourceTypeMatch& m : matches) {
      out << m.type << '\t' << m.records << '\t' << TypeName(rules, m.type) << '\n';
    }
  }
  return kExitOk;
}

int Convert(const CountryRules& rules, const ConvertOptions& options, const std::atomic<bool>& stop,
            std::ostream& err) {
  ConversionJob job;
  job.sourceType = options.from;
  job.destinationType = options.to;
  job.sourcePath = options.source;
  job.options = options.csv;

  // The source is checked as the dialog checks a chosen file.
  const SourceAnalysis source = AnalyseSource(rules, options.source, options.csv);
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return Refuse(rules, err, refusal, kExitRefusedSource);
  }
  if (source.status == SourceStatus::kOrvikB) {
    // An OrvikB file is locked to its export into CSV.
    if (options.from != kOrvikBType) return Refuse(rules, err, kStrBadSource, kExitRefusedSource);
    if (options.to != ExportTypeOf(kOrvikBType)) {
      return Refuse(rules, err, kStrUnsupportedConversion, kResultUnsupported);
    }
    job.sourceImage = source.Image();
  } else {
    if (source.status == SourceStatus::kEmpty || !source.Recognises(options.from)) {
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

  StopFlagObserver observer(stop);
  const ConversionOutcome outcome = RunConversion(rules, job, observer);
  if (options.verbose) {
    err << "read " << outcome.recordsRead << " records, wrote " << outcome.recordsWritten
        << " records to " << job.destinationPath << '\n';
  }
  if (outcome.result == kResultDone || outcome.result == kResultStopped) return kExitOk;
  err << Text(rules, ResultMessageId(outcome.result)) << '\n';
  return outcome.result >= kResultUnsupported && outcome.result <= kResultCriticalError
             ? outcome.result
             : kResultCriticalError;
}

}  // namespace tarvex::cli

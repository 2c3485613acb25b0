#include "cli/cli_commands.h"

#include <sys/stat.h>

#include <span>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/source_analysis.h"
#include "modules/loader/localized_strings.h"
#include "modules/loader/text_encoding.h"

namespace tarvex::cli {
namespace {

constexpr int kOrvikBType = 19;
constexpr int kOrvikBExportType = 17;

// A text of the program's string table, as UTF-8 for the terminal.
std::string Text(std::uint32_t id) { return WindowsTextToUtf8(LoadLocalizedString(id)); }

std::string TypeName(int type) { return Text(kStrTypeNameBase + static_cast<std::uint32_t>(type)); }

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
bool IsWritable(int type) {
  return type >= 0 && type < kConversionTypeCount &&
         !ProgramString(kStrTypeNameBase + type).empty() &&
         SupportedConversion(type, kAsDestination);
}

int Refuse(std::ostream& err, std::uint32_t message, int status) {
  err << Text(message) << '\n';
  return status;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa;
  struct stat sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

class StopFlagObserver : public ConversionObserver {
 public:
  explicit StopFlagObserver(const std::atomic<bool>& stop) : m_stop(stop) {}
  bool StopRequested() override { return m_stop.load(); }

 private:
  const std::atomic<bool>& m_stop;
};

struct Detected {
  bool orvikB = false;
  std::vector<SourceTypeMatch> matches;
};

}  // namespace

int ListTypes(bool json, std::ostream& out) {
  if (json) out << '[';
  for (int type = 0; type < kConversionTypeCount; ++type) {
    const bool readable = SupportedConversion(type, kAsSource);
    const bool writable = SupportedConversion(type, kAsDestination);
    const std::string mask(DefaultFileMask(type));
    if (json) {
      out << (type ? "," : "") << "{\"type\":" << type << ",\"name\":" << Json(TypeName(type))
          << ",\"readable\":" << Bool(readable) << ",\"writable\":" << Bool(writable)
          << ",\"mask\":" << Json(mask) << '}';
    } else {
      out << type << '\t' << TypeName(type) << '\t' << (readable ? "read" : "-") << '\t'
          << (writable ? "write" : "-") << '\t' << mask << '\n';
    }
  }
  if (json) out << "]\n";
  return kExitOk;
}

int DetectTypes(const std::string& path, const CsvOptions& csv, bool json, std::ostream& out,
                std::ostream& err) {
  std::vector<SourceTypeMatch> matches;
  if (const std::uint32_t records = OrvikBSourceRecords(path, csv); records > 0) {
    matches.push_back({kOrvikBType, static_cast<int>(records)});
  } else {
    std::vector<std::uint8_t> image;
    std::size_t size = 0;
    switch (LoadSourceImage(path, &image, &size)) {
      case LoadResult::kCannotOpen: return Refuse(err, kStrCannotOpenSource, kExitRefusedSource);
      case LoadResult::kTooLong: return Refuse(err, kStrSourceTooLong, kExitRefusedSource);
      case LoadResult::kEmpty: break;
      case LoadResult::kLoaded: matches = ScanSourceTypes(std::span(image).first(size), csv); break;
    }
  }
  if (json) {
    out << '[';
    for (std::size_t i = 0; i < matches.size(); ++i) {
      out << (i ? "," : "") << "{\"type\":" << matches[i].type
          << ",\"name\":" << Json(TypeName(matches[i].type))
          << ",\"records\":" << matches[i].records << '}';
    }
    out << "]\n";
  } else {
    for (const SourceTypeMatch& m : matches) {
      out << m.type << '\t' << m.records << '\t' << TypeName(m.type) << '\n';
    }
  }
  return kExitOk;
}

int Convert(const ConvertOptions& options, const std::atomic<bool>& stop, std::ostream& err) {
  ConversionJob job;
  job.sourceType = options.from;
  job.destinationType = options.to;
  job.sourcePath = options.source;
  job.options = options.csv;

  // The source is checked as the dialog checks a chosen file.
  std::vector<std::uint8_t> image;
  std::size_t size = 0;
  if (OrvikBSourceRecords(options.source, options.csv) > 0) {
    // An OrvikB file is locked to its export into CSV.
    if (options.from != kOrvikBType) return Refuse(err, kStrBadSource, kExitRefusedSource);
    if (options.to != kOrvikBExportType)
      return Refuse(err, kStrUnsupportedConversion, kResultUnsupported);
  } else {
    switch (LoadSourceImage(options.source, &image, &size)) {
      case LoadResult::kCannotOpen: return Refuse(err, kStrCannotOpenSource, kExitRefusedSource);
      case LoadResult::kTooLong: return Refuse(err, kStrSourceTooLong, kExitRefusedSource);
      case LoadResult::kEmpty: return Refuse(err, kStrBadSource, kExitRefusedSource);
      case LoadResult::kLoaded: break;
    }
    job.sourceImage = std::span<const std::uint8_t>(image).first(size);
    bool listed = false;
    for (const SourceTypeMatch& m : ScanSourceTypes(job.sourceImage, options.csv)) {
      listed = listed || m.type == options.from;
    }
    if (!listed) return Refuse(err, kStrBadSource, kExitRefusedSource);
    if (!IsWritable(options.to)) return Refuse(err, kStrUnsupportedConversion, kResultUnsupported);
  }

  job.destinationPath = options.destination.empty()
                            ? MakeOutputName(options.source, options.to, options.source)
                            : options.destination;
  // The program never proposes the source itself as destination.
  if (SameFile(job.destinationPath, options.source)) {
    return Refuse(err, kStrCannotOpenDestination, kResultOpenError);
  }

  StopFlagObserver observer(stop);
  const ConversionOutcome outcome = RunConversion(job, observer);
  if (options.verbose) {
    err << "read " << outcome.recordsRead << " records, wrote " << outcome.recordsWritten
        << " records to " << job.destinationPath << '\n';
  }
  if (outcome.result == kResultDone || outcome.result == kResultStopped) return kExitOk;
  err << Text(ResultMessageId(outcome.result)) << '\n';
  return outcome.result >= kResultUnsupported && outcome.result <= kResultCriticalError
             ? outcome.result
             : kResultCriticalError;
}

}  // namespace tarvex::cli

#include "cli/command_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <vector>

#include "cli/cli_commands.h"
#include "engine/file_io.h"
#include "text/localized_strings.h"
#include "text/loss_report_text.h"
#include "text/source_fit_text.h"
#include "text/text_encoding.h"
#include "workbook/workbook_format.h"

namespace tarvex::cli {
namespace {

// With -v: the options taken from the file.
void SayFoundOptions(const SourceAnalysis& source, std::ostream& err) {
  for (const FoundOption& found : source.optionsFound) {
    err << "tarvex-cli: the file shows " << FoundOptionText(CTextSource::Program(), found) << '\n';
  }
}

// The width of `text` on a terminal: its UTF-8 code points.
std::size_t DisplayWidth(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string Text(const CountryRules& rules, std::uint32_t id) {
  return WindowsTextToUtf8(rules, LoadLocalizedString(rules, id));
}

std::string TypeName(const CountryRules& rules, int type) {
  if (IsWorkbookType(type)) return std::string(WorkbookTypeName(type));
  return Text(rules, kStrTypeNameBase + static_cast<std::uint32_t>(type));
}

int Refuse(const CountryRules& rules, std::ostream& err, std::uint32_t message, int status) {
  err << Text(rules, message) << '\n';
  return status;
}

std::string Dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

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
SourceFile AnalyseNamedSource(const CountryRules& rules, const std::string& path,
                              const CsvOptions& csv, int from, const std::atomic<bool>* stop) {
  if (path != "-") return AnalyseSourceFile(rules, path, csv, from, stop);
  std::vector<std::uint8_t> bytes;
  std::vector<char> block(65536);
  while (bytes.size() <= kMaxSourceSize && std::cin.read(block.data(), block.size()).gcount() > 0) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + std::cin.gcount());
  }
  return AnalyseSourceBytes(rules, bytes, csv, from, {}, stop);
}

int RefuseSource(const CountryRules& rules, std::ostream& err, std::uint32_t message,
                 const SourceAnalysis& source, const std::string& path) {
  Refuse(rules, err, message, kExitRefusedSource);
  if (!source.reason.empty()) err << "tarvex-cli: " << path << ": " << source.reason << '\n';
  return kExitRefusedSource;
}

std::uint32_t RefusalOf(SourceStatus status) {
  switch (status) {
    case SourceStatus::kCannotOpen: return kStrCannotOpenSource;
    case SourceStatus::kTooLong: return kStrSourceTooLong;
    default: return 0;
  }
}

int ChooseSourceType(const CountryRules& rules, const SourceFile& file, int from,
                     std::string_view fromOption, bool verbose, std::ostream& err) {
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
      err << "tarvex-cli: " << why << "\ntarvex-cli: " << fromOption << ' ' << best->type
          << " reads it as type " << best->type << " all the same\n";
    }
    return -1;
  }
  if (const std::vector<int> tied = source.TiedBest(); !tied.empty()) {
    err << "tarvex-cli: the file fits types";
    for (std::size_t i = 0; i < tied.size(); ++i) {
      err << (i == 0 ? " " : i + 1 == tied.size() ? " and " : ", ") << tied[i];
    }
    err << " equally well (confidence " << best->confidence << "); choose one with " << fromOption
        << '\n';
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

bool FlushStandardOutput(std::string* reason) {
  errno = 0;
  if (std::cout.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  *reason = SystemReason(errno ? errno : EIO);
  return false;
}

}  // namespace tarvex::cli

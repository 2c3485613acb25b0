/*
 * Holds the steps that commands share between parsing and their real work, mostly reading a source
 * and saying on `err` what is wrong with it. A source is analysed, refused if it could not be
 * read, checked for its columns, given a type, and then checked against the CSV options the user
 * gave; PrepareTableSide runs this whole path for one table. Functions that can refuse print their
 * message first and return an exit status, 0 meaning go on, or -1 where a type is expected. The
 * rest prints aligned tables, flushes standard output, and writes the JSON report after checking
 * that its path clashes with no other file.
 */
#include "cli/command_support.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "cli/cli_commands.h"
#include "engine/catalogue.h"
#include "engine/file_io.h"
#include "engine/option_scope.h"
#include "engine/orvikb_format.h"
#include "text/code_page_hint.h"
#include "text/localized_strings.h"
#include "text/loss_report_text.h"
#include "text/record_table.h"
#include "text/source_choice_text.h"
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
  // Counts the bytes that do not continue a UTF-8 sequence (continuation bytes have 10 as their
  // top bits), so a two-byte letter such as é counts as 1. Padding by byte length would push
  // accented rows out of line.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Ties an option's bit to its spelling on the command line, for RefuseOptionsNotTaken.
struct OptionName {
  std::uint8_t option;
  std::string_view name;
};
// --output-encoding is listed though the CSV options never mark it as given; RefuseOptionsNotTaken
// adds its bit itself. An option without an entry here is never refused.
constexpr OptionName kOptionNames[] = {
    {CsvOptions::kItemSeparatorGiven, "--item-separator"},
    {CsvOptions::kStringSeparatorGiven, "--string-separator"},
    {CsvOptions::kDecimalsGiven, "--decimals"},
    {CsvOptions::kDecimalSeparatorGiven, "--decimal-separator"},
    {CsvOptions::kEncodingGiven, "--encoding"},
    {kOutputEncodingOption, "--output-encoding"},
};

// "type 9", "types 0-9, 11-16 and 19": runs of three ids or more as ranges.
std::string TypeList(const std::vector<int>& types) {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < types.size();) {
    std::size_t end = i;
    while (end + 1 < types.size() && types[end + 1] == types[end] + 1) ++end;
    // A distance of 2 is a run of three. For 1, 2, 3, 5, 6 the parts are "1-3", "5" and "6",
    // giving "types 1-3, 5 and 6"; a run of just two ids stays as two parts.
    if (end - i >= 2) {
      parts.push_back(std::to_string(types[i]) + "-" + std::to_string(types[end]));
    } else {
      for (std::size_t k = i; k <= end; ++k) parts.push_back(std::to_string(types[k]));
    }
    i = end + 1;
  }
  // The plural goes by the ids, not the parts: "1-3" is a single part but still reads "types 1-3".
  std::string text = types.size() == 1 ? "type" : "types";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    text += (i == 0 ? " " : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  }
  return text;
}

}  // namespace

// The view may point into the file's own name, so it must not outlive `file`.
std::string_view NameOf(const SourceFile& file) {
  return file.name == "-" ? std::string_view("standard input") : std::string_view(file.name);
}

std::string Text(const CountryRules& rules, std::uint32_t id) {
  return WindowsTextToUtf8(rules, LoadLocalizedString(rules, id));
}

std::string TypeName(const CountryRules& rules, int type) {
  // Workbook types are named by the program itself; other types take their name from the localized
  // strings, at the base id plus the type.
  if (IsWorkbookType(type)) return std::string(WorkbookTypeName(type));
  return Text(rules, kStrTypeNameBase + static_cast<std::uint32_t>(type));
}

// Returns the status it was given, so a caller can print the refusal and return in one statement.
int Refuse(const CountryRules& rules, std::ostream& err, std::uint32_t message, int status) {
  err << Text(rules, message) << '\n';
  return status;
}

int RefuseWith(const CountryRules& rules, std::ostream& err, std::string_view what,
               std::string_view reason, std::uint32_t message, int status) {
  // The program's own line with the detail comes first, then the localized refusal. A message of 0
  // leaves the second line out.
  err << "tarvex-cli: " << what << ": " << reason << '\n';
  return message != 0 ? Refuse(rules, err, message, status) : status;
}

std::string Dump(const nlohmann::ordered_json& value) {
  // Compact, on one line. Bytes that are not valid UTF-8 are replaced, since the library's default
  // is to throw, and a name from a file could then end the command.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void SayLooksSeparated(const SourceChoice& choice, std::ostream& err) {
  const std::string hint = SeparatorHintText(CTextSource::Program(), choice);
  // An empty hint means there is nothing to say, and only after this test is the separator looked
  // at, where anything but a comma is named as semicolon.
  if (hint.empty()) return;
  err << "tarvex-cli: " << hint << " (--item-separator "
      << (choice.looksSeparated == ',' ? "comma" : "semicolon") << ")\n";
}

void SayFieldsNotRead(const SourceAnalysis& source, int type, const std::string& path,
                      std::ostream& err) {
  // Speaks only when the file was recognised as OrvikB and is read as that type; read as another
  // type, its unread fields do not matter.
  if (type != kOrvikBType || source.status != SourceStatus::kOrvikB) return;
  const CTextSource texts = CTextSource::Program();
  for (const OrvikBUnreadField& f : OrvikBFieldsNotRead(source.Image())) {
    err << "tarvex-cli: " << path << ": " << UnreadFieldText(texts, f.field) << ": "
        << UnreadWhyText(texts, f.field.why) << "; " << f.values
        << (f.values == 1 ? " record holds a value\n" : " records hold a value\n");
  }
}

void SayCodePageHint(const CountryRules& rules, const SourceAnalysis& source, int type,
                     const std::string& path, std::ostream& err) {
  constexpr std::size_t kNamesLookedAt = 12;  // enough to tell, and cheap beside a run
  // Text of ASCII only is in every code page: nothing to tell.
  const std::span<const std::uint8_t> image = source.ImageFor(type);
  // Only the first 16384 bytes are searched, and the smaller of the two sizes is taken because a
  // span must not be cut longer than it is.
  const std::span<const std::uint8_t> head =
      image.first(std::min<std::size_t>(image.size(), 16384));
  if (std::none_of(head.begin(), head.end(), [](std::uint8_t b) { return b >= 0x80; })) return;
  const std::string hint = CodePageHint(
      rules, CTextSource::Program(),
      RecordPreview(rules, type, source.ImageFor(type), source.OptionsFor(type), kNamesLookedAt));
  if (!hint.empty()) err << "tarvex-cli: " << path << ": " << hint << " (--country)\n";
}

void SayWhyNotOrvikB(const SourceAnalysis& source, int type, const std::string& path,
                     std::ostream& err) {
  // For a file asked for as OrvikB but not recognised as one. The header is read again here to get
  // its reason, and a verdict other than refused prints nothing.
  if (type != kOrvikBType || source.status != SourceStatus::kImage) return;
  if (const OrvikBHeader header = ReadOrvikBHeader(source.Image());
      header.verdict == OrvikBHeader::Verdict::kRefused) {
    err << "tarvex-cli: " << path << ": no OrvikB file to read: " << header.problem << '\n';
  }
}

// The source file, or standard input for "-" (read whole, at most one byte
// over the size limit, so that a longer input is refused as too long).
SourceFile AnalyseNamedSource(const CountryRules& rules, const std::string& path,
                              const CsvOptions& csv, int from, const ColumnChoice& columns,
                              const std::atomic<bool>* stop) {
  // A null pointer stands for no --columns, so an empty choice is never passed on as if it were a
  // mapping.
  const ColumnChoice* choice = columns.picks.empty() ? nullptr : &columns;
  if (path != "-") return AnalyseSourceFile(rules, path, csv, from, choice, stop);
  std::vector<std::uint8_t> bytes;
  std::vector<char> block(65536);
  // The count of bytes read is tested, not the stream's state: the last, shorter block sets the
  // failure flag but still holds data. The read after it yields 0 and ends the loop.
  while (bytes.size() <= kMaxSourceSize && std::cin.read(block.data(), block.size()).gcount() > 0) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + std::cin.gcount());
  }
  SourceFile file = AnalyseSourceBytes(rules, bytes, csv, from, {}, choice, stop);
  // Keeps "-" as the name, which NameOf later shows as standard input.
  file.name = path;
  return file;
}

UnreadReason SayUnread(const CountryRules& rules, const SourceFile& file, std::ostream& err) {
  const UnreadReason why = file.Unread(rules);
  if (why.kind == UnreadReason::kNone) return why;
  // In the module's words, as the refusal after it.
  err << "tarvex-cli: " << NameOf(file) << ": "
      << UnreadText(CTextSource::Country(rules), rules, file.analysis, why) << '\n';
  return why;
}

// Prints a reason, whichever is known, and then the refusal. The returned kind tells the caller
// whether a specific reason was said; if not, a named type has already been mentioned here and
// must not be mentioned again.
UnreadReason RefuseUnread(const CountryRules& rules, const SourceFile& file, int type,
                          std::ostream& err) {
  const UnreadReason why = SayUnread(rules, file, err);
  if (why.kind == UnreadReason::kNone && type >= 0) {
    err << "tarvex-cli: " << NameOf(file) << ": not read as type " << type << '\n';
  } else if (why.kind == UnreadReason::kNone) {
    // With neither a reason nor a type, the general refusal itself serves as the detail beside the
    // file's name. Message 0 keeps it from being printed a second time.
    RefuseWith(rules, err, NameOf(file), Text(rules, kStrBadSource), 0, kExitRefusedSource);
    return why;
  }
  Refuse(rules, err, kStrBadSource, kExitRefusedSource);
  return why;
}

std::string MissingMembers(const ColumnMap& columns) {
  std::string names;
  for (const int member : columns.missing) {
    if (!names.empty()) names += ", ";
    names += RecordMembers()[static_cast<std::size_t>(member)].name;
  }
  return names;
}

// Only a problem with the --columns mapping stops the command. Ignored and missing columns are
// reported and the run goes on, with `missingMeans` ending the sentence on what the absence leads
// to.
int SayColumns(const SourceAnalysis& source, const std::string& path, std::ostream& err,
               std::string_view missingMeans) {
  const ColumnMap& columns = source.columns;
  if (!columns.problem.empty()) {
    err << "tarvex-cli: --columns: " << path << ": " << columns.problem << '\n';
    return kExitUsage;
  }
  if (!columns.Active()) return kExitOk;
  if (const std::vector<std::string> ignored = columns.IgnoredColumns(); !ignored.empty()) {
    err << "tarvex-cli: ignored columns:";
    for (std::size_t i = 0; i < ignored.size(); ++i) err << (i ? ", " : " ") << ignored[i];
    err << '\n';
  }
  if (!columns.missing.empty()) {
    err << "tarvex-cli: not in the source: " << MissingMembers(columns) << ": " << missingMeans
        << '\n';
  }
  return kExitOk;
}

int RefuseSource(const CountryRules& rules, std::ostream& err, std::uint32_t message,
                 const SourceAnalysis& source, const std::string& path) {
  const std::string_view what = path == "-" ? "standard input" : std::string_view(path);
  // The most specific explanation wins: the analysis's own reason, then the size limit in units of
  // 1048576 bytes, then the bare message.
  if (!source.reason.empty()) {
    return RefuseWith(rules, err, what, source.reason, message, kExitRefusedSource);
  }
  if (source.status == SourceStatus::kTooLong) {
    const std::string limit = std::to_string(kMaxSourceSize / 1048576);
    return RefuseWith(rules, err, what,
                      FormatText(CTextSource::Program()(kStrSourceTooLongDetail), {limit}), message,
                      kExitRefusedSource);
  }
  return Refuse(rules, err, message, kExitRefusedSource);
}

std::uint32_t RefusalOf(SourceStatus status) {
  switch (status) {
    case SourceStatus::kCannotOpen: return kStrCannotOpenSource;
    case SourceStatus::kTooLong: return kStrSourceTooLong;
    // 0 means that the source was read and the caller may go on, whatever type it turns out to be;
    // PrepareTableSide tests the result in just that way.
    default: return 0;
  }
}

// Returns the type to read the source as, or -1 once the refusal has been printed. `fromOption` is
// the option's spelling to suggest, as commands with two sources name theirs differently.
int ChooseSourceType(const CountryRules& rules, const SourceFile& file, int from,
                     std::string_view fromOption, bool verbose, std::ostream& err) {
  const SourceAnalysis& source = file.analysis;
  const SourceChoice choice = ChooseSource(source, from, file.workbookType);
  if (choice.why == SourceChoice::Why::kNotConfident) {
    const UnreadReason why = RefuseUnread(rules, file, -1, err);
    SayLooksSeparated(choice, err);
    if (verbose) SayFoundOptions(source, err);
    // The closest type was not sure enough to be taken unasked, so the user is told which option
    // forces it.
    if (why.kind == UnreadReason::kClosestFit) {
      err << "tarvex-cli: " << fromOption << ' ' << why.type << " reads it as type " << why.type
          << " all the same\n";
    }
    return -1;
  }
  // Equal bids are not settled here by order; the user has to name the type.
  if (choice.why == SourceChoice::Why::kTied) {
    err << "tarvex-cli: " << NameOf(file) << ": " << TieText(CTextSource::Program(), choice)
        << " with " << fromOption << '\n';
    return -1;
  }
  if (verbose) {
    SayLooksSeparated(choice, err);
    SayFoundOptions(source, err);
  }
  // A type the user named needs no account of confidence, so the line below is for an automatic
  // choice only.
  if (choice.why == SourceChoice::Why::kNamed) return choice.type;
  if (verbose) {
    err << "tarvex-cli: reading the source as type " << choice.type << " \""
        << TypeName(rules, choice.type) << "\": confidence " << choice.confidence
        << " of 100, the best of " << choice.recognising << " recognising type"
        << (choice.recognising == 1 ? "" : "s") << '\n';
  }
  return choice.type;
}

int RefuseOptionsNotTaken(const CountryRules& rules, const CsvOptions& csv,
                          bool outputEncodingGiven, const SourceFile& file, const std::string& path,
                          int from, int to, std::ostream& err) {
  // A workbook is read as a workbook whichever type names it.
  const int read = file.IsWorkbook() ? file.workbookType : from;
  const std::uint8_t given =
      static_cast<std::uint8_t>(csv.given | (outputEncodingGiven ? kOutputEncodingOption : 0));
  // An option is accepted when either end uses it, so one that only the destination takes is fine
  // in a conversion. A negative `to` means nothing is written, and then only the source counts.
  const std::uint8_t taken = static_cast<std::uint8_t>(
      FormatSourceOptions(rules, read) | (to >= 0 ? FormatDestinationOptions(rules, to) : 0));
  int status = 0;
  // Goes through all options instead of stopping at the first, so one run reports every misplaced
  // one. With --decimals and --encoding given and only --encoding taken, a single line about
  // --decimals appears and the status becomes a usage error.
  for (const OptionName& o : kOptionNames) {
    if ((given & o.option) == 0 || (taken & o.option) != 0) continue;
    std::string where;
    if (const std::vector<int> sources = FormatSourcesTaking(rules, o.option); !sources.empty()) {
      where = "sources of " + TypeList(sources);
    }
    if (const std::vector<int> destinations = FormatDestinationsTaking(rules, o.option);
        to >= 0 && !destinations.empty()) {
      where += (where.empty() ? "" : " and ") + ("destinations of " + TypeList(destinations));
    }
    err << "tarvex-cli: " << o.name << " applies to " << where << "; "
        << (path == "-" ? "standard input" : path) << " is read as type " << read << " \""
        << TypeName(rules, read) << '"';
    if (to >= 0) err << " and written as type " << to << " \"" << TypeName(rules, to) << '"';
    err << '\n';
    status = kExitUsage;
  }
  return status;
}

// Each row needs at least as many cells as there are columns. A table wider than `width` is split
// into blocks printed one below the other; a width of 0 means no splitting.
void PrintAligned(const TextTable& table, bool numericTitlesRight, std::ostream& out,
                  std::size_t width) {
  const std::size_t count = table.columns.size();
  std::vector<std::size_t> widths(count, 0);
  for (std::size_t c = 0; c < count; ++c) {
    // The title counts towards the width as well as the cells. As the largest of them all, it
    // keeps the subtraction that sizes the padding from going below zero.
    widths[c] = DisplayWidth(table.columns[c]);
    for (const auto& row : table.rows) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  std::vector<std::size_t> block;  // the columns printed together
  auto print = [&](const std::vector<std::string>& cells, bool title) {
    std::string line;
    for (std::size_t i = 0; i < block.size(); ++i) {
      const std::size_t c = block[i];
      const std::string pad(widths[c] - DisplayWidth(cells[c]), ' ');
      if (i) line += "  ";
      const bool right = table.numeric[c] && (!title || numericTitlesRight);
      line += right ? pad + cells[c] : cells[c] + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  };
  for (std::size_t from = 0; from < count;) {
    block.clear();
    std::size_t used = 0;
    // Later blocks start with a blank line and repeat the first column, so that their rows can
    // still be told apart.
    if (from > 0) {
      out << '\n';
      block.push_back(0);
      used = widths[0];
    }
    // Each block takes one column more at least, however wide.
    do {
      // Two more are counted for the gap between columns. With widths 4, 10, 8 and a terminal of
      // 20, the first block takes 4 + 2 + 10 = 16; the third column would make 26, so it moves to
      // a second block of 4 + 2 + 8 = 14.
      used += (block.empty() ? 0 : 2) + widths[from];
      block.push_back(from++);
    } while (from < count && (width == 0 || used + 2 + widths[from] <= width));
    print(table.columns, true);
    for (const auto& row : table.rows) print(row, false);
  }
}

std::size_t TerminalWidth() {
  // COLUMNS goes before the terminal's own size, but only as a whole positive number: "80x", "0"
  // or an empty value falls through to the query below.
  if (const char* columns = std::getenv("COLUMNS")) {
    std::size_t value = 0;
    const char* const end = columns + std::strlen(columns);
    if (const auto [stop, error] = std::from_chars(columns, end, value);
        error == std::errc() && stop == end && value > 0) {
      return value;
    }
  }
  winsize size{};
  if (::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    return size.ws_col;
  }
  // Not a terminal, so there is no width, and PrintAligned leaves the table unwrapped.
  return 0;
}

bool FlushStandardOutput(std::string* reason) {
  // Cleared so that an error left by an earlier call is not given as the reason.
  errno = 0;
  // Both layers are flushed, the C++ stream first and then the C one. The stream's error flag is
  // tested too, as it remembers a write that failed before this flush.
  if (std::cout.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  *reason = SystemReason(errno ? errno : EIO);
  return false;
}

int PrepareTableSide(const CountryRules& rules, const std::string& path, int from,
                     std::string_view fromOption, const CsvOptions& csv,
                     const ColumnChoice& columns, std::ostream& err, TableSide* side,
                     std::string_view missingMeans, const std::atomic<bool>* stop) {
  side->file = AnalyseNamedSource(rules, path, csv, from, columns, stop);
  const SourceAnalysis& analysis = side->file.analysis;
  // The steps from here on rely on their order: columns and type are looked at only once the
  // source is known to be readable, and the hints come last, for a source that is accepted.
  if (const std::uint32_t refusal = RefusalOf(analysis.status)) {
    return RefuseSource(rules, err, refusal, analysis, path);
  }
  if (const int refused = SayColumns(analysis, path, err, missingMeans)) return refused;
  // The type shown is the one users see in messages; the type actually read may differ and is
  // derived from it below, after the options are checked.
  side->shownType = ChooseSourceType(rules, side->file, from, fromOption, false, err);
  if (side->shownType < 0) return kExitRefusedSource;
  if (RefuseOptionsNotTaken(rules, csv, false, side->file, path, side->shownType, -1, err) != 0) {
    return kExitUsage;
  }
  const int type = side->file.ReadingType(side->shownType);
  if (!analysis.Recognises(type)) {
    // When no specific reason was known, RefuseUnread has already said that the file is not read
    // as this type, so the line is added only in the other case and appears once either way.
    if (RefuseUnread(rules, side->file, side->shownType, err).kind != UnreadReason::kNone) {
      err << "tarvex-cli: " << path << ": not read as type " << side->shownType << '\n';
    }
    SayWhyNotOrvikB(analysis, type, path, err);
    return kExitRefusedSource;
  }
  SayFieldsNotRead(analysis, type, path, err);
  SayCodePageHint(rules, analysis, type, path, err);
  side->source = DiffSourceOf(analysis, type);
  return kExitOk;
}

// Writes `report` as JSON to `path` (- for standard output), by the same
// rules as every other output; says so on `err` and returns false when it
// cannot.
bool WriteReport(const std::string& path, const nlohmann::ordered_json& report, std::ostream& err) {
  const std::string text = JsonText(report, 1) + '\n';
  std::string reason;
  if (path == "-") {
    std::cout << text;
    // Text handed to the stream may still sit in a buffer, so success is claimed only after the
    // flush has gone through.
    if (FlushStandardOutput(&reason)) return true;
  } else if (std::unique_ptr<COutput> file = CFileTarget::Disk().Create(path, &reason)) {
    // The commit is reached only after a complete write. When either fails, the file object holds
    // the reason; when the file could not be created, `reason` was filled by that call.
    if (file->Write(text.data(), text.size()) && file->Commit()) return true;
    reason = file->Reason();
  }
  err << "tarvex-cli: " << path << ": the report could not be written: " << reason << '\n';
  return false;
}

std::vector<FileKey> KeysOf(const std::vector<std::string>& paths, CFileIdentities& identities) {
  std::vector<FileKey> keys;
  keys.reserve(paths.size());
  for (const std::string& path : paths) {
    // An empty path and "-" name no file on disk, so they get a key without an identity and are
    // not looked up. Keys stay in the order of the paths.
    keys.push_back(path.empty() || path == "-" ? FileKey{path, std::nullopt}
                                               : KeyOf(path, identities));
  }
  return keys;
}

int CheckReportPath(const std::string& reportPath, const std::vector<FileKey>& files,
                    CFileIdentities& identities, std::ostream& err) {
  if (reportPath.empty()) return kExitOk;
  if (reportPath == "-") {
    // Standard output can carry one result only, so the report may go there as long as no entry of
    // the run is "-".
    if (std::none_of(files.begin(), files.end(),
                     [](const FileKey& file) { return file.path == "-"; })) {
      return kExitOk;
    }
    err << "tarvex-cli: --report - and -o - would both write to standard output; nothing was "
           "converted\n";
    return kExitUsage;
  }
  CFileIndex index;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Each file is added under its position, so that a match leads back to the path the user gave.
    // Entries without a file behind them are left out.
    if (!files[i].path.empty() && files[i].path != "-") index.Add(files[i], i);
  }
  if (const std::optional<std::size_t> file = index.Find(KeyOf(reportPath, identities))) {
    err << "tarvex-cli: --report " << reportPath << " would replace " << files[*file].path
        << ", a file of this conversion; nothing was converted\n";
    return kExitUsage;
  }
  return kExitOk;
}

int CheckReportPath(const std::string& reportPath, const std::vector<std::string>& files,
                    std::ostream& err) {
  // For callers that hold plain paths: makes their keys and the report's from the same set of
  // identities, so that they can be compared.
  CFileIdentities& identities = CFileIdentities::System();
  return CheckReportPath(reportPath, KeysOf(files, identities), identities, err);
}

// A command that did its work but could not write its report fails.
int WithReport(int status, bool reportWritten) {
  // An earlier failure keeps its own status, as it says more than the lost report: 10 stays 10,
  // and only 0 turns into the write error.
  return reportWritten || status != kExitOk ? status : kResultWriteError;
}

}  // namespace tarvex::cli

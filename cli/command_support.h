// What the commands of tarvex-cli share: the program's texts for the
// terminal, reading a named source (or standard input) and choosing the
// type to read it as, and printing tables.
#ifndef TARVEX_CLI_COMMAND_SUPPORT_H_
#define TARVEX_CLI_COMMAND_SUPPORT_H_

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_commands.h"
#include "engine/conversion_run.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/file_io.h"
#include "engine/loss_report.h"
#include "engine/source_analysis.h"
#include "engine/source_choice.h"
#include "text/record_table.h"
#include "text/table_diff.h"
#include "workbook/format_job.h"

namespace tarvex::cli {

// A text of the program's string table, as UTF-8 for the terminal.
std::string Text(const CountryRules& rules, std::uint32_t id);
std::string TypeName(const CountryRules& rules, int type);

// A source's name in messages: its path as given, or "standard input".
std::string_view NameOf(const SourceFile& file);

// Says a message of the string table; gives `status` back.
int Refuse(const CountryRules& rules, std::ostream& err, std::uint32_t message, int status);
// A refusal as GNU tools say one: "tarvex-cli: WHAT: REASON" on its first
// line (`what` a file, as a rule), then the string table's `message` for
// it unless that is 0; gives `status` back.
int RefuseWith(const CountryRules& rules, std::ostream& err, std::string_view what,
               std::string_view reason, std::uint32_t message, int status);

// JSON text of `value`; bytes that are not UTF-8 become U+FFFD.
std::string Dump(const nlohmann::ordered_json& value);

// One line when the file looks separated by the other item separator.
void SayLooksSeparated(const SourceChoice& choice, std::ostream& err);

// One line per field of an OrvikB source's header that the record gets
// nothing from, when the source at `path` is read as type 19 (`type`).
// Names that look written in another code page than the one `rules` read
// them in, and the modules that read it.
void SayCodePageHint(const CountryRules& rules, const SourceAnalysis& source, int type,
                     const std::string& path, std::ostream& err);
void SayFieldsNotRead(const SourceAnalysis& source, int type, const std::string& path,
                      std::ostream& err);

// Why the source at `path`, to be read as `type`, is not read as OrvikB
// when it has the OrvikB tag and `type` is 19; nothing otherwise.
void SayWhyNotOrvikB(const SourceAnalysis& source, int type, const std::string& path,
                     std::ostream& err);

// `path` (- for standard input) read and analysed; `from` is the type the
// user named, or -1; `columns` what --columns chose. A workbook's reading
// ends when `*stop` is set.
SourceFile AnalyseNamedSource(const CountryRules& rules, const std::string& path,
                              const CsvOptions& csv, int from, const ColumnChoice& columns = {},
                              const std::atomic<bool>* stop = nullptr);

// Says once which columns of a titled source were ignored and which fields
// it lacks (and what they get: `missingMeans`); kExitUsage after saying why
// when --columns does not fit it, else 0.
int SayColumns(const SourceAnalysis& source, const std::string& path, std::ostream& err,
               std::string_view missingMeans = "defaults");

// The members a titled source lacks, by name, joined by ", ".
std::string MissingMembers(const ColumnMap& columns);

// Which file was refused and why, then the message of the refusal.
int RefuseSource(const CountryRules& rules, std::ostream& err, std::uint32_t message,
                 const SourceAnalysis& source, const std::string& path);

// When no type reads `file` (SourceFile::Unread), says why on a line of
// its own after the file's name. Returns the reason (kind kNone: nothing
// said).
UnreadReason SayUnread(const CountryRules& rules, const SourceFile& file, std::ostream& err);

// Refuses a source that `type` (-1: the best bid) does not read: why no
// type reads it, or else that `type` does not, then the refusal's message.
// Returns why no type reads it (kind kNone when some type does).
UnreadReason RefuseUnread(const CountryRules& rules, const SourceFile& file, int type,
                          std::ostream& err);

// The refusal of a source that AnalyseSource could not read, or 0.
std::uint32_t RefusalOf(SourceStatus status);

// The source type to read, as ChooseSource says (a workbook's own type for
// a workbook). Returns -1 after saying why the source is refused, and how
// `fromOption` (the command's option that names this source's type) reads
// it all the same.
int ChooseSourceType(const CountryRules& rules, const SourceFile& file, int from,
                     std::string_view fromOption, bool verbose, std::ostream& err);

// Refuses the CSV options given (those `csv.given` marks, and the output
// encoding when `outputEncodingGiven`) that mean nothing for `file` (read
// from `path`) as type `from`, nor for a destination of type `to` when that
// is not -1: names each with the types it applies to and returns
// kExitUsage; 0 when every option given applies.
int RefuseOptionsNotTaken(const CountryRules& rules, const CsvOptions& csv,
                          bool outputEncodingGiven, const SourceFile& file, const std::string& path,
                          int from, int to, std::ostream& err);

// One table a command compares or applies, analysed and read as its type.
struct TableSide {
  SourceFile file;
  int shownType = -1;  // the type named or chosen: a workbook's own
  DiffSource source;   // the image and options its reading type reads
};

// Analyses `path` and chooses its type as `from` or the best bid says
// (`fromOption` names the option that chooses it). Says why it cannot be
// read and returns the exit status then; kExitOk with `side` filled. A
// workbook's reading ends when `*stop` is set.
int PrepareTableSide(const CountryRules& rules, const std::string& path, int from,
                     std::string_view fromOption, const CsvOptions& csv,
                     const ColumnChoice& columns, std::ostream& err, TableSide* side,
                     std::string_view missingMeans = "defaults",
                     const std::atomic<bool>* stop = nullptr);

// `table` as aligned columns two spaces apart, numbers to the right (their
// titles too with `numericTitlesRight`), trailing spaces dropped. With a
// `width` (a terminal's) a table wider than it is printed in blocks of the
// columns that fit, one under the other after an empty line, each block
// beginning with the first column again; 0 prints every column in one.
void PrintAligned(const TextTable& table, bool numericTitlesRight, std::ostream& out,
                  std::size_t width = 0);

// The width of the terminal standard output is, or 0 when it is none: the
// COLUMNS variable where set, as GNU tools take it, else the terminal's own.
std::size_t TerminalWidth();

// Writes `report` as JSON to `path` (- for standard output), by the same
// rules as every other output; says so on `err` and returns false when it
// cannot.
bool WriteReport(const std::string& path, const nlohmann::ordered_json& report, std::ostream& err);

// The keys of `paths`, each looked up once; standard input and output, and
// names not given, are no files.
std::vector<FileKey> KeysOf(const std::vector<std::string>& paths, CFileIdentities& identities);

// Refuses a report that would replace one of `files`, the files of the
// run; else kExitOk.
int CheckReportPath(const std::string& reportPath, const std::vector<FileKey>& files,
                    CFileIdentities& identities, std::ostream& err);
int CheckReportPath(const std::string& reportPath, const std::vector<std::string>& files,
                    std::ostream& err);

// A command that did its work but could not write its report fails.
int WithReport(int status, bool reportWritten);

// A run that stops when `stop` is set.
class StopFlagObserver : public ConversionObserver {
 public:
  explicit StopFlagObserver(const std::atomic<bool>& stop) : m_stop(stop) {}
  bool StopRequested() override { return m_stop.load(); }

 private:
  const std::atomic<bool>& m_stop;
};

// What convert does with a source it has analysed (`file`, read as `from`):
// the conversion `options` ask for, the run's losses into `report`. Says
// why on `err` and returns the exit status.
int ConvertAnalysedSource(const CountryRules& rules, const ConvertOptions& options,
                          const SourceFile& file, int from, ConversionObserver& observer,
                          std::ostream& err, LossReport& report);

}  // namespace tarvex::cli

#endif  // TARVEX_CLI_COMMAND_SUPPORT_H_

// The commands of tarvex-cli, apart from the parsing of their arguments.
// Each returns the process's exit status and writes results to `out`,
// messages to `err`, under the country rules it is given.
#ifndef TARVEX_CLI_CLI_COMMANDS_H_
#define TARVEX_CLI_CLI_COMMANDS_H_

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "cli/replace_guard.h"
#include "engine/column_titles.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "modules/loader/module_binding.h"

namespace tarvex {
class CFileIdentities;
}  // namespace tarvex

namespace tarvex::cli {

// Exit statuses besides the run's result codes 2-8.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefusedSource = 9;
inline constexpr int kExitUsage = 64;
// A --strict conversion met losses and published nothing.
inline constexpr int kExitLosses = 10;
// A stop by a signal: 128 + the signal's number, as the shell reports it.
inline constexpr int kExitSignalBase = 128;

struct ConvertOptions {
  int from = -1;                 // -1: the type with the best bid
  bool namesReadBefore = false;  // ConversionJob::namesReadBefore
  int to = 0;
  std::string source;                // one conversion's source
  std::vector<std::string> sources;  // a batch's sources
  std::string destination;           // empty: the proposed name; a folder for a batch
  int jobs = 0;                      // a batch's conversions at once; 0: one per core
  CsvOptions csv;
  bool outputEncodingGiven = false;  // --output-encoding, which `csv.given` does not mark
  ColumnChoice columns;              // --columns
  bool verbose = false;
  std::string reportPath;     // --report: the loss report as JSON; - for standard output
  bool strict = false;        // --strict: any loss refuses the conversion
  bool force = false;         // --force: proposed names may replace existing files
  bool noClobber = false;     // --no-clobber: no existing file is replaced
  bool proposedName = false;  // `destination` is a name the program proposed (a batch's)
  ReplaceOptions replace;     // the look before a table is replaced, and its backup
};

// Flushes what was printed to standard output down to the system; false
// with the system's reason when it did not all arrive.
bool FlushStandardOutput(std::string* reason);

int ListTypes(const CountryRules& rules, bool json, std::ostream& out);
// detect's exit status when no type reads the file (its reason on stderr).
inline constexpr int kExitNoTypeReads = 1;
// The types that read a source, one line each, the best bid's marked `*`
// in a fifth column; `terminal` (standard output is one) heads and aligns
// them. The reading of a workbook ends when `stop` is set.
int DetectTypes(const CountryRules& rules, const std::string& path, const CsvOptions& csv,
                const ColumnChoice& columns, bool json, bool terminal,
                const std::atomic<bool>& stop, std::ostream& out, std::ostream& err);
// `stop` is set (for example by SIGINT) to end the run between records.
struct ShowOptions {
  int from = -1;   // -1: the type with the best bid
  int limit = -1;  // -1: all records for JSON, 20 for the table
  bool json = false;
  bool all = false;       // padding records listed in the table too
  std::size_t width = 0;  // the terminal's, which the table is wrapped to; 0: none
  std::string source;
  CsvOptions csv;
  ColumnChoice columns;  // --columns
};

// Prints the records of a source as a conversion would read them, until
// `stop` is set.
int ShowRecords(const CountryRules& rules, const ShowOptions& options,
                const std::atomic<bool>& stop, std::ostream& out, std::ostream& err);

int Convert(const CountryRules& rules, const ConvertOptions& options, const std::atomic<bool>& stop,
            std::ostream& err);

// Where a batch writes each of options.sources: in the folder
// options.destination (or beside the source when it is empty) under the
// proposed name; in a subfolder named after the source for types with a
// fixed file name or a definition file.
std::vector<std::string> BatchDestinations(const CountryRules& rules,
                                           const ConvertOptions& options);

// Checks a batch before anything is written: each source named once, no two
// destinations alike, no output over a source, no report over a file of the
// run; each path is looked up in `identities` once. kExitOk, else the
// refusal's exit status with its reason on `err`.
int CheckBatch(const CountryRules& rules, const ConvertOptions& options,
               const std::vector<std::string>& destinations, CFileIdentities& identities,
               std::ostream& err);

// Converts every one of options.sources, options.jobs at a time, into
// BatchDestinations. Draws a progress bar on `err` when `progressBar`, then
// reports each file that did not end cleanly and a summary that says where
// the files went. Returns the worst exit status of the files; a batch
// CheckBatch refuses is refused before anything is written.
int ConvertBatch(const CountryRules& rules, const ConvertOptions& options,
                 const std::atomic<bool>& stop, std::ostream& err, bool progressBar);

// `tarvex-cli diff A B`: the records of two tables compared by PLU number.
struct DiffOptions {
  std::string a, b;
  int fromA = -1, fromB = -1;  // -1: the type with the best bid
  bool all = false;            // padding records compared too
  bool json = false;
  CsvOptions csv;
  ColumnChoice columns;  // --columns, for both tables
};
// Exit status 0 when the tables hold the same records, 1 when they differ,
// more on an error, as diff and cmp do.
inline constexpr int kExitDifferent = 1;
int CompareTables(const CountryRules& rules, const DiffOptions& options,
                  const std::atomic<bool>& stop, std::ostream& out, std::ostream& err);

// `tarvex-cli update MASTER CHANGES -o DEST`: the master with the fields
// of the changes' records applied, matched by PLU number or bar code.
struct UpdateOptions {
  std::string master, changes;
  int fromMaster = -1, fromChanges = -1;  // -1: the type with the best bid
  bool byBarcode = false;                 // --by barcode
  std::vector<std::string> fields;        // --fields: members by name; empty: all it carries
  bool add = false;                       // --add
  bool deleteMissing = false;             // --delete-missing
  bool json = false;
  bool dryRun = false;  // print the changes, write nothing
  std::string destination;
  int to = -1;  // -1: the master's type
  CsvOptions csv;
  bool outputEncodingGiven = false;
  ColumnChoice columns;  // --columns, for the changes
  bool strict = false;
  bool verbose = false;
  std::string reportPath;
  ReplaceOptions replace;  // the look before a table is replaced, and its backup
};
int UpdateMaster(const CountryRules& rules, const UpdateOptions& options,
                 const std::atomic<bool>& stop, std::ostream& out, std::ostream& err);

// `tarvex-cli merge BASE OURS THEIRS -o DEST`: two edits of BASE joined.
struct MergeOptions {
  std::string base, ours, theirs;
  bool byBarcode = false;
  int prefer = 0;  // 0: conflicts stop the merge; 1: ours; 2: theirs
  bool json = false;
  std::string destination;
  int to = -1;  // -1: OURS' type
  CsvOptions csv;
  bool outputEncodingGiven = false;
  bool strict = false;
  bool verbose = false;
  std::string reportPath;
  ReplaceOptions replace;  // the look before a table is replaced, and its backup
};
// Exit status 1 when fields conflict; nothing is written then.
inline constexpr int kExitConflicts = 1;
int MergeEdits(const CountryRules& rules, const MergeOptions& options,
               const std::atomic<bool>& stop, std::ostream& out, std::ostream& err);
// `tarvex-cli check FILE...`: each table read with every reading check and
// the identity checks and, with a type to check for, everything a
// conversion into it would lose, written nowhere.
struct CheckOptions {
  std::vector<std::string> files;
  int from = -1;     // -1: the type with the best bid
  int forType = -1;  // --for; -1 (kNoDestination): reading only
  bool json = false;
  CsvOptions csv;
  ColumnChoice columns;  // --columns, for every file
};
// Exit status 0 when nothing was found in any file, 1 when something was,
// 2 when a file could not be checked.
inline constexpr int kExitFound = 1;
inline constexpr int kExitCheckTrouble = 2;
int CheckTables(const CountryRules& rules, const CheckOptions& options,
                const std::atomic<bool>& stop, std::ostream& out, std::ostream& err);

// What `tarvex-cli country` prints: the bound module, where it came from,
// the setting, and every candidate module with why it is or is not used.
struct CountryStatus {
  ModuleSearch search;
  BindingReport report;
  std::string chosenBy;  // "with --country" or "in " + the setting's path
  std::string settingPath;
  std::string setting;  // the country the setting chooses, or empty
  std::string settingProblem;
};
int ShowCountry(const CountryRules& rules, const CountryStatus& status, std::ostream& out);

// `tarvex-cli country set XX|none`: a country only when its module is
// installed in `moduleDirectory`.
int SetCountry(const std::string& settingPath, const std::string& moduleDirectory,
               const std::string& country, std::ostream& out, std::ostream& err);

}  // namespace tarvex::cli

#endif  // TARVEX_CLI_CLI_COMMANDS_H_

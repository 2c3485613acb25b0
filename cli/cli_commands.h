// The commands of tarvex-cli, apart from the parsing of their arguments.
// Each returns the process's exit status and writes results to `out`,
// messages to `err`, under the country rules it is given.
#ifndef TARVEX_CLI_CLI_COMMANDS_H_
#define TARVEX_CLI_CLI_COMMANDS_H_

#include <atomic>
#include <ostream>
#include <string>

#include "engine/country_rules.h"
#include "engine/csv_options.h"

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
  int from = -1;  // -1: the type with the best bid
  int to = 0;
  std::string source;
  std::string destination;  // empty: the proposed name
  CsvOptions csv;
  bool verbose = false;
  std::string reportPath;  // --report: the loss report as JSON
  bool strict = false;     // --strict: any loss refuses the conversion
};

int ListTypes(const CountryRules& rules, bool json, std::ostream& out);
int DetectTypes(const CountryRules& rules, const std::string& path, const CsvOptions& csv,
                bool json, std::ostream& out, std::ostream& err);
// `stop` is set (for example by SIGINT) to end the run between records.
struct ShowOptions {
  int from = -1;   // -1: the type with the best bid
  int limit = -1;  // -1: all records for JSON, 20 for the table
  bool json = false;
  std::string source;
  CsvOptions csv;
};

// Prints the records of a source as a conversion would read them.
int ShowRecords(const CountryRules& rules, const ShowOptions& options, std::ostream& out,
                std::ostream& err);

int Convert(const CountryRules& rules, const ConvertOptions& options, const std::atomic<bool>& stop,
            std::ostream& err);

}  // namespace tarvex::cli

#endif  // TARVEX_CLI_CLI_COMMANDS_H_

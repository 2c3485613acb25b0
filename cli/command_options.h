// The options that several commands of tarvex-cli declare, each said once:
// the CSV options, --columns, --from, the destination's type, the look
// before a file is replaced, and what update and merge write.
#ifndef TARVEX_CLI_COMMAND_OPTIONS_H_
#define TARVEX_CLI_COMMAND_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/replace_guard.h"
#include "engine/column_titles.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"

namespace tarvex::cli {

// An option whose value is one of `choices` (word -> value), shown in the
// help as {word,word}.
template <typename Set>
void AddChoice(CLI::App& command, const std::string& name,
               std::vector<std::pair<std::string, int>> choices, Set set,
               const std::string& description) {
  std::vector<std::string> words;
  for (const auto& choice : choices) words.push_back(choice.first);
  command
      .add_option_function<std::string>(
          name,
          [choices, set](const std::string& word) {
            for (const auto& [w, value] : choices) {
              if (w == word) set(value);
            }
          },
          description)
      ->check(CLI::IsMember(words).description(""))
      ->type_name("{" + CLI::detail::join(words, ",") + "}");
}

// The CSV options of a command. One that is not given is taken from the
// source file where it shows it; the defaults stand for the rest.
// `outputEncodingGiven` (a command that writes) is set when --output-encoding is given.
void AddCsvOptions(CLI::App& command, CsvOptions& csv, bool* outputEncodingGiven = nullptr);

// --columns: columns mapped by hand, checked against the words of `rules`
// (gathered only when the option is given).
void AddColumnsOption(CLI::App& command, const CountryRules& rules, ColumnChoice& choice);

// A type id that can be written, said with the types that can when it is not.
CLI::Validator DestinationTypeCheck(const CountryRules& rules);

// A whole number of at least `least`, said as people say it when it is not.
CLI::Validator AtLeast(long long least, const std::string& what);

// --accept-changes, -b, --backup[=CONTROL] and --suffix, for a command that
// replaces a file; the backup is chosen once the command is parsed, with
// the environment's say.
void AddReplaceOptions(CLI::App& command, ReplaceOptions& replace);

// --from (or `names`): the source type, when the best bid is not to be taken.
void AddFromOption(CLI::App& command, int& from, const std::string& names = "-f,--from",
                   const std::string& what = "Source type id, or csv, xlsx or ods");

// What update and merge write, and how: as convert.
template <typename Options>
void AddRewriteOptions(CLI::App& command, const tarvex::CountryRules& rules, Options& options) {
  command.add_option("-o,--output", options.destination, "Destination file (may be the master)")
      ->type_name("DEST");
  command.add_option("-t,--to", options.to, "Destination type id, or xlsx or ods")
      ->transform(DestinationTypeCheck(rules))
      ->type_name("M");
  AddChoice(
      command, "--by", {{"plu", 0}, {"barcode", 1}},
      [&options](int barcode) { options.byBarcode = barcode == 1; },
      "Match records by PLU number or by bar code, leading zeros ignored (default: plu)");
  command.add_flag("--json", options.json, "Print as JSON");
  command.add_flag("-v,--verbose", options.verbose, "Summarise the run on stderr");
  command
      .add_option("--report", options.reportPath,
                  "Write what the destination could not carry over as JSON")
      ->type_name("FILE");
  command.add_flag("--strict", options.strict,
                   "Refuse to write anything when the destination would lose data");
  AddCsvOptions(command, options.csv, &options.outputEncodingGiven);
  AddReplaceOptions(command, options.replace);
}

}  // namespace tarvex::cli

#endif  // TARVEX_CLI_COMMAND_OPTIONS_H_

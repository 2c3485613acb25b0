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

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/source_analysis.h"
#include "text/record_table.h"
#include "workbook/format_job.h"

namespace tarvex::cli {

// A text of the program's string table, as UTF-8 for the terminal.
std::string Text(const CountryRules& rules, std::uint32_t id);
std::string TypeName(const CountryRules& rules, int type);

// Says a message of the string table; gives `status` back.
int Refuse(const CountryRules& rules, std::ostream& err, std::uint32_t message, int status);

// JSON text of `value`; bytes that are not UTF-8 become U+FFFD.
std::string Dump(const nlohmann::ordered_json& value);

// One line when the file looks separated by the other item separator.
void SayLooksSeparated(const SourceAnalysis& source, std::ostream& err);

// `path` (- for standard input) read and analysed; `from` is the type the
// user named, or -1. A workbook's reading ends when `*stop` is set.
SourceFile AnalyseNamedSource(const CountryRules& rules, const std::string& path,
                              const CsvOptions& csv, int from,
                              const std::atomic<bool>* stop = nullptr);

// The message of a refused source, then which file and why.
int RefuseSource(const CountryRules& rules, std::ostream& err, std::uint32_t message,
                 const SourceAnalysis& source, const std::string& path);

// The refusal of a source that AnalyseSource could not read, or 0.
std::uint32_t RefusalOf(SourceStatus status);

// The source type to read: `from`, or the best bid when it is -1 and that bid
// is confident (a workbook's own type for a workbook). Returns -1 after
// saying why the source is refused, and how `fromOption` (the command's
// option that names this source's type) reads it all the same.
int ChooseSourceType(const CountryRules& rules, const SourceFile& file, int from,
                     std::string_view fromOption, bool verbose, std::ostream& err);

// `table` as aligned columns two spaces apart, numbers to the right (their
// titles too with `numericTitlesRight`), trailing spaces dropped.
void PrintAligned(const TextTable& table, bool numericTitlesRight, std::ostream& out);

}  // namespace tarvex::cli

#endif  // TARVEX_CLI_COMMAND_SUPPORT_H_

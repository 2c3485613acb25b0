// What update and merge share: tables read whole, their records named in
// messages, and the records a command ends with written as an image of the
// master's type, then converted into the destination as convert would.
#ifndef TARVEX_CLI_TABLE_REWRITE_H_
#define TARVEX_CLI_TABLE_REWRITE_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "engine/table_update.h"

namespace tarvex::cli {

// A table read whole, and the members it carries (for titled columns: those
// a column holds).
struct WholeTable {
  std::string path;
  TableSide side;
  std::vector<PLURecord> records;
  MemberSet carried;
  // What reading it did not take as written, and what decoding its text found.
  std::vector<LossEvent> readingEvents;
};

// Reads `path` as PrepareTableSide does, then every record of it but the
// padding of a register image; `stop` ends the reading.
int ReadTable(const CountryRules& rules, const std::string& path, int from,
              std::string_view fromOption, const CsvOptions& csv, const ColumnChoice& columns,
              const std::atomic<bool>& stop, std::ostream& err, WholeTable* table,
              std::string_view missingMeans = "defaults");

// `csv` with the price decimals `table` was read with, unless given: the
// records of tables joined must count their amounts in one unit.
CsvOptions WithDecimalsOf(const CsvOptions& csv, const WholeTable& table);

// "record 3 (PLU 12, Rozok)": a record of `table` by its place (from 0).
std::string RecordName(const CountryRules& rules, const WholeTable& table, std::size_t place);

// Says which key two records of `table` share; gives kExitRefusedSource back.
int RefuseKeyClash(const CountryRules& rules, const WholeTable& table, const KeyClash& clash,
                   MatchBy by, std::ostream& err);

// Where and how the result is written: as convert writes.
struct RewriteOptions {
  std::string destination;  // - for standard output
  int to = -1;              // -1: the type of the table the records are like
  CsvOptions csv;
  bool outputEncodingGiven = false;
  bool strict = false;
  bool verbose = false;
  std::string reportPath;
  ReplaceOptions replace;
};

// The records written as an image of the type of `like` (or, when that type
// is only read, of the destination's), ready to be converted.
struct Rewritten {
  int type = -1;
  CsvOptions options;
  std::vector<std::uint8_t> image;
  LossReport report;  // what the image could not hold of the records

  DiffSource Source() const { return {type, image, options, {}}; }
};
// The report begins with the reading events of the tables `read`, whose
// values the records carry.
int RewriteRecords(const CountryRules& rules, const WholeTable& like,
                   std::span<const PLURecord> records, std::span<const WholeTable* const> read,
                   const RewriteOptions& options, std::ostream& err, Rewritten* rewritten);

// Converts `rewritten` into the destination; `files` are the tables of the
// command, which the report may not replace.
int PublishRewritten(const CountryRules& rules, Rewritten& rewritten, const WholeTable& like,
                     const RewriteOptions& options, const std::vector<std::string>& files,
                     const std::atomic<bool>& stop, std::ostream& err);

}  // namespace tarvex::cli

#endif  // TARVEX_CLI_TABLE_REWRITE_H_

// Two PLU tables compared record by record by PLU number, as people read
// the difference: records only in one of them, and for records in both each
// field whose value differs, in the field order of the record. A field that
// only one side's format carries is not compared (a table and its faithful
// conversion into another type compare as the same); the padding records a
// register image is filled up with are left out unless asked for.
#ifndef TARVEX_TEXT_TABLE_DIFF_H_
#define TARVEX_TEXT_TABLE_DIFF_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/record_members.h"
#include "engine/source_analysis.h"
#include "text/localized_strings.h"
#include "text/record_table.h"

namespace tarvex {

// One table: its image read as `type` (for a workbook: the CSV type, of the
// CSV its sheet makes) with `options`.
struct DiffSource {
  int type = 0;
  std::span<const std::uint8_t> image;
  CsvOptions options;
  std::vector<int> missing;  // members its layout carries that no column of it holds
};

// The table `analysis` reads as `type`; members of a titled table that no
// column holds are not compared.
DiffSource DiffSourceOf(const SourceAnalysis& analysis, int type);

struct FieldChange {
  const RecordMember* member = nullptr;
  std::string a, b;  // its value on each side, as a table shows it
};

struct RecordChange {
  std::uint32_t pluNumber = 0;
  std::vector<FieldChange> fields;
};

struct RecordOnOneSide {
  std::uint32_t pluNumber = 0;
  std::string name;
};

struct TableDiff {
  std::vector<RecordOnOneSide> onlyInA, onlyInB;  // by PLU number
  std::vector<RecordChange> changed;              // by PLU number
  std::vector<std::string> notCompared;           // members only one side carries
  std::size_t recordsA = 0, recordsB = 0;         // read, padding included
  std::size_t paddingA = 0, paddingB = 0;         // padding records left out
  bool stopped = false;                           // `stop` ended the reading

  bool Same() const { return onlyInA.empty() && onlyInB.empty() && changed.empty(); }
};

// Compares `a` and `b`, each side's prices shown with its own decimals.
// Padding records of a padded type are left out unless `keepPadding`. A
// record number that appears twice on a side is paired in order with those
// of the other. `stop`, when set, ends the reading (`stopped`).
TableDiff DiffTables(const CountryRules& rules, const DiffSource& a, const DiffSource& b,
                     bool keepPadding, const std::atomic<bool>* stop = nullptr);

// The differences as a table, in PLU order: PLU, field, the value in A, the
// value in B; a record on one side only shows "(only in A)" and its name.
// `titleA` and `titleB` head the value columns; the rest is said in `texts`.
TextTable DiffTextTable(const CTextSource& texts, const TableDiff& diff, const std::string& titleA,
                        const std::string& titleB);

// The differences as JSON: "same", "a" and "b" (file, type, records read,
// padding left out), "notCompared", "onlyInA", "onlyInB", "changed" (each
// PLU number with its fields: member, value in A, value in B).
nlohmann::ordered_json TableDiffJson(const TableDiff& diff, const std::string& fileA, int typeA,
                                     const std::string& fileB, int typeB);

}  // namespace tarvex

#endif  // TARVEX_TEXT_TABLE_DIFF_H_

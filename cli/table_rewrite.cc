/*
 * Reads whole tables into memory and turns a set of records back into one written table. ReadTable
 * fills a WholeTable with records, carried members and reading events. RewriteRecords encodes new
 * records into an image modelled on one such table, and PublishRewritten sends that image through
 * the ordinary conversion to the destination. The last two share a Rewritten, which holds type,
 * options, image and report, so the encoding must have succeeded before anything is published.
 */
#include "cli/table_rewrite.h"

#include <algorithm>

#include "engine/catalogue.h"
#include "engine/plu_table.h"
#include "text/loss_report_text.h"
#include "text/record_text.h"
#include "workbook/workbook_format.h"

namespace tarvex::cli {

int ReadTable(const CountryRules& rules, const std::string& path, int from,
              std::string_view fromOption, const CsvOptions& csv, const ColumnChoice& columns,
              const std::atomic<bool>& stop, std::ostream& err, WholeTable* table,
              std::string_view missingMeans) {
  table->path = path;
  if (const int refused = PrepareTableSide(rules, path, from, fromOption, csv, columns, err,
                                           &table->side, missingMeans, &stop)) {
    return refused;
  }
  // The flag is not handed on: after a stop the records may be incomplete while the result is
  // still kExitOk. Callers must test `stop` themselves before using them.
  bool stopped = false;
  WholeRecords read =
      ReadAnalysedTable(rules, table->side.file.analysis, table->side.source.type, &stop, &stopped);
  table->records = std::move(read.records);
  table->carried = read.carried;
  table->readingEvents = std::move(read.readingEvents);
  return kExitOk;
}

// The copied count is also marked as given, so that reading another table with the result treats
// it like a user's choice. If the table was read with 2 decimals and the user gave none, the copy
// says 2, given; a count from the user stays as it is.
CsvOptions WithDecimalsOf(const CsvOptions& csv, const WholeTable& table) {
  CsvOptions same = csv;
  if (!csv.IsGiven(CsvOptions::kDecimalsGiven)) {
    same.decimalCount = table.side.source.options.decimalCount;
    same.given |= CsvOptions::kDecimalsGiven;
  }
  return same;
}

// `place` counts from 0 and must lie within the table's records; the text counts from 1, so place
// 4 becomes "record 5", with the label in brackets if there is one.
std::string RecordName(const CountryRules& rules, const WholeTable& table, std::size_t place) {
  const std::string parts = RecordLabel(rules, table.records[place], table.carried);
  const std::string ordinal = "record " + std::to_string(place + 1);
  return parts.empty() ? ordinal : ordinal + " (" + parts + ")";
}

// `table` must be the one the clash was found in, since both places index its records.
int RefuseKeyClash(const CountryRules& rules, const WholeTable& table, const KeyClash& clash,
                   MatchBy by, std::ostream& err) {
  err << "tarvex-cli: " << table.path << ": " << RecordName(rules, table, clash.first) << " and "
      << RecordName(rules, table, clash.second) << " both have "
      << (by == MatchBy::kPluNumber ? "PLU number " : "bar code ") << clash.key
      << "; nothing was written\n";
  return kExitRefusedSource;
}

int RewriteRecords(const CountryRules& rules, const WholeTable& like,
                   std::span<const PLURecord> records, std::span<const WholeTable* const> read,
                   const RewriteOptions& options, std::ostream& err, Rewritten* rewritten) {
  // The reading events are appended to whatever the report holds, in the order of `read`, before
  // EncodeTable gets the same list. Pass a fresh Rewritten for each run.
  for (const WholeTable* table : read) {
    rewritten->report.events.insert(rewritten->report.events.end(), table->readingEvents.begin(),
                                    table->readingEvents.end());
  }
  const DiffSource& source = like.side.source;
  // Without a type from the user, the model table's own is asked for. A negative answer means
  // there is no writable type for it.
  rewritten->type =
      RewriteImageType(rules, source.type, options.to < 0 ? like.side.shownType : options.to);
  if (rewritten->type < 0) {
    err << "tarvex-cli: " << like.path << ": type " << like.side.shownType
        << " can only be read; name the destination's type with --to\n";
    return kExitUsage;
  }
  rewritten->options = RewriteImageOptions(source.options);
  const Result result = EncodeTable(rules, rewritten->type, rewritten->options, records,
                                    SourceLayoutOf(rules, source.type, source.image),
                                    &rewritten->report.events, &rewritten->image);
  if (result != kResultDone) {
    const std::string what = options.destination == "-" ? "standard output" : options.destination;
    return RefuseWith(rules, err, what, Text(rules, ResultMessageId(result)), 0, result);
  }
  return kExitOk;
}

// The encoded image is analysed and converted as if it were a source file, so the destination is
// written by the same path as in a conversion, with its strictness, replacement and report
// options.
int PublishRewritten(const CountryRules& rules, Rewritten& rewritten, const WholeTable& like,
                     const RewriteOptions& options, const std::vector<std::string>& files,
                     const std::atomic<bool>& stop, std::ostream& err) {
  std::vector<std::string> all = files;
  // The destination joins the sources, so that the report path is checked against it too, before
  // anything is converted.
  all.push_back(options.destination);
  if (const int refused = CheckReportPath(options.reportPath, all, err)) return refused;

  ConvertOptions convert;
  convert.to = options.to < 0 ? like.side.shownType : options.to;
  convert.destination = options.destination;
  convert.strict = options.strict;
  convert.namesReadBefore = true;
  convert.verbose = options.verbose;
  convert.replace = options.replace;
  // What the user did not choose is written as the table was read.
  const CsvOptions& read = like.side.source.options;
  convert.csv = options.csv;
  // Copies one field, named by a pointer to member, from the options the model table was read
  // with, unless the user gave that option.
  const auto take = [&](std::uint8_t option, auto member) {
    if (!options.csv.IsGiven(option)) convert.csv.*member = read.*member;
  };
  take(CsvOptions::kItemSeparatorGiven, &CsvOptions::itemSeparator);
  take(CsvOptions::kStringSeparatorGiven, &CsvOptions::stringSeparator);
  take(CsvOptions::kDecimalsGiven, &CsvOptions::decimalCount);
  convert.outputEncodingGiven = options.outputEncodingGiven;
  // `take` can't do this one: the encoding read from and the encoding written to are different
  // fields, and a flag of its own says whether the user chose it.
  if (!options.outputEncodingGiven) convert.csv.outputEncoding = read.encoding;
  // By now each option has a value from the user or from the table as read, so all are marked as
  // given.
  convert.csv.given = CsvOptions::kAllGiven;

  const SourceFile file =
      AnalyseSourceBytes(rules, rewritten.image, rewritten.options, rewritten.type);
  StopFlagObserver observer(stop);
  const int status =
      ConvertAnalysedSource(rules, convert, file, rewritten.type, observer, err, rewritten.report);
  // The conversion started from the encoded image; the report should name the type of the table
  // the user passed in. Set after the conversion, which is handed the same report.
  rewritten.report.sourceType = like.side.shownType;
  if (options.reportPath.empty()) return status;
  return WithReport(status,
                    WriteReport(options.reportPath, LossReportJson(rules, rewritten.report), err));
}

}  // namespace tarvex::cli

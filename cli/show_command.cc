// `tarvex-cli show`: the records of a source as a conversion reads them.
#include <nlohmann/json.hpp>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/command_support.h"
#include "engine/padding.h"
#include "engine/plu_table.h"
#include "text/json_output.h"
#include "text/localized_strings.h"
#include "text/record_table.h"
#include "text/record_text.h"

namespace tarvex::cli {

// Analyses the source, settles the type to read it as, and prints hints on `err` before any record
// goes to `out`. JSON is then streamed record by record, while the table is built whole by
// RecordPreview, since its columns have to be aligned.
int ShowRecords(const CountryRules& rules, const ShowOptions& options,
                const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  const SourceFile file =
      AnalyseNamedSource(rules, options.source, options.csv, options.from, options.columns, &stop);
  const SourceAnalysis& source = file.analysis;
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, options.source);
  }
  if (const int refused = SayColumns(source, options.source, err)) return refused;
  const int chosen = ChooseSourceType(rules, file, options.from, "--from", false, err);
  if (chosen < 0) return kExitRefusedSource;
  if (const int refused =
          RefuseOptionsNotTaken(rules, options.csv, false, file, options.source, chosen, -1, err)) {
    return refused;
  }
  // From here on two types are in play: `from` is the one the bytes are read as, `chosen` the one
  // picked for the user and used for the refusal below.
  const int from = file.ReadingType(chosen);
  if (!source.Recognises(from)) {
    RefuseUnread(rules, file, chosen, err);
    SayWhyNotOrvikB(source, from, options.source, err);
    return kExitRefusedSource;
  }
  SayLooksSeparated(ChooseSource(source, from), err);
  SayFieldsNotRead(source, from, options.source, err);
  SayCodePageHint(rules, source, from, options.source, err);

  // A limit of 0 or more wins. Otherwise JSON gets -1, meaning no limit, and the table 20, so
  // `limit` is not negative where the table casts it to an unsigned size.
  const int limit = options.limit >= 0 ? options.limit : (options.json ? -1 : 20);
  // Padding records are the end of the records: marked in JSON, left out of
  // the table unless all are asked for.
  std::uint32_t records = 0;
  // Gives the index of the first padding record and stores the total in `records`. With 100
  // records and a result of 90, records 90 to 99 are padding; a result equal to the total means
  // there is none.
  const std::uint32_t padding =
      PaddingStart(rules, from, source.ImageFor(from), source.OptionsFor(from), &records);
  if (options.json) {
    // Record by record, so that memory stays small whatever the count; a
    // stop request ends the array early (the exit status says so).
    auto table = CPLUTable::OpenSource(rules, from, source.ImageFor(from),
                                       TextOptions::ForSource(source.OptionsFor(from)));
    PLURecord record{};
    const int priceDecimals = source.OptionsFor(from).DecimalCount();
    out << JsonDocumentOpening() << "\"records\":[";
    // The limit and the stop flag are tested before ReadRecord, so no record is read that won't be
    // printed. `shown` doubles as the record's index, which the padding test relies on.
    for (std::size_t shown = 0;
         (limit < 0 || shown < static_cast<std::size_t>(limit)) &&
         !stop.load(std::memory_order_relaxed) && table->ReadRecord(record) == kRecordMoved;
         ++shown) {
      nlohmann::ordered_json object = RecordJson(rules, record, priceDecimals);
      if (shown >= padding) object["padding"] = true;
      if (shown > 0) out << ',';
      out << Dump(object);
      // A failed stream, such as a closed pipe, ends the reading rather than letting it run
      // through the rest of the source.
      if (!out) break;
    }
    // Written however the loop ended, so that a limit or a stop request still leaves closed
    // brackets.
    out << "]}\n";
    return kExitOk;
  }

  // The table: the members the source type carries, the main ones first.
  TextTable table = RecordPreview(rules, from, source.ImageFor(from), source.OptionsFor(from),
                                  static_cast<std::size_t>(limit));
  if (options.all) {
    // The column depends on the whole source, not on the rows shown: with 20 rows and padding from
    // 90 on it appears with blank cells.
    if (padding < records) {
      table.columns.emplace_back("padding");
      table.numeric.push_back(false);
      for (std::size_t r = 0; r < table.rows.size(); ++r) {
        table.rows[r].emplace_back(r >= padding ? "padding" : "");
      }
    }
  } else if (padding < records) {
    // The minimum keeps resize from adding empty rows: 20 rows with padding from 90 stay 20, with
    // padding from 5 they become 5. The count in the message covers the whole source, not the rows
    // cut here.
    table.rows.resize(std::min<std::size_t>(table.rows.size(), padding));
    err << "tarvex-cli: " << WithThousands(records - padding)
        << " padding records left out (--all lists them)\n";
  }
  PrintAligned(table, false, out, options.width);
  return kExitOk;
}

namespace {

class ShowCommand : public Command {
 public:
  ShowCommand() : Command("show", "Print the records of a source file") {}
  void AddOptions(CLI::App& command, const CountryRules& rules) override {
    AddFromOption(command, m_show.from);
    // Refusing negative numbers here leaves them free to mean that no limit was given.
    command
        .add_option("--limit", m_show.limit,
                    "Records to print (default: 20 in the table, all in JSON)")
        ->check(AtLeast(0, "needs a whole number of records, 0 or more"))
        ->type_name("K");
    command.add_flag("--json", m_show.json, "Print the records as JSON");
    command.add_flag("--all", m_show.all,
                     "List the padding records of register images in the table too, marked");
    AddCsvOptions(command, m_show.csv);
    AddColumnsOption(command, rules, m_show.columns);
    command.add_option("FILE", m_show.source, "Source file")->required()->type_name("");
  }
  int Execute(const CommandContext& context) override {
    // The width is measured when the command runs, and the table output alone uses it.
    m_show.width = TerminalWidth();
    return ShowRecords(context.rules, m_show, context.stop, context.out, context.err);
  }

 private:
  ShowOptions m_show;
};

}  // namespace

std::unique_ptr<Command> MakeShowCommand() { return std::make_unique<ShowCommand>(); }

}  // namespace tarvex::cli

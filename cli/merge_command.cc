// `tarvex-cli merge`: two edits of one table joined, their conflicts named.
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/command_support.h"
#include "cli/table_rewrite.h"
#include "engine/table_update.h"
#include "text/json_output.h"
#include "text/localized_strings.h"
#include "text/record_text.h"

namespace tarvex::cli {

namespace {

// A side's value in a conflict: the field as the table shows it, or for a
// record removed on one side and changed on the other, the record's name.
std::optional<std::string> ConflictValue(const CountryRules& rules,
                                         const std::optional<PLURecord>& record,
                                         const RecordMember* member, int decimals) {
  if (!record) return std::nullopt;
  if (member) return MemberDisplay(rules, *record, *member, decimals);
  return MemberTextUtf8(rules, *record, MemberByRule(MemberRule::kName));
}

// A conflict without a member concerns a whole record: it shows as a null "member" in the JSON and
// as "(record)" in the table. Both forms get their cells from ConflictValue, where an absent side
// becomes null or "(removed)".
void PrintConflicts(const CountryRules& rules, const MergeOptions& options,
                    const std::vector<MergeConflict>& conflicts, int decimals, std::ostream& out) {
  if (options.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const MergeConflict& c : conflicts) {
      nlohmann::ordered_json entry{{"pluNumber", c.pluNumber},
                                   {"member", c.member ? nlohmann::ordered_json(c.member->name)
                                                       : nlohmann::ordered_json(nullptr)}};
      // The pairs hold pointers, so no record is copied to walk the three sides. The ordered JSON
      // keeps base, ours, theirs in this order after "pluNumber" and "member".
      for (const auto& [name, side] : {std::pair{"base", &c.base}, std::pair{"ours", &c.ours},
                                       std::pair{"theirs", &c.theirs}}) {
        const std::optional<std::string> value = ConflictValue(rules, *side, c.member, decimals);
        entry[name] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
      }
      list.push_back(std::move(entry));
    }
    out << Dump(JsonDocument({{"merged", false}, {"conflicts", std::move(list)}})) << '\n';
    return;
  }
  const CTextSource texts = CTextSource::Program();
  TextTable table;
  // Five columns, five entries in `numeric`, and five cells per row below: number, field, then the
  // three sides. A column added here needs its counterpart in both other places.
  table.columns = {texts(kStrPluColumn), texts(kStrFieldColumn), "base: " + options.base,
                   "ours: " + options.ours, "theirs: " + options.theirs};
  table.numeric = {true, false, false, false, false};
  for (const MergeConflict& c : conflicts) {
    std::vector<std::string> row = {std::to_string(c.pluNumber),
                                    c.member ? texts.Member(*c.member) : "(record)"};
    for (const std::optional<PLURecord>* side : {&c.base, &c.ours, &c.theirs}) {
      row.push_back(ConflictValue(rules, *side, c.member, decimals).value_or("(removed)"));
    }
    table.rows.push_back(std::move(row));
  }
  PrintAligned(table, true, out);
  out << conflicts.size() << (conflicts.size() == 1 ? " conflict" : " conflicts")
      << "; nothing was written (--prefer ours|theirs settles them)\n";
}

// "1 field", "2 fields".
std::string Count(std::size_t n, const std::string& one, const std::string& many) {
  // Zero takes the plural: "0 fields".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The JSON shares the keys "merged" and "conflicts" with PrintConflicts, so a reader can test
// "merged" first and find a list either way, empty here.
void PrintMerged(const MergeOptions& options, const MergeOutcome& outcome, std::ostream& out) {
  if (options.json) {
    out << Dump(JsonDocument({{"merged", true},
                              {"fieldsTaken", outcome.fieldsTaken},
                              {"added", outcome.added},
                              {"removed", outcome.removed},
                              {"conflictsSettled", outcome.settled},
                              {"conflicts", nlohmann::ordered_json::array()}}))
        << '\n';
    return;
  }
  // With 3 fields taken, 1 record added, none removed and 2 conflicts settled under prefer 1, the
  // line reads "3 fields taken from b.csv, 1 added, 0 removed, 2 conflicts settled for ours",
  // b.csv being THEIRS.
  out << Count(outcome.fieldsTaken, "field", "fields") << " taken from " << options.theirs << ", "
      << outcome.added << " added, " << outcome.removed << " removed";
  if (outcome.settled > 0) {
    out << ", " << Count(outcome.settled, "conflict", "conflicts") << " settled for "
        << (options.prefer == 1 ? "ours" : "theirs");
  }
  out << '\n';
}

}  // namespace

// Reads the three tables, merges their records in memory, and goes on to encode and publish them
// when neither a key clash nor an open conflict turned up. `ours` is the model for the result: its
// type and reading options fill in what the user left open.
int MergeEdits(const CountryRules& rules, const MergeOptions& options,
               const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  if (options.destination.empty()) {
    err << "tarvex-cli: merge needs -o DEST\n";
    return kExitUsage;
  }
  const std::vector<std::string> files = {options.base, options.ours, options.theirs};
  int fromStdin = 0;
  // Each comparison adds 0 or 1, so "-", "b.csv", "-" counts 2 and is refused. Standard input can
  // be read through once, and a second table would find it empty.
  for (const std::string& file : files) fromStdin += file == "-";
  if (fromStdin > 1) {
    err << "tarvex-cli: only one of the three tables can come from standard input\n";
    return kExitUsage;
  }
  WholeTable base;
  WholeTable ours;
  WholeTable theirs;
  // The base has to be read before the two edits, since the options they are read with are derived
  // from it below.
  if (const int refused = ReadTable(rules, options.base, -1, "", options.csv, {}, stop, err, &base))
    return refused;
  // Without a decimal count from the user, both edits are read with the base's. Otherwise the same
  // price could be understood differently in two tables and pass for a change.
  const CsvOptions csv = WithDecimalsOf(options.csv, base);
  for (const auto& [path, table] :
       {std::pair{&options.ours, &ours}, std::pair{&options.theirs, &theirs}}) {
    if (const int refused = ReadTable(rules, *path, -1, "", csv, {}, stop, err, table))
      return refused;
  }
  // ReadTable returns kExitOk even when a stop cut its reading short, so this test must stand
  // before the merge: records not yet read would look like removed ones.
  if (stop.load()) return kExitOk;  // nothing written; the signal's status follows

  MergeRequest request;
  request.by = options.byBarcode ? MatchBy::kBarcode : MatchBy::kPluNumber;
  // The numbers are those the --prefer choices store, 1 for ours and 2 for theirs. Another value
  // leaves conflicts open.
  request.prefer = options.prefer == 1   ? Prefer::kOurs
                   : options.prefer == 2 ? Prefer::kTheirs
                                         : Prefer::kNone;
  request.base = base.carried;
  request.ours = ours.carried;
  request.theirs = theirs.carried;
  const MergeOutcome outcome =
      tarvex::MergeTables(rules, base.records, ours.records, theirs.records, request);
  if (outcome.clash) {
    // The order must stay base, ours, theirs, because `clashTable` is used as an index into this
    // array to name the file that holds both records.
    const WholeTable* tables[] = {&base, &ours, &theirs};
    return RefuseKeyClash(rules, *tables[outcome.clashTable], *outcome.clash, request.by, err);
  }
  // When the merged table itself goes to standard output, the messages move to `err`, so that they
  // don't end up among the table's bytes.
  std::ostream& said = options.destination == "-" ? err : out;
  // Leaving here, before anything is encoded, is what makes "nothing was written" true. Prices are
  // shown with the decimal count the base was read with.
  if (!outcome.conflicts.empty()) {
    PrintConflicts(rules, options, outcome.conflicts, base.side.source.options.DecimalCount(),
                   said);
    return kExitConflicts;
  }
  // The values are matched to the fields of RewriteOptions by position. `options.csv` goes in
  // rather than `csv`, where the base's decimals are already marked as given: PublishRewritten
  // must still see what the user chose and what it has to fill in.
  RewriteOptions rewrite{options.destination,         options.to,     options.csv,
                         options.outputEncodingGiven, options.strict, options.verbose,
                         options.reportPath,          options.replace};
  Rewritten merged;
  // The array decides whose reading events enter the loss report: those of all three tables,
  // though the type and layout follow `ours` alone.
  if (const int failed = RewriteRecords(rules, ours, outcome.records,
                                        std::array{&base, &ours, &theirs}, rewrite, err, &merged)) {
    return failed;
  }
  // Said after the encoding, so that records the destination type refuses don't leave a merge
  // summary behind.
  PrintMerged(options, outcome, said);
  return PublishRewritten(rules, merged, ours, rewrite, files, stop, err);
}

namespace {

// The options are bound to the fields of `m_merge` while the parser is set up, so the command
// object must live until parsing is over. Execute then hands the filled struct to MergeEdits.
class MergeCommand : public Command {
 public:
  MergeCommand()
      : Command("merge",
                "Join two edits of one table (exit status 1: fields conflict, nothing written)") {}
  void AddOptions(CLI::App& command, const CountryRules& rules) override {
    AddRewriteOptions(command, rules, m_merge);
    // These values are compared as plain numbers in MergeEdits and PrintMerged; change them in all
    // three places together.
    AddChoice(
        command, "--prefer", {{"ours", 1}, {"theirs", 2}},
        [this](int side) { m_merge.prefer = side; }, "Settle conflicts for this side");
    // The parser fills positional arguments in the order they are added, so the order of these
    // three calls is the order on the command line.
    command.add_option("BASE", m_merge.base, "The table both edits began from")
        ->required()
        ->type_name("");
    command.add_option("OURS", m_merge.ours, "One edit, whose type DEST takes")
        ->required()
        ->type_name("");
    command.add_option("THEIRS", m_merge.theirs, "The other edit")->required()->type_name("");
  }
  int Execute(const CommandContext& context) override {
    return MergeEdits(context.rules, m_merge, context.stop, context.out, context.err);
  }

 private:
  MergeOptions m_merge;
};

}  // namespace

std::unique_ptr<Command> MakeMergeCommand() { return std::make_unique<MergeCommand>(); }

}  // namespace tarvex::cli

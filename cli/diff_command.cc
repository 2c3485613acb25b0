// `tarvex-cli diff`: the records of two tables compared by PLU number.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/command_support.h"
#include "text/json_output.h"
#include "text/localized_strings.h"
#include "text/table_diff.h"

namespace tarvex::cli {

// Compares two tables and tells by its exit status whether they differ. DiffCommand fills one
// DiffOptions from the command line and CompareTables does the work: it prepares side A, then side
// B, compares them, and prints either JSON or a text table with a summary. Remarks on what was
// left out go to the error stream, apart from the result.
int CompareTables(const CountryRules& rules, const DiffOptions& options,
                  const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  // Standard input can be read through only once, so the second side would find nothing left.
  if (options.a == "-" && options.b == "-") {
    err << "tarvex-cli: only one of the two tables can come from standard input\n";
    return kExitUsage;
  }
  TableSide a;
  TableSide b;
  // A nonzero return is already the exit status. A is prepared first, so when both sides would be
  // refused only A is reported.
  if (const int refused = PrepareTableSide(rules, options.a, options.fromA, "--from-a", options.csv,
                                           options.columns, err, &a, "not compared", &stop)) {
    return refused;
  }
  if (const int refused = PrepareTableSide(rules, options.b, options.fromB, "--from-b", options.csv,
                                           options.columns, err, &b, "not compared", &stop)) {
    return refused;
  }
  const TableDiff diff = DiffTables(rules, a.source, b.source, options.all, &stop);
  // Nothing is printed for a partial comparison. The kExitOk does not reach the shell, since Main
  // replaces it with kExitSignalBase plus the signal's number.
  if (diff.stopped) return kExitOk;  // the signal's status follows

  if (!diff.notCompared.empty()) {
    err << "tarvex-cli: not compared, as only one of the two formats holds them:";
    for (std::size_t i = 0; i < diff.notCompared.size(); ++i) {
      // The colon is already printed, so the first name gets a space and the later ones a comma:
      // ": x, y".
      err << (i ? ", " : " ") << diff.notCompared[i];
    }
    err << '\n';
  }
  for (const auto& [name, padding] :
       {std::pair{"A", diff.paddingA}, std::pair{"B", diff.paddingB}}) {
    if (padding > 0) {
      err << "tarvex-cli: " << name << ": " << WithThousands(padding)
          << " padding records left out (--all compares them)\n";
    }
  }

  // JSON is printed even when the tables are the same, unlike the text form, which then prints
  // nothing to out.
  if (options.json) {
    out << Dump(JsonDocument(TableDiffJson(diff, options.a, a.shownType, options.b, b.shownType)))
        << '\n';
    return diff.Same() ? kExitOk : kExitDifferent;
  }
  if (diff.Same()) return kExitOk;

  // A short table: PLU, field, the value in A, the value in B, in PLU order.
  const TextTable table =
      DiffTextTable(CTextSource::Program(), diff, "A: " + options.a, "B: " + options.b);
  PrintAligned(table, true, out);
  // Sizes of 2, 0 and 1 print "2 changed, 0 only in A, 1 only in B".
  out << diff.changed.size() << " changed, " << diff.onlyInA.size() << " only in A, "
      << diff.onlyInB.size() << " only in B\n";
  return kExitDifferent;
}

namespace {

class DiffCommand : public Command {
 public:
  DiffCommand()
      : Command("diff",
                "Compare two tables record by record (exit status 0: the same, 1: they differ)") {}
  void AddOptions(CLI::App& command, const CountryRules& rules) override {
    AddFromOption(command, m_diff.fromA, "--from-a", "Type id of A, or csv, xlsx or ods");
    AddFromOption(command, m_diff.fromB, "--from-b", "Type id of B, or csv, xlsx or ods");
    command.add_flag("--all", m_diff.all, "Compare the padding records of register images too");
    command.add_flag("--json", m_diff.json, "Print the differences as JSON");
    // One set of CSV options, like the one column choice below, serves both tables; only the type
    // can be given for each side.
    AddCsvOptions(command, m_diff.csv);
    AddColumnsOption(command, rules, m_diff.columns);
    command.add_option("A", m_diff.a, "One table")->required()->type_name("");
    command.add_option("B", m_diff.b, "The other table")->required()->type_name("");
  }
  int Execute(const CommandContext& context) override {
    return CompareTables(context.rules, m_diff, context.stop, context.out, context.err);
  }

 private:
  // The parser writes into these fields, so this object has to outlive the parsing; Main keeps its
  // commands until they have run.
  DiffOptions m_diff;
};

}  // namespace

std::unique_ptr<Command> MakeDiffCommand() { return std::make_unique<DiffCommand>(); }

}  // namespace tarvex::cli

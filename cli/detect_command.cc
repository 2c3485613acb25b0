// `tarvex-cli detect`: which types recognise a file, and how well it fits each.
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/command_support.h"
#include "text/json_output.h"
#include "text/loss_report_text.h"
#include "text/source_choice_text.h"

namespace tarvex::cli {

namespace {

// Lists the types that bid for a source file, with the record count, the confidence and a mark on
// the best bid. DetectCommand collects the options and hands them to DetectTypes, which analyses
// the file, stops early if the source or the columns are refused, and then prints the matches in
// one of three layouts: JSON, an aligned table or tab-separated lines. Results go to the output
// stream and remarks to the error stream, so a script can read the first undisturbed. The exit
// status is settled last, after the matches have been printed.
std::vector<std::string> FoundOptionTexts(const std::vector<FoundOption>& found) {
  std::vector<std::string> texts;
  for (const FoundOption& option : found) {
    texts.push_back(FoundOptionText(CTextSource::Program(), option));
  }
  return texts;
}

}  // namespace

int DetectTypes(const CountryRules& rules, const std::string& path, const CsvOptions& csv,
                const ColumnChoice& columns, bool json, bool terminal,
                const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  const SourceFile file = AnalyseNamedSource(rules, path, csv, -1, columns, &stop);
  const SourceAnalysis& source = file.analysis;
  // A nonzero refusal ends the command here, before anything is written to out.
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, path);
  }
  if (const int refused = SayColumns(source, path, err)) return refused;
  // The best bid is marked even when it is not confident; of tied ones none is.
  const SourceChoice choice = ChooseSource(source, -1, file.workbookType);
  // Kept in a local because best points into this vector: it must not be changed or reallocated
  // while best is in use.
  const std::vector<SourceTypeMatch> matches = file.ShownMatches();
  // choice.best is used as an index into matches, so both must keep the same order. A tie or a
  // negative index leaves best null, and no line is marked.
  const SourceTypeMatch* best = choice.why != SourceChoice::Why::kTied && choice.best >= 0
                                    ? &matches[static_cast<std::size_t>(choice.best)]
                                    : nullptr;
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Iterates by reference on purpose: the best bid is recognised by its address, and a copy
    // would never equal best.
    for (const SourceTypeMatch& m : matches) {
      // The options the type reads the file with: the encoding only where it applies.
      const CsvOptions o = source.OptionsFor(file.ReadingType(m.type));
      // Separators are stored as character codes and printed as one-character strings, so 59
      // becomes ";". A string separator of zero means none and becomes null.
      const nlohmann::ordered_json options = {
          {"itemSeparator", std::string(1, static_cast<char>(o.itemSeparator))},
          {"stringSeparator", o.stringSeparator ? nlohmann::ordered_json(std::string(
                                                      1, static_cast<char>(o.stringSeparator)))
                                                : nlohmann::ordered_json(nullptr)},
          {"decimals", o.DecimalCount()},
          {"decimalSeparator", o.ignoreDecimalSeparator ? "ignore" : "use"},
          {"encoding", o.encoding == TextEncoding::kUtf8 ? "utf-8" : "codepage"},
          {"found", FoundOptionTexts(source.optionsFound)}};
      nlohmann::ordered_json entry = {{"type", m.type},
                                      {"name", TypeName(rules, m.type)},
                                      {"records", m.records},
                                      {"confidence", m.confidence},
                                      {"options", options}};
      // The key is present on the best entry alone; a reader has to take its absence as false.
      if (&m == best) entry["best"] = true;
      list.push_back(std::move(entry));
    }
    // An empty match list still yields a document, with an empty "types" array.
    out << Dump(JsonDocument({{"types", std::move(list)}})) << '\n';
  } else if (terminal) {
    TextTable table;
    table.columns = {"Type", "Records", "Name", "Confidence", "Best"};
    // Runs parallel to columns and to the cells of each row below; a new column needs an entry in
    // all three.
    table.numeric = {true, true, false, true, false};
    for (const SourceTypeMatch& m : matches) {
      table.rows.push_back({std::to_string(m.type), WithThousands(m.records),
                            TypeName(rules, m.type), std::to_string(m.confidence),
                            &m == best ? "*" : ""});
    }
    PrintAligned(table, true, out);
  } else {
    // Four columns a script reads; the best bid's line has a fifth.
    for (const SourceTypeMatch& m : matches) {
      // The record count is printed plain here, while the table for people passes it through
      // WithThousands.
      out << m.type << '\t' << m.records << '\t' << TypeName(rules, m.type) << '\t' << m.confidence
          << (&m == best ? "\t*" : "") << '\n';
    }
  }
  SayLooksSeparated(choice, err);
  // With a tie nothing was marked above, so the user is told to settle it with --from.
  if (choice.why == SourceChoice::Why::kTied) {
    err << "tarvex-cli: " << NameOf(file) << ": " << TieText(CTextSource::Program(), choice)
        << " with --from\n";
  }
  // Why nothing fits well enough to be read without --from.
  if (SayUnread(rules, file, err).kind != UnreadReason::kNone) return kExitNoTypeReads;
  // Reached when SayUnread gave no reason against reading the file; otherwise the status is
  // kExitNoTypeReads, although the matches were printed.
  return kExitOk;
}

namespace {

class DetectCommand : public Command {
 public:
  DetectCommand() : Command("detect", "List the types that recognise a source file") {}
  void AddOptions(CLI::App& command, const CountryRules& rules) override {
    command.add_flag("--json", m_json, "Print the types as JSON");
    AddCsvOptions(command, m_csv);
    AddColumnsOption(command, rules, m_columns);
    command.add_option("FILE", m_path, "Source file")->required()->type_name("");
  }
  // --json is tested first in DetectTypes, so whether the output is a terminal matters only
  // without it.
  int Execute(const CommandContext& context) override {
    return DetectTypes(context.rules, m_path, m_csv, m_columns, m_json, context.outIsTerminal,
                       context.stop, context.out, context.err);
  }

 private:
  bool m_json = false;
  CsvOptions m_csv;
  ColumnChoice m_columns;
  std::string m_path;
};

}  // namespace

std::unique_ptr<Command> MakeDetectCommand() { return std::make_unique<DetectCommand>(); }

}  // namespace tarvex::cli

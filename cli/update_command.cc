// `tarvex-cli update`: the fields of a table of changes applied to a master.
#include <array>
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
#include "text/table_diff.h"

namespace tarvex::cli {

namespace {

// Bit m of a MemberSet stands for the member at place m of RecordMembers(), so the names come out
// in that order, whatever order the user gave.
std::string Names(const MemberSet& members) {
  std::string names;
  for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
    if (members[m]) names += (names.empty() ? "" : ", ") + std::string(RecordMembers()[m].name);
  }
  return names;
}

// The members a matched record takes: those --fields names, else every one
// the changes carry but the key (and the PLU number, which only --fields
// changes). kExitOk, or the status after saying why.
int ChooseFields(const UpdateOptions& options, const WholeTable& master, const WholeTable& changes,
                 MemberSet* fields, std::ostream& err) {
  const RecordMember& key = KeyMember(options.byBarcode ? MatchBy::kBarcode : MatchBy::kPluNumber);
  // The key has to be in both tables. When both lack it, the message names the changes.
  if (!changes.carried[MemberIndex(key)] || !master.carried[MemberIndex(key)]) {
    const WholeTable& lacking = changes.carried[MemberIndex(key)] ? master : changes;
    err << "tarvex-cli: " << lacking.path << ": holds no " << key.name << " to match by"
        << (options.byBarcode ? "" : "; to match by bar code, use --by barcode") << '\n';
    return kExitRefusedSource;
  }
  if (options.fields.empty()) {
    MemberSet notHeld;
    *fields = FieldsToUpdate(changes.carried, master.carried,
                             options.byBarcode ? MatchBy::kBarcode : MatchBy::kPluNumber, &notHeld);
    if (notHeld.any()) {
      err << "tarvex-cli: not applied, as the master's type does not hold them: " << Names(notHeld)
          << '\n';
    }
    return kExitOk;
  }
  for (const std::string& name : options.fields) {
    const RecordMember* named = nullptr;
    for (const RecordMember& member : RecordMembers()) {
      // The kNameKind member is passed over, so its name gets the same answer as an unknown one.
      if (member.name == name && member.rule != MemberRule::kNameKind) named = &member;
    }
    // The key is recognised by its address, which works as long as KeyMember returns a reference
    // into the table that RecordMembers() gives.
    if (!named || named == &key) {
      err << "tarvex-cli: --fields " << name << ": "
          << (named ? "is the field records are matched by" : "no such field") << "; the fields: "
          << Names(~MemberSet().set(MemberIndex(MemberByRule(MemberRule::kNameKind)))) << '\n';
      return kExitUsage;
    }
    // The changes must hold the field to give it and the master to take it; the first table
    // without it is the one named.
    for (const WholeTable* table : {&changes, &master}) {
      if (!table->carried[MemberIndex(*named)]) {
        err << "tarvex-cli: --fields " << name << ": " << table->path << " holds no " << name
            << '\n';
        return kExitUsage;
      }
    }
    // Bits are added to the caller's set, which has to come in empty. A name given twice sets the
    // same bit again.
    fields->set(MemberIndex(*named));
  }
  return kExitOk;
}

// Why the update was refused, naming the records; 0 when it was not.
int RefuseUpdate(const CountryRules& rules, const UpdateOutcome& outcome, MatchBy by,
                 const WholeTable& master, const WholeTable& changes, std::ostream& err) {
  // The places in a clash count within one table, so each clash goes with the table it was found
  // in.
  if (outcome.masterClash) return RefuseKeyClash(rules, master, *outcome.masterClash, by, err);
  if (outcome.changesClash) return RefuseKeyClash(rules, changes, *outcome.changesClash, by, err);
  // This arises when matching by bar code: a record whose bar code the master lacks may still
  // carry PLU 12 while the master has a PLU 12 of its own. Here first is a place in the changes
  // and second one in the master.
  if (outcome.addedClash) {
    err << "tarvex-cli: " << changes.path << ": "
        << RecordName(rules, changes, outcome.addedClash->first) << " would be added with PLU "
        << "number " << outcome.addedClash->key << ", which " << master.path << " has for its "
        << RecordName(rules, master, outcome.addedClash->second) << "; nothing was written\n";
    return kExitRefusedSource;
  }
  return kExitOk;
}

// What the update changes, as diff prints it: the master before and after.
void PrintChanges(const CountryRules& rules, const UpdateOptions& options, const WholeTable& master,
                  const Rewritten& updated, int to, const std::atomic<bool>& stop,
                  std::ostream& out) {
  // The master is compared with the rewritten image, not with the records ApplyChanges gave, so a
  // value the image could not hold is shown as it will really be.
  const TableDiff diff = DiffTables(rules, master.side.source, updated.Source(), false, &stop);
  const std::string after = options.dryRun ? "(not written)" : options.destination;
  if (options.json) {
    out << Dump(JsonDocument(TableDiffJson(diff, options.master, master.side.shownType, after, to)))
        << '\n';
    return;
  }
  if (!diff.Same()) {
    PrintAligned(
        DiffTextTable(CTextSource::Program(), diff, "before: " + options.master, "after: " + after),
        true, out);
  }
  // The counts are printed even when nothing differs, as three zeros. A is the master before, so
  // what is only in A was removed.
  out << diff.changed.size() << " changed, " << diff.onlyInA.size() << " removed, "
      << diff.onlyInB.size() << " added\n";
}

}  // namespace

// The steps run from reading through matching and rewriting to publishing, and each may end the
// command with its own status. The destination is left to the last step, so a refusal before it
// leaves the master as it was.
int UpdateMaster(const CountryRules& rules, const UpdateOptions& options,
                 const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  if (options.destination.empty() && !options.dryRun) {
    err << "tarvex-cli: update needs -o DEST (which may be the master itself) or --dry-run\n";
    return kExitUsage;
  }
  // Standard input can be read through only once.
  if (options.master == "-" && options.changes == "-") {
    err << "tarvex-cli: only one of the two tables can come from standard input\n";
    return kExitUsage;
  }
  WholeTable master;
  WholeTable changes;
  // The master is read first because its price decimals decide how the changes are read: the count
  // 1250 is 12.50 with two decimals but 1.250 with three. The column choice is for the changes
  // alone, so the master gets an empty one.
  if (const int refused = ReadTable(rules, options.master, options.fromMaster, "--from-master",
                                    options.csv, {}, stop, err, &master)) {
    return refused;
  }
  if (const int refused = ReadTable(rules, options.changes, options.fromChanges, "--from-changes",
                                    WithDecimalsOf(options.csv, master), options.columns, stop, err,
                                    &changes, "left as the master has them")) {
    return refused;
  }
  // A stopped reading may leave a table short. Going on would take the records not yet read for
  // missing ones, and --delete-missing would then remove them from the master.
  if (stop.load()) return kExitOk;  // nothing written; the signal's status follows

  UpdateRequest request;
  request.by = options.byBarcode ? MatchBy::kBarcode : MatchBy::kPluNumber;
  request.add = options.add;
  request.deleteMissing = options.deleteMissing;
  // kExitOk is 0, so a status that is not zero is a refusal and is handed on as it is.
  if (const int refused = ChooseFields(options, master, changes, &request.fields, err)) {
    return refused;
  }
  // Only matching by bar code needs this test: when matching by PLU number, ChooseFields has
  // already refused changes without one.
  if (options.add && options.byBarcode &&
      !changes.carried[MemberIndex(MemberByRule(MemberRule::kPluNumber))]) {
    err << "tarvex-cli: " << options.changes
        << ": --add needs the PLU numbers of the records it adds, and it holds none\n";
    return kExitUsage;
  }
  const UpdateOutcome outcome = ApplyChanges(master.records, changes.records, request);
  if (const int refused = RefuseUpdate(rules, outcome, request.by, master, changes, err)) {
    return refused;
  }
  // Records left out are only reported and the status does not change. The one named is the first
  // by its place in the changes.
  if (!outcome.notAdded.empty()) {
    err << "tarvex-cli: " << options.changes << ": " << outcome.notAdded.size()
        << (outcome.notAdded.size() == 1 ? " record matches" : " records match")
        << " no record of the master and " << (outcome.notAdded.size() == 1 ? "was" : "were")
        << " not added (--add adds them), the first "
        << RecordName(rules, changes, outcome.notAdded[0]) << '\n';
  }

  // The values are given by position, so they must stay in the order in which RewriteOptions
  // declares its members.
  RewriteOptions rewrite{options.destination,         options.to,     options.csv,
                         options.outputEncodingGiven, options.strict, options.verbose,
                         options.reportPath,          options.replace};
  Rewritten updated;
  // The temporary array lives until the call returns, which is as long as the span over it is
  // used. The master comes first, so its reading events lead the report.
  if (const int failed = RewriteRecords(rules, master, outcome.records,
                                        std::array{&master, &changes}, rewrite, err, &updated)) {
    return failed;
  }
  // This is for display only; rewrite.to keeps the -1 that stands for the master's type.
  const int to = options.to < 0 ? master.side.shownType : options.to;
  // Standard output is the destination's: the changes go to stderr then.
  PrintChanges(rules, options, master, updated, to, stop, options.destination == "-" ? err : out);
  // A dry run stops only here, after the whole rewriting, so it shows the same changes and
  // refusals up to this point as a real run.
  if (options.dryRun) return kExitOk;
  return PublishRewritten(rules, updated, master, rewrite, {options.master, options.changes}, stop,
                          err);
}

namespace {

class UpdateCommand : public Command {
 public:
  UpdateCommand()
      : Command("update",
                "Apply the fields of a table of changes to a master, records matched by key") {}
  void AddOptions(CLI::App& command, const CountryRules& rules) override {
    // The options are bound to the members of m_update and filled in by parsing, so this object
    // has to live until Execute has run.
    AddRewriteOptions(command, rules, m_update);
    AddFromOption(command, m_update.fromMaster, "--from-master",
                  "Type id of MASTER, or xlsx or ods");
    AddFromOption(command, m_update.fromChanges, "--from-changes",
                  "Type id of CHANGES, or xlsx or ods");
    // The comma splits one argument into several names. Without the option the list stays empty,
    // which ChooseFields takes as every field it can apply.
    command
        .add_option("--fields", m_update.fields,
                    "The fields to take, by member name: price,name (default: all CHANGES holds)")
        ->delimiter(',')
        ->type_name("LIST");
    command.add_flag("--add", m_update.add, "Add the records of CHANGES that match none");
    command.add_flag("--delete-missing", m_update.deleteMissing,
                     "Remove the records of MASTER that CHANGES lacks");
    command.add_flag("--dry-run", m_update.dryRun, "Print the changes and write nothing");
    AddColumnsOption(command, rules, m_update.columns);
    // Names without dashes are positional and are filled in the order they are added, so MASTER
    // has to come before CHANGES.
    command.add_option("MASTER", m_update.master, "The table to update")->required()->type_name("");
    command.add_option("CHANGES", m_update.changes, "The table of changes")
        ->required()
        ->type_name("");
  }
  int Execute(const CommandContext& context) override {
    return UpdateMaster(context.rules, m_update, context.stop, context.out, context.err);
  }

 private:
  UpdateOptions m_update;
};

}  // namespace

std::unique_ptr<Command> MakeUpdateCommand() { return std::make_unique<UpdateCommand>(); }

}  // namespace tarvex::cli

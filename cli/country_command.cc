// `tarvex-cli country`: the bound country module, and the setting that chooses one.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "engine/path_names.h"
#include "engine/result.h"
#include "modules/loader/country_setting.h"

namespace tarvex::cli {

// Reports the country module bound for this run together with the candidates for it, or stores a
// country for later starts. CountryCommand only routes: Execute passes the CountryStatus gathered
// before parsing to ShowCountry, or, when the set subcommand was parsed, passes the typed word to
// SetCountry. ShowCountry just prints that state. SetCountry validates first and writes the
// setting last, and it leaves the module bound to the current run as it is.
int ShowCountry(const CountryRules& rules, const CountryStatus& status, std::ostream& out) {
  const BindingReport& report = status.report;
  out << "country module: ";
  if (rules.IsModuleBound()) {
    out << report.path << " (" << CountryLetters(rules.code) << ", ";
    // chosenBy completes the sentence: it holds "with --country" or "in " plus the setting's path,
    // so the line reads, for example, "(SK, chosen with --country)".
    out << (report.origin == ModuleOrigin::kBesideProgram ? std::string("beside the program")
                                                          : "chosen " + status.chosenBy)
        << ")\n";
  } else {
    out << "none: the built-in rules\n";
  }
  out << "caption: " << rules.caption << '\n';
  out << "setting: " << (status.settingPath.empty() ? "(no settings folder)" : status.settingPath);
  // A problem with the setting outranks its value, and an empty value without a problem means that
  // no country is set.
  out << ": "
      << (!status.settingProblem.empty() ? status.settingProblem
          : status.setting.empty()       ? std::string("no country")
                                         : status.setting)
      << '\n';
  out << "program folder: " << status.search.programDirectory << '\n';
  out << "module folder: " << status.search.moduleDirectory << '\n';
  if (!rules.IsModuleBound() && !report.problem.empty()) {
    out << report.path << ": " << report.problem << '\n';
  }
  for (const ModuleCandidate& candidate : ListModuleCandidates(status.search, report)) {
    if (!rules.IsModuleBound() && candidate.path == report.path) continue;  // said above
    out << candidate.path << ": " << candidate.verdict << '\n';
  }
  return kExitOk;
}

int SetCountry(const std::string& settingPath, const std::string& moduleDirectory,
               const std::string& country, std::ostream& out, std::ostream& err) {
  const bool none = EqualIgnoringCase(country, "none");
  // From here on an empty string stands for "none", the same form main gives to --country none.
  const std::string chosen = none ? std::string() : country;
  // This test has to stay ahead of the code below, which dereferences NormalizeCountry(chosen)
  // without checking it again.
  if (!none && !NormalizeCountry(chosen)) {
    err << "tarvex-cli: \"" << country << "\" is not a country: two letters, or none\n";
    return kExitUsage;
  }
  // A country without a module would only make every later command complain.
  if (const std::vector<std::string> installed = InstalledCountries(moduleDirectory);
      !chosen.empty() &&
      std::find(installed.begin(), installed.end(), *NormalizeCountry(chosen)) == installed.end()) {
    err << "tarvex-cli: no module of " << *NormalizeCountry(chosen) << " is installed in "
        << moduleDirectory << " (installed: ";
    // The list closes the bracket opened above: CZ and SK give "(installed: CZ, SK)", an empty
    // list gives "(installed: none)".
    for (std::size_t i = 0; i < installed.size(); ++i) err << (i ? ", " : "") << installed[i];
    err << (installed.empty() ? "none)\n" : ")\n");
    return kExitUsage;
  }
  // An empty result means success, otherwise it is the reason for the failure. The country is
  // handed over as typed; the normalised form serves the lookup and the messages.
  if (const std::string problem = WriteCountrySetting(settingPath, chosen); !problem.empty()) {
    err << "tarvex-cli: the setting could not be written: " << problem << '\n';
    return kResultWriteError;
  }
  if (chosen.empty()) {
    out << "no country chosen: the built-in rules, unless a module stands beside the program\n";
  } else {
    out << "country " << *NormalizeCountry(chosen) << " chosen for the next start (" << settingPath
        << ")\n";
  }
  return kExitOk;
}

namespace {

class CountryCommand : public Command {
 public:
  CountryCommand() : Command("country", "Show the country module and the candidates for it") {}
  void AddOptions(CLI::App& command, const CountryRules&) override {
    m_set = command.add_subcommand(
        "set", "Choose the country whose installed module the programs use from their next start");
    // Required only within set, so a plain "country" still parses and shows the state.
    m_set->add_option("COUNTRY", m_newCountry, "Two letters (SK), or none")
        ->required()
        ->type_name("");
  }
  int Execute(const CommandContext& context) override {
    if (m_set->parsed()) {
      return SetCountry(context.country.settingPath, context.country.search.moduleDirectory,
                        m_newCountry, context.out, context.err);
    }
    return ShowCountry(context.rules, context.country, context.out);
  }

 private:
  // Owned by the CLI::App it was added to. AddOptions must run before Execute, which dereferences
  // it.
  CLI::App* m_set = nullptr;
  std::string m_newCountry;
};

}  // namespace

std::unique_ptr<Command> MakeCountryCommand() { return std::make_unique<CountryCommand>(); }

}  // namespace tarvex::cli

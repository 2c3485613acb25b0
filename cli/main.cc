// tarvex-cli: the command-line front end. It runs the same conversions as
// the desktop program and refuses what the program's dialog would not allow.
// Here: the process (signals, standard output, the country module) and the
// parser made from the commands' list (cli/command.h).
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "engine/path_names.h"
#include "modules/loader/country_setting.h"
#include "modules/loader/module_binding.h"
#include "text/localized_strings.h"
#include "text/text_encoding.h"

namespace {

// Written only by the signal handler; a stop request for the run.
std::atomic<bool> g_stopRequested{false};
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void RequestStop(int signal) {
  g_stopSignal = signal;
  g_stopRequested = true;
}

// Ctrl+C and SIGTERM end a conversion between records, like the program's
// Exit button. Blocking calls are interrupted rather than restarted.
void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A file-size limit makes a write fail (reported, exit 5) instead of
  // killing the program.
  signal(SIGXFSZ, SIG_IGN);
}

// A closed standard output would hand its descriptor to the next file
// opened, and what is printed would go there: it is held by /dev/null,
// opened for reading, so that every write to it fails instead.
void HoldClosedStandardOutput() {
  if (::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && fd != STDOUT_FILENO) {
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
    }
  }
}

// Whether all that was printed reached standard output; says why not.
bool StandardOutputWritten() {
  std::string reason;
  if (tarvex::cli::FlushStandardOutput(&reason)) return true;
  std::cerr << "tarvex-cli: standard output: " << reason << '\n';
  return false;
}

// What --version prints: the program, then the caption and the country module.
std::string VersionText(const tarvex::CountryRules& rules, const tarvex::BindingReport& report) {
  std::string text = "tarvex-cli (Tarvex) 2.00\n" + rules.caption;
  if (rules.IsModuleBound()) text += "\ncountry module: " + report.path;
  return text;
}

// The edit distance of two words, to suggest what a mistyped one meant.
std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "; did you mean X?" for the closest of `known` when it is close enough.
std::string Suggestion(const std::string& word, const std::vector<std::string>& known) {
  std::string best;
  std::size_t distance = word.size() / 2 + 2;
  for (const std::string& k : known) {
    if (const std::size_t d = Distance(word, k); d < distance) {
      distance = d;
      best = k;
    }
  }
  return best.empty() ? std::string() : "; did you mean '" + best + "'?";
}

// The long and short option names of `command`, with their dashes.
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& n : option->get_lnames()) names.push_back("--" + n);
    for (const std::string& n : option->get_snames()) names.push_back("-" + n);
  }
  return names;
}

// A line naming the first argument that is no command or option of the
// program, with the closest known one; empty when every argument is known.
std::string UnknownArgument(const CLI::App& app, int argc, char** argv) {
  const CLI::App* command = &app;
  std::vector<std::string> subcommands;
  for (const CLI::App* sub : app.get_subcommands({})) subcommands.push_back(sub->get_name());
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-" || argument.empty()) continue;
    if (argument == "--") break;
    if (argument[0] != '-') {
      if (command != &app) continue;  // a value or a file
      const auto found = std::find(subcommands.begin(), subcommands.end(), argument);
      if (found == subcommands.end()) {
        return "tarvex-cli: unknown command '" + argument + "'" + Suggestion(argument, subcommands);
      }
      command = app.get_subcommand(argument);
      continue;
    }
    const std::string name = argument.substr(0, argument.find('='));
    const std::vector<std::string> names = OptionNames(*command);
    const bool known = std::find(names.begin(), names.end(), name) != names.end() ||
                       (name.size() > 2 && name[1] != '-');  // short flags run together
    if (!known) {
      return "tarvex-cli: unknown option '" + name + "'" + Suggestion(name, names);
    }
    // The option's value is the next argument unless it takes none.
    const CLI::Option* option = command->get_option_no_throw(name);
    if (option && option->get_type_size() != 0 && argument.find('=') == std::string::npos) ++i;
  }
  return {};
}

// The country given with --country XX|none (anywhere on the command line),
// or nothing. Read before the parser runs: the module binds first.
std::optional<std::string> CountryArgument(int argc, char** argv) {
  std::optional<std::string> country;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--country" && i + 1 < argc) {
      country = argv[++i];
    } else if (argument.starts_with("--country=")) {
      country = std::string(argument.substr(10));
    }
  }
  return country;
}

// Parses the command line into the command it names and runs that; the
// exit status.
int Main(const tarvex::CountryRules& rules, const tarvex::cli::CountryStatus& country, int argc,
         char** argv) {
  CLI::App app{"Converts PLU tables of cash registers between file formats.", "tarvex-cli"};
  app.set_version_flag("--version", VersionText(rules, country.report));
  app.require_subcommand(1);
  app.fallthrough();
  // Read before parsing (CountryArgument), since the module binds first;
  // listed here for the help and so that the parser accepts it anywhere.
  std::string countryOption;
  app.add_option("--country", countryOption,
                 "Use this country's installed module for this command (two letters, or none); "
                 "a module beside the program comes first")
      ->type_name("XX");
  const std::vector<std::unique_ptr<tarvex::cli::Command>> commands = tarvex::cli::AllCommands();
  std::vector<CLI::App*> subcommands;
  for (const auto& command : commands) {
    subcommands.push_back(app.add_subcommand(command->Name(), command->Description()));
    command->AddOptions(*subcommands.back(), rules);
  }

  if (const std::string unknown = UnknownArgument(app, argc, argv); !unknown.empty()) {
    std::cerr << unknown << "\nRun with --help for more information.\n";
    return tarvex::cli::kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here too, successfully.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::cerr << "tarvex-cli: " << e.what() << "\nRun with --help for more information.\n";
    return tarvex::cli::kExitUsage;
  }

  const tarvex::cli::CommandContext context{rules,
                                            country,
                                            g_stopRequested,
                                            std::cout,
                                            std::cerr,
                                            ::isatty(STDOUT_FILENO) == 1,
                                            ::isatty(STDERR_FILENO) == 1};
  int status = tarvex::cli::kExitOk;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (subcommands[i]->parsed()) status = commands[i]->Execute(context);
  }
  // A stopped run completed its destination, and a stopped reading refused
  // its source; either way the exit status tells a script that the command
  // did not run to its end.
  if (g_stopSignal != 0) return tarvex::cli::kExitSignalBase + g_stopSignal;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // From the start, so that a stop request is never lost: a conversion ends
  // between records, any other command when it is done.
  InstallStopHandlers();
  HoldClosedStandardOutput();
  // The country module beside the program sets the caption, rules and texts.
  // Without one, the country given with --country, else the one chosen in
  // the setting.
  tarvex::cli::CountryStatus country;
  country.settingPath = tarvex::CountrySettingPath();
  country.setting = tarvex::ReadCountrySetting(country.settingPath, &country.settingProblem);
  std::string chosen = country.setting;
  country.chosenBy = "in " + country.settingPath;
  const std::optional<std::string> given = CountryArgument(argc, argv);
  if (given) {
    // Exactly what the help says: two letters or none, in any letter case.
    if (given->empty()) {
      std::cerr << "tarvex-cli: --country \"\" is not a country: two letters, or none\n";
      return tarvex::cli::kExitUsage;
    }
    chosen = tarvex::EqualIgnoringCase(*given, "none") ? std::string() : *given;
    country.chosenBy = "with --country";
  }
  country.search = tarvex::ProgramModuleSearch(chosen);
  const tarvex::CountryRules rules = tarvex::BindCountryModule(country.search, &country.report);
  const tarvex::BindingReport& report = country.report;
  if (!report.problem.empty()) {
    std::cerr << "tarvex-cli: " << (report.path.empty() ? "--country " + chosen : report.path)
              << ": " << report.problem << '\n';
    // A country asked for on this command line and not had is an error: the
    // command would otherwise run under rules the user did not ask for.
    if (given && report.origin == tarvex::ModuleOrigin::kChosenCountry) {
      return tarvex::cli::kExitUsage;
    }
  } else if (!country.settingProblem.empty()) {
    std::cerr << "tarvex-cli: " << country.settingPath << ": " << country.settingProblem << '\n';
  }
  int status = tarvex::kResultCriticalError;
  try {
    status = Main(rules, country, argc, argv);
    for (const std::string& what : rules.refusedAnswers->TakeNew()) {
      std::cerr << "tarvex-cli: " << report.path << ": " << what << '\n';
    }
  } catch (const std::exception&) {
    // Out of memory or a failure of the system: the last resort message.
    std::cerr << tarvex::WindowsTextToUtf8(
                     rules, tarvex::LoadLocalizedString(rules, tarvex::kStrCriticalError))
              << '\n';
  }
  // What a command printed and could not deliver fails it, whatever else
  // the command ended with: a difference, losses, a refusal, a stop.
  if (!StandardOutputWritten()) return tarvex::kResultWriteError;
  return status;
}

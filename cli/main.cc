// tarvex-cli: the command-line front end. It runs the same conversions as
// the desktop program and refuses what the program's dialog would not allow.
#include <CLI/CLI.hpp>
#include <csignal>
#include <string>
#include <iostream>
#include <map>

#include "cli/cli_commands.h"
#include "engine/conversion_run.h"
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
}

// What --version prints: the program, then the caption and the country module.
std::string VersionText(const tarvex::CountryRules& rules, const tarvex::BindingReport& report) {
  std::string text = "tarvex-cli (Tarvex) 2.00\n" + rules.caption;
  if (rules.IsModuleBound()) text += "\ncountry module: " + report.path;
  return text;
}

void AddCsvOptions(CLI::App& command, tarvex::CsvOptions& csv) {
  using Choices = std::map<std::string, int>;
  command
      .add_option_function<int>(
          "--item-separator", [&csv](int c) { csv.itemSeparator = static_cast<std::uint8_t>(c); },
          "Item separator of text and CSV files (default: semicolon)")
      ->transform(CLI::CheckedTransformer(Choices{{"comma", ','}, {"semicolon", ';'}}));
  command
      .add_option_function<int>(
          "--string-separator",
          [&csv](int c) { csv.stringSeparator = static_cast<std::uint8_t>(c); },
          "Characters around texts (default: none)")
      ->transform(
          CLI::CheckedTransformer(Choices{{"none", 0}, {"quotes", '"'}, {"apostrophe", '\''}}));
  command
      .add_option_function<int>(
          "--decimals", [&csv](int d) { csv.decimalCount = static_cast<std::int8_t>(d); },
          "Decimal count of prices (default: 2)")
      ->check(CLI::Range(0, 3));
  command
      .add_option_function<int>(
          "--decimal-separator", [&csv](int use) { csv.ignoreDecimalSeparator = use == 0; },
          "How a source's decimal separator is read (default: ignore)")
      ->transform(CLI::CheckedTransformer(Choices{{"ignore", 0}, {"use", 1}}));
}

int Main(const tarvex::CountryRules& rules, const tarvex::BindingReport& report, int argc,
         char** argv) {
  CLI::App app{"Converts PLU tables of cash registers between file formats.", "tarvex-cli"};
  app.set_version_flag("--version", VersionText(rules, report));
  app.require_subcommand(1);

  bool json = false;
  auto* types = app.add_subcommand("types", "List the conversion types");
  types->add_flag("--json", json, "Print a JSON array");

  tarvex::CsvOptions csv;
  std::string detectPath;
  auto* detect = app.add_subcommand("detect", "List the types that recognise a source file");
  detect->add_flag("--json", json, "Print a JSON array");
  AddCsvOptions(*detect, csv);
  detect->add_option("FILE", detectPath, "Source file")->required();

  tarvex::cli::ShowOptions show;
  auto* showCommand = app.add_subcommand("show", "Print the records of a source file");
  showCommand->add_option("-f,--from", show.from,
                          "Source type id (default: the type that fits the file best)");
  showCommand->add_option("--limit", show.limit,
                          "Records to print (default: 20 in the table, all in JSON)")
      ->check(CLI::NonNegativeNumber);
  showCommand->add_flag("--json", show.json, "Print a JSON array of the records");
  AddCsvOptions(*showCommand, show.csv);
  showCommand->add_option("FILE", show.source, "Source file")->required();

  tarvex::cli::ConvertOptions convert;
  auto* convertCommand = app.add_subcommand("convert", "Convert a PLU table");
  convertCommand->add_option("-f,--from", convert.from,
                             "Source type id (default: the type that fits the file best)");
  convertCommand->add_option("-t,--to", convert.to, "Destination type id")->required();
  convertCommand->add_option("-o,--output", convert.destination,
                             "Destination file (default: proposed from the source and type)");
  convertCommand->add_flag("-v,--verbose", convert.verbose, "Summarise the run on stderr");
  convertCommand->add_option("--report", convert.reportPath,
                             "Write what the conversion could not carry over as JSON");
  convertCommand->add_flag("--strict", convert.strict,
                           "Refuse the conversion, writing nothing, when it would lose data");
  AddCsvOptions(*convertCommand, convert.csv);
  convertCommand->add_option("SOURCE", convert.source, "Source file")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : tarvex::cli::kExitUsage;
  }

  int status = tarvex::cli::kExitOk;
  if (types->parsed()) {
    status = tarvex::cli::ListTypes(rules, json, std::cout);
  } else if (detect->parsed()) {
    status = tarvex::cli::DetectTypes(rules, detectPath, csv, json, std::cout, std::cerr);
  } else if (showCommand->parsed()) {
    status = tarvex::cli::ShowRecords(rules, show, std::cout, std::cerr);
  } else {
    status = tarvex::cli::Convert(rules, convert, g_stopRequested, std::cerr);
  }
  // A stopped run completed its destination; the exit status still tells a
  // script that the command did not run to its end.
  if (g_stopSignal != 0 && status == tarvex::cli::kExitOk) {
    return tarvex::cli::kExitSignalBase + g_stopSignal;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // From the start, so that a stop request is never lost: a conversion ends
  // between records, any other command when it is done.
  InstallStopHandlers();
  // The country module beside the program sets the caption, rules and texts.
  tarvex::BindingReport report;
  const tarvex::CountryRules rules = tarvex::InitCountryModule(&report);
  if (!report.problem.empty()) {
    std::cerr << "tarvex-cli: " << report.path << ": " << report.problem << '\n';
  }
  try {
    return Main(rules, report, argc, argv);
  } catch (const std::exception&) {
    // Out of memory or a failure of the system: the last resort message.
    std::cerr << tarvex::WindowsTextToUtf8(
                     rules, tarvex::LoadLocalizedString(rules, tarvex::kStrCriticalError))
              << '\n';
    return tarvex::kResultCriticalError;
  }
}

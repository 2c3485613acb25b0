// tarvex-cli: the command-line front end. It runs the same conversions as
// the desktop program and refuses what the program's dialog would not allow.
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <map>

#include "cli/cli_commands.h"
#include "engine/conversion_run.h"
#include "modules/loader/module_binding.h"
#include "text/localized_strings.h"
#include "text/text_encoding.h"

namespace {

std::atomic<bool> g_stopRequested{false};

extern "C" void RequestStop(int) { g_stopRequested = true; }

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

int Main(const tarvex::CountryRules& rules, int argc, char** argv) {
  CLI::App app{"Converts PLU tables of cash registers between file formats.", "tarvex-cli"};
  app.set_version_flag("--version", rules.caption);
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

  tarvex::cli::ConvertOptions convert;
  auto* convertCommand = app.add_subcommand("convert", "Convert a PLU table");
  convertCommand->add_option("-f,--from", convert.from, "Source type id")->required();
  convertCommand->add_option("-t,--to", convert.to, "Destination type id")->required();
  convertCommand->add_option("-o,--output", convert.destination,
                             "Destination file (default: proposed from the source and type)");
  convertCommand->add_flag("-v,--verbose", convert.verbose, "Summarise the run on stderr");
  AddCsvOptions(*convertCommand, convert.csv);
  convertCommand->add_option("SOURCE", convert.source, "Source file")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : tarvex::cli::kExitUsage;
  }

  if (types->parsed()) return tarvex::cli::ListTypes(rules, json, std::cout);
  if (detect->parsed())
    return tarvex::cli::DetectTypes(rules, detectPath, csv, json, std::cout, std::cerr);

  // Ctrl+C ends a conversion between records, like the program's Exit button.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  return tarvex::cli::Convert(rules, convert, g_stopRequested, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // The country module beside the program sets the caption, rules and texts.
  const tarvex::CountryRules rules = tarvex::InitCountryModule();
  try {
    return Main(rules, argc, argv);
  } catch (const std::exception&) {
    // Out of memory or a failure of the system: the last resort message.
    std::cerr << tarvex::WindowsTextToUtf8(
                     rules, tarvex::LoadLocalizedString(rules, tarvex::kStrCriticalError))
              << '\n';
    return tarvex::kResultCriticalError;
  }
}

// tarvex-cli: the command-line front end. It runs the same conversions as
// the desktop program and refuses what the program's dialog would not allow.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/command_support.h"
#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/path_names.h"
#include "modules/loader/country_setting.h"
#include "modules/loader/module_binding.h"
#include "text/localized_strings.h"
#include "text/text_encoding.h"
#include "workbook/format_job.h"
#include "workbook/workbook_format.h"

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

// Whether `path` names an existing folder, or ends in '/' (a folder to make).
bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() &&
         (path.back() == '/' || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)));
}

// What --version prints: the program, then the caption and the country module.
std::string VersionText(const tarvex::CountryRules& rules, const tarvex::BindingReport& report) {
  std::string text = "tarvex-cli (Tarvex) 2.00\n" + rules.caption;
  if (rules.IsModuleBound()) text += "\ncountry module: " + report.path;
  return text;
}

// An option whose value is one of `choices` (word -> value), shown in the
// help as {word,word}.
template <typename Set>
void AddChoice(CLI::App& command, const std::string& name,
               std::vector<std::pair<std::string, int>> choices, Set set,
               const std::string& description) {
  std::vector<std::string> words;
  for (const auto& choice : choices) words.push_back(choice.first);
  command
      .add_option_function<std::string>(
          name,
          [choices, set](const std::string& word) {
            for (const auto& [w, value] : choices) {
              if (w == word) set(value);
            }
          },
          description)
      ->check(CLI::IsMember(words).description(""))
      ->type_name("{" + CLI::detail::join(words, ",") + "}");
}

// The CSV options of a command. One that is not given is taken from the
// source file where it shows it; the defaults stand for the rest.
// `outputEncodingGiven` (a command that writes) is set when --output-encoding is given.
void AddCsvOptions(CLI::App& command, tarvex::CsvOptions& csv,
                   bool* outputEncodingGiven = nullptr) {
  using tarvex::CsvOptions;
  csv.given = 0;
  AddChoice(
      command, "--item-separator", {{"comma", ','}, {"semicolon", ';'}},
      [&csv](int c) {
        csv.itemSeparator = static_cast<std::uint8_t>(c);
        csv.given |= CsvOptions::kItemSeparatorGiven;
      },
      "Item separator of text and CSV files (default: as the file shows, else semicolon)");
  AddChoice(
      command, "--string-separator", {{"none", 0}, {"quotes", '"'}, {"apostrophe", '\''}},
      [&csv](int c) {
        csv.stringSeparator = static_cast<std::uint8_t>(c);
        csv.given |= CsvOptions::kStringSeparatorGiven;
      },
      "Characters around texts (default: as the file shows, else none)");
  command
      .add_option_function<int>(
          "--decimals",
          [&csv](int d) {
            csv.decimalCount = static_cast<std::int8_t>(d);
            csv.given |= CsvOptions::kDecimalsGiven;
          },
          "Decimal count of prices (default: as the file shows, else 2)")
      ->check(CLI::Range(0, 3).description(""))
      ->type_name("{0,1,2,3}");
  AddChoice(
      command, "--decimal-separator", {{"ignore", 0}, {"use", 1}},
      [&csv](int use) {
        csv.ignoreDecimalSeparator = use == 0;
        csv.given |= CsvOptions::kDecimalSeparatorGiven;
      },
      "How a source's decimal separator is read (default: used when the file's amounts "
      "show one, else ignored)");
  AddChoice(
      command, "--encoding", {{"codepage", 0}, {"utf-8", 1}},
      [&csv](int utf8) {
        csv.encoding = utf8 ? tarvex::TextEncoding::kUtf8 : tarvex::TextEncoding::kCodePage;
        csv.given |= CsvOptions::kEncodingGiven;
      },
      "Encoding of a text source: the country's code page or UTF-8 (default: as the file "
      "shows; a file with a UTF-16 byte order mark is read as UTF-16)");
  if (outputEncodingGiven) {
    AddChoice(
        command, "--output-encoding", {{"codepage", 0}, {"utf-8", 1}},
        [&csv, outputEncodingGiven](int utf8) {
          csv.outputEncoding = utf8 ? tarvex::TextEncoding::kUtf8 : tarvex::TextEncoding::kCodePage;
          *outputEncodingGiven = true;
        },
        "Encoding of a CSV destination (default: the country's code page)");
  }
}

// --columns: columns mapped by hand, checked against the words of `rules`
// (gathered only when the option is given).
void AddColumnsOption(CLI::App& command, const tarvex::CountryRules& rules,
                      tarvex::ColumnChoice& choice) {
  command
      .add_option_function<std::string>(
          "--columns",
          [&rules, &choice](const std::string& text) {
            std::string error;
            tarvex::ParseColumnChoice(tarvex::CTitleWords(rules), text, &choice, &error);
          },
          "Which column holds which field, by title or position from 1: "
          "'plu=PLU,price=Cena s DPH,3=name' (default: by the first line's titles)")
      ->check(CLI::Validator(
          [&rules](std::string& text) -> std::string {
            tarvex::ColumnChoice parsed;
            std::string error;
            return tarvex::ParseColumnChoice(tarvex::CTitleWords(rules), text, &parsed, &error)
                       ? std::string()
                       : error;
          },
          "", ""))
      ->type_name("MAP");
}

// The type ids `--to` may name: those written from any source, the export
// of an OrvikB file, and the workbooks.
std::vector<int> DestinationTypes(const tarvex::CountryRules& rules) {
  std::vector<int> types = tarvex::WritableFormats(rules);
  const int exported = tarvex::ExportTypeOf(tarvex::kOrvikBType);
  if (std::find(types.begin(), types.end(), exported) == types.end()) types.push_back(exported);
  std::sort(types.begin(), types.end());
  return types;
}

// `text` as a whole number, or nothing.
std::optional<long long> WholeNumber(const std::string& text) {
  long long value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A type's keyword ("csv", "xlsx", "ods") as its id; any other text as it is.
void TypeKeywordAsId(std::string& text) {
  if (tarvex::EqualIgnoringCase(text, tarvex::kCsvKeyword)) {
    text = std::to_string(tarvex::kCsvType);
  } else if (const int type = tarvex::WorkbookTypeOfKeyword(text); type >= 0) {
    text = std::to_string(type);
  }
}

// Why the conversion type `type` is no destination under `rules`: it is
// only read, the bound module does not support it where the program itself
// would, or it is neither read nor written.
std::string WhyNoDestination(const tarvex::CountryRules& rules, int type) {
  const std::string name = "type " + std::to_string(type);
  auto supported = [type](const tarvex::CountryRules& r) {
    return tarvex::SupportedConversion(r, type, tarvex::kAsSource) ||
           tarvex::SupportedConversion(r, type, tarvex::kAsDestination);
  };
  if (tarvex::SupportedConversion(rules, type, tarvex::kAsSource) ||
      tarvex::ExportTypeOf(type) >= 0) {
    return name + " can only be read";
  }
  if (rules.code != 0 && supported(tarvex::CountryRules{})) {
    return name + " is not supported under " + tarvex::CountryLetters(rules.code);
  }
  return name + " can be neither read nor written";
}

// A type id that can be written, said with the types that can when it is not.
CLI::Validator DestinationTypeCheck(const tarvex::CountryRules& rules) {
  const std::vector<int> types = DestinationTypes(rules);
  std::string list;
  for (const int type : types) {
    list += (list.empty() ? "" : ", ") + std::to_string(type);
    if (type == tarvex::kCsvType) list += " (" + std::string(tarvex::kCsvKeyword) + ")";
    if (tarvex::IsWorkbookType(type))
      list += " (" + std::string(tarvex::WorkbookKeyword(type)) + ")";
  }
  std::vector<std::string> why(tarvex::kConversionTypeCount);
  for (int type = 0; type < tarvex::kConversionTypeCount; ++type) {
    why[static_cast<std::size_t>(type)] = WhyNoDestination(rules, type);
  }
  return CLI::Validator(
      [types, list, why](std::string& text) -> std::string {
        TypeKeywordAsId(text);
        const std::optional<long long> id = WholeNumber(text);
        if (id && std::find(types.begin(), types.end(), *id) != types.end()) return {};
        const std::string what = !id ? "\"" + text + "\" is no type id"
                                 : *id >= 0 && *id < tarvex::kConversionTypeCount
                                     ? why[static_cast<std::size_t>(*id)]
                                     : "there is no type " + text;
        return what + "; the types that can be written: " + list + " (tarvex-cli types)";
      },
      "", "");
}

// A whole number of at least `least`, said as people say it when it is not.
CLI::Validator AtLeast(long long least, const std::string& what) {
  return CLI::Validator(
      [least, what](std::string& text) -> std::string {
        const std::optional<long long> value = WholeNumber(text);
        if (value && *value >= least && *value <= INT32_MAX) return {};
        return "\"" + text + "\": " + what;
      },
      "", "");
}

// --from: the source type, when the best bid is not to be taken.
// --accept-changes, -b, --backup[=CONTROL] and --suffix, for a command that
// replaces a file; the backup is chosen once the command is parsed, with
// the environment's say.
void AddReplaceOptions(CLI::App& command, tarvex::cli::ReplaceOptions& replace) {
  struct Given {
    bool flag = false;
    std::string control;
    std::optional<std::string> suffix;
  };
  const auto given = std::make_shared<Given>();
  command.add_flag("--accept-changes", replace.acceptChanges,
                   "Replace an existing table even when the change looks like damage");
  command.add_flag("-b", given->flag, "Keep a backup of a file that is replaced");
  command
      .add_flag("--backup", given->control,
                "Keep a backup of a file that is replaced: none/off, numbered/t, existing/nil, "
                "simple/never (default: VERSION_CONTROL, else existing)")
      ->type_name("[=CONTROL]");
  command
      .add_option("--suffix", given->suffix,
                  "The suffix of a simple backup (default: SIMPLE_BACKUP_SUFFIX, else ~)")
      ->type_name("SUFFIX");
  command.callback([&replace, given] {
    std::string error;
    const std::optional<tarvex::BackupChoice> backup =
        tarvex::cli::BackupFromOptions(given->flag, given->control, given->suffix, &error);
    if (!backup) throw CLI::ValidationError(error);
    replace.backup = *backup;
  });
}

void AddFromOption(CLI::App& command, int& from, const std::string& names = "-f,--from",
                   const std::string& what = "Source type id, or csv, xlsx or ods") {
  command.add_option(names, from, what + " (default: the type that fits the file best)")
      ->transform(CLI::Validator(
          [](std::string& text) {
            TypeKeywordAsId(text);
            return std::string();
          },
          "", ""))
      ->type_name("N");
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

// What update and merge write, and how: as convert.
template <typename Options>
void AddRewriteOptions(CLI::App& command, const tarvex::CountryRules& rules, Options& options) {
  command.add_option("-o,--output", options.destination, "Destination file (may be the master)")
      ->type_name("DEST");
  command.add_option("-t,--to", options.to, "Destination type id, or xlsx or ods")
      ->transform(DestinationTypeCheck(rules))
      ->type_name("M");
  AddChoice(
      command, "--by", {{"plu", 0}, {"barcode", 1}},
      [&options](int barcode) { options.byBarcode = barcode == 1; },
      "Match records by PLU number or by bar code, leading zeros ignored (default: plu)");
  command.add_flag("--json", options.json, "Print as JSON");
  command.add_flag("-v,--verbose", options.verbose, "Summarise the run on stderr");
  command
      .add_option("--report", options.reportPath,
                  "Write what the destination could not carry over as JSON")
      ->type_name("FILE");
  command.add_flag("--strict", options.strict,
                   "Refuse to write anything when the destination would lose data");
  AddCsvOptions(command, options.csv, &options.outputEncodingGiven);
  AddReplaceOptions(command, options.replace);
}

CLI::App* AddUpdateCommand(CLI::App& app, const tarvex::CountryRules& rules,
                           tarvex::cli::UpdateOptions& update) {
  auto* command = app.add_subcommand(
      "update", "Apply the fields of a table of changes to a master, records matched by key");
  AddRewriteOptions(*command, rules, update);
  AddFromOption(*command, update.fromMaster, "--from-master", "Type id of MASTER, or xlsx or ods");
  AddFromOption(*command, update.fromChanges, "--from-changes",
                "Type id of CHANGES, or xlsx or ods");
  command
      ->add_option("--fields", update.fields,
                   "The fields to take, by member name: price,name (default: all CHANGES holds)")
      ->delimiter(',')
      ->type_name("LIST");
  command->add_flag("--add", update.add, "Add the records of CHANGES that match none");
  command->add_flag("--delete-missing", update.deleteMissing,
                    "Remove the records of MASTER that CHANGES lacks");
  command->add_flag("--dry-run", update.dryRun, "Print the changes and write nothing");
  AddColumnsOption(*command, rules, update.columns);
  command->add_option("MASTER", update.master, "The table to update")->required()->type_name("");
  command->add_option("CHANGES", update.changes, "The table of changes")->required()->type_name("");
  return command;
}

CLI::App* AddMergeCommand(CLI::App& app, const tarvex::CountryRules& rules,
                          tarvex::cli::MergeOptions& merge) {
  auto* command = app.add_subcommand(
      "merge", "Join two edits of one table (exit status 1: fields conflict, nothing written)");
  AddRewriteOptions(*command, rules, merge);
  AddChoice(
      *command, "--prefer", {{"ours", 1}, {"theirs", 2}},
      [&merge](int side) { merge.prefer = side; }, "Settle conflicts for this side");
  command->add_option("BASE", merge.base, "The table both edits began from")
      ->required()
      ->type_name("");
  command->add_option("OURS", merge.ours, "One edit, whose type DEST takes")
      ->required()
      ->type_name("");
  command->add_option("THEIRS", merge.theirs, "The other edit")->required()->type_name("");
  return command;
}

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

  bool json = false;
  auto* types = app.add_subcommand("types", "List the conversion types");
  types->add_flag("--json", json, "Print the types as JSON");

  tarvex::CsvOptions csv;
  std::string detectPath;
  auto* detect = app.add_subcommand("detect", "List the types that recognise a source file");
  detect->add_flag("--json", json, "Print the types as JSON");
  AddCsvOptions(*detect, csv);
  tarvex::ColumnChoice detectColumns;
  AddColumnsOption(*detect, rules, detectColumns);
  detect->add_option("FILE", detectPath, "Source file")->required()->type_name("");

  tarvex::cli::ShowOptions show;
  auto* showCommand = app.add_subcommand("show", "Print the records of a source file");
  AddFromOption(*showCommand, show.from);
  showCommand
      ->add_option("--limit", show.limit,
                   "Records to print (default: 20 in the table, all in JSON)")
      ->check(AtLeast(0, "needs a whole number of records, 0 or more"))
      ->type_name("K");
  showCommand->add_flag("--json", show.json, "Print the records as JSON");
  showCommand->add_flag("--all", show.all,
                        "List the padding records of register images in the table too, marked");
  AddCsvOptions(*showCommand, show.csv);
  AddColumnsOption(*showCommand, rules, show.columns);
  showCommand->add_option("FILE", show.source, "Source file")->required()->type_name("");

  tarvex::cli::ConvertOptions convert;
  auto* convertCommand = app.add_subcommand("convert", "Convert a PLU table");
  AddFromOption(*convertCommand, convert.from);
  convertCommand->add_option("-t,--to", convert.to, "Destination type id, or csv, xlsx or ods")
      ->required()
      ->transform(DestinationTypeCheck(rules))
      ->type_name("M");
  convertCommand
      ->add_option("-o,--output", convert.destination,
                   "Destination file (default: proposed from the source and type)")
      ->type_name("DEST");
  convertCommand->add_flag("-v,--verbose", convert.verbose, "Summarise the run on stderr");
  convertCommand
      ->add_option("--report", convert.reportPath,
                   "Write what the conversion could not carry over as JSON")
      ->type_name("FILE");
  CLI::Option* force = convertCommand->add_flag(
      "--force", convert.force, "Replace existing files under the names the program proposes");
  convertCommand
      ->add_flag("-n,--no-clobber", convert.noClobber,
                 "Replace no existing file, not even one named with -o")
      ->excludes(force);
  AddReplaceOptions(*convertCommand, convert.replace);
  convertCommand->add_flag("--strict", convert.strict,
                           "Refuse the conversion, writing nothing, when it would lose data");
  AddCsvOptions(*convertCommand, convert.csv, &convert.outputEncodingGiven);
  AddColumnsOption(*convertCommand, rules, convert.columns);
  convertCommand
      ->add_option("-j,--jobs", convert.jobs,
                   "Conversions at once when there are several sources (default: one per core)")
      ->check(AtLeast(1, "needs at least 1"))
      ->type_name("N");
  convertCommand
      ->add_option("SOURCE", convert.sources,
                   "Source file; with several, -o names the folder they are written to")
      ->required()
      ->type_name("");

  tarvex::cli::DiffOptions diff;
  auto* diffCommand = app.add_subcommand(
      "diff", "Compare two tables record by record (exit status 0: the same, 1: they differ)");
  AddFromOption(*diffCommand, diff.fromA, "--from-a", "Type id of A, or csv, xlsx or ods");
  AddFromOption(*diffCommand, diff.fromB, "--from-b", "Type id of B, or csv, xlsx or ods");
  diffCommand->add_flag("--all", diff.all, "Compare the padding records of register images too");
  diffCommand->add_flag("--json", diff.json, "Print the differences as JSON");
  AddCsvOptions(*diffCommand, diff.csv);
  AddColumnsOption(*diffCommand, rules, diff.columns);
  diffCommand->add_option("A", diff.a, "One table")->required()->type_name("");
  diffCommand->add_option("B", diff.b, "The other table")->required()->type_name("");

  tarvex::cli::UpdateOptions update;
  tarvex::cli::MergeOptions merge;
  auto* updateCommand = AddUpdateCommand(app, rules, update);
  auto* mergeCommand = AddMergeCommand(app, rules, merge);
  tarvex::cli::CheckOptions check;
  auto* checkCommand = app.add_subcommand(
      "check",
      "Check tables without converting them (exit status 0: nothing found, 1: something, 2: "
      "trouble)");
  AddFromOption(*checkCommand, check.from);
  checkCommand
      ->add_option("--for", check.forType,
                   "Also what a conversion into this type id (or xlsx or ods) would lose")
      ->transform(DestinationTypeCheck(rules))
      ->type_name("M");
  checkCommand->add_flag("--json", check.json, "Print a JSON array, one report per file");
  AddCsvOptions(*checkCommand, check.csv);
  AddColumnsOption(*checkCommand, rules, check.columns);
  checkCommand->add_option("FILE", check.files, "Tables to check")->required()->type_name("");

  auto* countryCommand =
      app.add_subcommand("country", "Show the country module and the candidates for it");
  std::string newCountry;
  auto* setCountry = countryCommand->add_subcommand(
      "set", "Choose the country whose installed module the programs use from their next start");
  setCountry->add_option("COUNTRY", newCountry, "Two letters (SK), or none")
      ->required()
      ->type_name("");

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

  int status = tarvex::cli::kExitOk;
  convert.replace.verbose = convert.verbose;
  if (types->parsed()) {
    status = tarvex::cli::ListTypes(rules, json, std::cout);
  } else if (detect->parsed()) {
    status = tarvex::cli::DetectTypes(rules, detectPath, csv, detectColumns, json,
                                      ::isatty(STDOUT_FILENO) == 1, g_stopRequested, std::cout,
                                      std::cerr);
  } else if (showCommand->parsed()) {
    show.width = tarvex::cli::TerminalWidth();
    status = tarvex::cli::ShowRecords(rules, show, g_stopRequested, std::cout, std::cerr);
  } else if (diffCommand->parsed()) {
    status = tarvex::cli::CompareTables(rules, diff, g_stopRequested, std::cout, std::cerr);
  } else if (updateCommand->parsed()) {
    status = tarvex::cli::UpdateMaster(rules, update, g_stopRequested, std::cout, std::cerr);
  } else if (mergeCommand->parsed()) {
    status = tarvex::cli::MergeEdits(rules, merge, g_stopRequested, std::cout, std::cerr);
  } else if (checkCommand->parsed()) {
    status = tarvex::cli::CheckTables(rules, check, g_stopRequested, std::cout, std::cerr);
  } else if (setCountry->parsed()) {
    status = tarvex::cli::SetCountry(country.settingPath, country.search.moduleDirectory,
                                     newCountry, std::cout, std::cerr);
  } else if (countryCommand->parsed()) {
    status = tarvex::cli::ShowCountry(rules, country, std::cout);
  } else if (convert.sources.size() > 1 && !convert.destination.empty() &&
             !IsFolder(convert.destination)) {
    // Several files never go into one: -o names their folder.
    std::cerr << "tarvex-cli: -o " << convert.destination
              << ": with several sources -o names a folder; end it with / to have it made\n";
    status = tarvex::cli::kExitUsage;
  } else if (convert.sources.size() > 1 || IsFolder(convert.destination)) {
    status = tarvex::cli::ConvertBatch(rules, convert, g_stopRequested, std::cerr,
                                       isatty(STDERR_FILENO) == 1);
  } else {
    convert.source = convert.sources.front();
    status = tarvex::cli::Convert(rules, convert, g_stopRequested, std::cerr);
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

/*
 * Declares on a CLI11 subcommand the options that several commands share, and checks their values
 * while the line is parsed. Values go straight into the caller's structs, which the callbacks hold
 * by reference, so those structs, and the rules given to AddColumnsOption, must live until parsing
 * is over. Validators run before a value is stored, and two of them also rewrite the text, turning
 * a type keyword into its id before CLI11 converts it to a number. The backup options are the
 * exception: they are gathered first and judged together at the end.
 */
#include "cli/command_options.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/catalogue.h"
#include "engine/path_names.h"
#include "modules/loader/country_setting.h"
#include "text/text_encoding.h"
#include "workbook/format_job.h"
#include "workbook/workbook_format.h"

namespace tarvex::cli {
namespace {

// The type ids `--to` may name: those written from any source, the export
// of an OrvikB file, and the workbooks.
std::vector<int> DestinationTypes(const tarvex::CountryRules& rules) {
  std::vector<int> types = tarvex::WritableFormats(rules);
  const int exported = tarvex::ExportTypeOf(tarvex::kOrvikBType);
  // The export type may already be among the writable ones; adding it again would name it twice in
  // the list DestinationTypeCheck prints, and the sort keeps that list ascending.
  if (std::find(types.begin(), types.end(), exported) == types.end()) types.push_back(exported);
  std::sort(types.begin(), types.end());
  return types;
}

// `text` as a whole number, or nothing.
std::optional<long long> WholeNumber(const std::string& text) {
  // The whole text must be the number: "12x" stops at the x and gives nothing, as do an empty
  // text, a leading blank or plus sign, and a value too large for long long. "-1" is read, so
  // callers check the range themselves.
  long long value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A type's keyword ("csv", "xlsx", "ods") as its id; any other text as it is.
void TypeKeywordAsId(std::string& text) {
  // Rewrites the text in place. Text that is no keyword passes on unchanged, for the caller's own
  // check or CLI11's conversion to judge.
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
  // Asks about either direction, since a type that can only be read under the other rules counts
  // as supported there too.
  auto supported = [type](const tarvex::CountryRules& r) {
    return tarvex::SupportedConversion(r, type, tarvex::kAsSource) ||
           tarvex::SupportedConversion(r, type, tarvex::kAsDestination);
  };
  // The order of the tests decides the wording: a type that can be read is called read-only before
  // the country is looked at. A type that has an export type counts as readable as well.
  if (tarvex::SupportedConversion(rules, type, tarvex::kAsSource) ||
      tarvex::ExportTypeOf(type) >= 0) {
    return name + " can only be read";
  }
  // Default-made rules stand for the program without a country module. With code 0 there is no
  // country to blame, so the general answer below is given.
  if (rules.code != 0 && supported(tarvex::CountryRules{})) {
    return name + " is not supported under " + tarvex::CountryLetters(rules.code);
  }
  return name + " can be neither read nor written";
}

}  // namespace

void AddCsvOptions(CLI::App& command, tarvex::CsvOptions& csv, bool* outputEncodingGiven) {
  using tarvex::CsvOptions;
  // Cleared so that after parsing the bits mark just the options on the command line. Each
  // callback sets its value and its bit together; without the bit, a value given by hand that
  // equals the default would look like one not given.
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
            // The range check has passed by now, so the value is 0 to 3 and fits the narrow type;
            // a 4 is refused before this runs.
            csv.decimalCount = static_cast<std::int8_t>(d);
            csv.given |= CsvOptions::kDecimalsGiven;
          },
          "Decimal count of prices (default: as the file shows, else 2)")
      ->check(CLI::Range(0, 3).description(""))
      ->type_name("{0,1,2,3}");
  AddChoice(
      command, "--decimal-separator", {{"ignore", 0}, {"use", 1}},
      [&csv](int use) {
        // The field is the negative of the option's word: "use" arrives as 1 and stores false,
        // "ignore" arrives as 0 and stores true.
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
  // A command that passes no flag does not get the option at all, so CLI11 refuses it there as
  // unknown.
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

void AddColumnsOption(CLI::App& command, const tarvex::CountryRules& rules,
                      tarvex::ColumnChoice& choice) {
  command
      .add_option_function<std::string>(
          "--columns",
          [&rules, &choice](const std::string& text) {
            // The text is parsed a second time, now into the caller's choice. The error is not
            // looked at because the check below has already accepted the same text with the same
            // rules.
            std::string error;
            tarvex::ParseColumnChoice(tarvex::CTitleWords(rules), text, &choice, &error);
          },
          "Which column holds which field, by title or position from 1: "
          "'plu=PLU,price=Cena s DPH,3=name' (default: by the first line's titles)")
      ->check(CLI::Validator(
          [&rules](std::string& text) -> std::string {
            // A scratch result: the check only wants the error text, and an empty string tells
            // CLI11 that the value is good.
            tarvex::ColumnChoice parsed;
            std::string error;
            return tarvex::ParseColumnChoice(tarvex::CTitleWords(rules), text, &parsed, &error)
                       ? std::string()
                       : error;
          },
          "", ""))
      ->type_name("MAP");
}

CLI::Validator DestinationTypeCheck(const tarvex::CountryRules& rules) {
  const std::vector<int> types = DestinationTypes(rules);
  std::string list;
  for (const int type : types) {
    list += (list.empty() ? "" : ", ") + std::to_string(type);
    if (type == tarvex::kCsvType) list += " (" + std::string(tarvex::kCsvKeyword) + ")";
    if (tarvex::IsWorkbookType(type))
      list += " (" + std::string(tarvex::WorkbookKeyword(type)) + ")";
  }
  // One reason per type id, worked out now for every type, the writable ones too, so that the
  // validator owns copies of all it needs and keeps no reference to the rules.
  std::vector<std::string> why(tarvex::kConversionTypeCount);
  for (int type = 0; type < tarvex::kConversionTypeCount; ++type) {
    why[static_cast<std::size_t>(type)] = WhyNoDestination(rules, type);
  }
  return CLI::Validator(
      [types, list, why](std::string& text) -> std::string {
        // Used through transform, the rewritten text is what CLI11 goes on to convert, so a
        // keyword ends up as a number in an int option.
        TypeKeywordAsId(text);
        const std::optional<long long> id = WholeNumber(text);
        if (id && std::find(types.begin(), types.end(), *id) != types.end()) return {};
        // Three refusals: "abc" is no type id, "-1" or a number past the last type names no type,
        // and a known id gets its prepared reason. The range test also guards the index into the
        // reasons.
        const std::string what = !id ? "\"" + text + "\" is no type id"
                                 : *id >= 0 && *id < tarvex::kConversionTypeCount
                                     ? why[static_cast<std::size_t>(*id)]
                                     : "there is no type " + text;
        return what + "; the types that can be written: " + list + " (tarvex-cli types)";
      },
      "", "");
}

CLI::Validator AtLeast(long long least, const std::string& what) {
  return CLI::Validator(
      [least, what](std::string& text) -> std::string {
        const std::optional<long long> value = WholeNumber(text);
        // The upper bound keeps the value within an int: with a least of 1, "0" and "2147483648"
        // are both refused, and "2147483647" passes.
        if (value && *value >= least && *value <= INT32_MAX) return {};
        return "\"" + text + "\": " + what;
      },
      "", "");
}

void AddReplaceOptions(CLI::App& command, tarvex::cli::ReplaceOptions& replace) {
  struct Given {
    bool flag = false;
    std::string control;
    // Optional, so that a suffix given as an empty text can be told from none given.
    std::optional<std::string> suffix;
  };
  // Shared ownership, because CLI11 writes into these fields and the callback reads them long
  // after this function has returned.
  const auto given = std::make_shared<Given>();
  command.add_flag("--accept-changes", replace.acceptChanges,
                   "Replace an existing table even when the change looks like damage");
  command.add_flag("-b", given->flag, "Keep a backup of a file that is replaced");
  // A flag with a value rather than an option: a word after a bare --backup is not swallowed as
  // its control, which has to be joined with an equals sign.
  command
      .add_flag("--backup", given->control,
                "Keep a backup of a file that is replaced: none/off, numbered/t, existing/nil, "
                "simple/never (default: VERSION_CONTROL, else existing)")
      ->type_name("[=CONTROL]");
  command
      .add_option("--suffix", given->suffix,
                  "The suffix of a simple backup (default: SIMPLE_BACKUP_SUFFIX, else ~)")
      ->type_name("SUFFIX");
  // The three options decide the backup together, so they are judged once all are parsed. An App
  // keeps one such callback; a command that sets its own on the same subcommand replaces this one
  // and loses the backup choice.
  command.callback([&replace, given] {
    std::string error;
    const std::optional<tarvex::BackupChoice> backup =
        tarvex::cli::BackupFromOptions(given->flag, given->control, given->suffix, &error);
    // Thrown as a CLI11 error so that it is reported like any other bad argument.
    if (!backup) throw CLI::ValidationError(error);
    replace.backup = *backup;
  });
}

// `from` is left untouched when the option is absent, so the caller's initial value has to mean
// that no type was named.
void AddFromOption(CLI::App& command, int& from, const std::string& names,
                   const std::string& what) {
  command.add_option(names, from, what + " (default: the type that fits the file best)")
      ->transform(CLI::Validator(
          [](std::string& text) {
            TypeKeywordAsId(text);
            return std::string();
          },
          "", ""))
      ->type_name("N");
}
}  // namespace tarvex::cli

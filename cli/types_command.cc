// `tarvex-cli types`: the conversion types and workbooks, their directions and masks.
#include <nlohmann/json.hpp>

#include "cli/cli_commands.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/command_support.h"
#include "engine/catalogue.h"
#include "text/json_output.h"
#include "workbook/workbook_format.h"

namespace tarvex::cli {

// Prints the plain conversion types first and the workbooks after them, as tab-separated lines or
// as one JSON document.
int ListTypes(const CountryRules& rules, bool json, std::ostream& out) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // A number that can be neither read nor written still gets its entry, with a dash in both
  // columns of the text form.
  for (int type = 0; type < kConversionTypeCount; ++type) {
    // A type with an export of its own (OrvikB) is read too: into any
    // writable type, and exported into that one.
    const bool readable = SupportedConversion(rules, type, kAsSource) || ExportTypeOf(type) >= 0;
    // The export of an OrvikB file (17) is written from that source only.
    int exportOf = -1;
    // ExportTypeOf leads from a source to its export, so the way back is a search over the types;
    // -1 stays when no type exports into this one.
    for (int other = 0; other < kConversionTypeCount; ++other) {
      if (ExportTypeOf(other) == type) exportOf = other;
    }
    const bool writable = SupportedConversion(rules, type, kAsDestination) || exportOf >= 0;
    const std::string mask(DefaultFileMask(type));
    if (json) {
      nlohmann::ordered_json entry = {{"type", type},
                                      {"name", TypeName(rules, type)},
                                      {"readable", readable},
                                      {"writable", writable},
                                      {"mask", mask}};
      // These three keys are present only where they apply, so a reader of the JSON has to test
      // for them.
      if (ExportTypeOf(type) >= 0) entry["exportTo"] = ExportTypeOf(type);
      if (exportOf >= 0) entry["exportOf"] = exportOf;
      if (type == kCsvType) entry["keyword"] = kCsvKeyword;
      list.push_back(std::move(entry));
    } else {
      // exportOf is tested first because such a type counts as writable too. For 17 the column
      // reads "write from 19", which tells the user that no other source will do.
      const std::string written = exportOf >= 0 ? "write from " + std::to_string(exportOf)
                                  : writable    ? "write"
                                                : "-";
      out << type << '\t' << TypeName(rules, type) << '\t' << (readable ? "read" : "-") << '\t'
          << written << '\t' << mask << '\n';
    }
  }
  // The workbooks, read and written by the program itself.
  for (const int type : kWorkbookTypes) {
    const std::string mask(WorkbookFileMask(type));
    if (json) {
      // Both directions are constants here, as workbooks do not go through SupportedConversion.
      list.push_back({{"type", type},
                      {"name", TypeName(rules, type)},
                      {"readable", true},
                      {"writable", true},
                      {"mask", mask},
                      {"keyword", WorkbookKeyword(type)}});
    } else {
      out << type << '\t' << TypeName(rules, type) << "\tread\twrite\t" << mask << '\n';
    }
  }
  // The JSON is printed once, after both loops; the text lines went out as they were made.
  if (json) out << Dump(JsonDocument({{"types", std::move(list)}})) << '\n';
  return kExitOk;
}

namespace {

class TypesCommand : public Command {
 public:
  TypesCommand() : Command("types", "List the conversion types") {}
  void AddOptions(CLI::App& command, const CountryRules&) override {
    command.add_flag("--json", m_json, "Print the types as JSON");
  }
  // The listing has no way to fail, so the status is kExitOk in either form.
  int Execute(const CommandContext& context) override {
    return ListTypes(context.rules, m_json, context.out);
  }

 private:
  bool m_json = false;
};

}  // namespace

std::unique_ptr<Command> MakeTypesCommand() { return std::make_unique<TypesCommand>(); }

}  // namespace tarvex::cli

// `tarvex-cli types`: the conversion types and workbooks, their directions and masks.
#include <nlohmann/json.hpp>

#include "cli/cli_commands.h"
#include "cli/command_support.h"
#include "engine/catalogue.h"
#include "workbook/workbook_format.h"

namespace tarvex::cli {

int ListTypes(const CountryRules& rules, bool json, std::ostream& out) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int type = 0; type < kConversionTypeCount; ++type) {
    // A type with an export of its own (OrvikB) is read too: into any
    // writable type, and exported into that one.
    const bool readable = SupportedConversion(rules, type, kAsSource) || ExportTypeOf(type) >= 0;
    const bool writable = SupportedConversion(rules, type, kAsDestination);
    const std::string mask(DefaultFileMask(type));
    if (json) {
      nlohmann::ordered_json entry = {{"type", type},
                                      {"name", TypeName(rules, type)},
                                      {"readable", readable},
                                      {"writable", writable},
                                      {"mask", mask}};
      if (ExportTypeOf(type) >= 0) entry["exportTo"] = ExportTypeOf(type);
      list.push_back(std::move(entry));
    } else {
      out << type << '\t' << TypeName(rules, type) << '\t' << (readable ? "read" : "-") << '\t'
          << (writable ? "write" : "-") << '\t' << mask << '\n';
    }
  }
  // The workbooks, read and written by the program itself.
  for (const int type : kWorkbookTypes) {
    const std::string mask(WorkbookFileMask(type));
    if (json) {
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
  if (json) out << Dump(list) << '\n';
  return kExitOk;
}

}  // namespace tarvex::cli

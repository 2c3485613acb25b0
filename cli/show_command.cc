// `tarvex-cli show`: the records of a source as a conversion reads them.
#include <nlohmann/json.hpp>

#include "cli/cli_commands.h"
#include "cli/command_support.h"
#include "engine/plu_table.h"
#include "text/localized_strings.h"
#include "text/record_text.h"

namespace tarvex::cli {

int ShowRecords(const CountryRules& rules, const ShowOptions& options,
                const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  const SourceFile file =
      AnalyseNamedSource(rules, options.source, options.csv, options.from, &stop);
  const SourceAnalysis& source = file.analysis;
  if (const std::uint32_t refusal = RefusalOf(source.status)) {
    return RefuseSource(rules, err, refusal, source, options.source);
  }
  const int chosen = ChooseSourceType(rules, file, options.from, "--from", false, err);
  if (chosen < 0) return kExitRefusedSource;
  const int from = file.ReadingType(chosen);
  if (source.status != SourceStatus::kImage || !source.Recognises(from)) {
    // An OrvikB file has no records of the canonical kind: it is exported.
    return Refuse(rules, err, kStrBadSource, kExitRefusedSource);
  }
  SayLooksSeparated(source, err);

  const int limit = options.limit >= 0 ? options.limit : (options.json ? -1 : 20);
  if (options.json) {
    // Record by record, so that memory stays small whatever the count; a
    // stop request ends the array early (the exit status says so).
    auto table =
        CPLUTable::OpenSource(rules, from, source.Image(), TextOptions::ForSource(source.options));
    PLURecord record{};
    out << '[';
    for (std::size_t shown = 0;
         (limit < 0 || shown < static_cast<std::size_t>(limit)) &&
         !stop.load(std::memory_order_relaxed) && table->ReadRecord(record) == kRecordMoved;
         ++shown) {
      nlohmann::ordered_json object;
      for (const RecordMember& member : RecordMembers()) {
        switch (member.kind) {
          case MemberKind::kText:
            object[member.name] = MemberTextUtf8(rules, record, member);
            break;
          case MemberKind::kReal: object[member.name] = RealOf(record, member); break;
          case MemberKind::kInteger: object[member.name] = IntegerOf(record, member); break;
        }
      }
      if (shown > 0) out << ',';
      out << Dump(object);
      if (!out) break;
    }
    out << "]\n";
    return kExitOk;
  }

  // The table: the members the source type carries, the main ones first.
  const TextTable table =
      RecordPreview(rules, from, source.Image(), source.options, static_cast<std::size_t>(limit));
  PrintAligned(table, false, out);
  return kExitOk;
}

}  // namespace tarvex::cli

/*
 * Compares two tables by reading each into a list of display strings, sorting both lists by PLU
 * number and walking them together. DiffTables first settles which members both sides hold;
 * ReadSide then shows just those, so that an index into the values or keys means the same member
 * on either side. The resulting TableDiff is laid out by DiffTextTable or TableDiffJson, neither
 * of which goes back to the sources.
 */
#include "text/table_diff.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/catalogue.h"
#include "engine/padding.h"
#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "engine/table_update.h"
#include "text/record_text.h"

namespace tarvex {
namespace {

// The members compared: those both sides' layouts carry (a member written
// by no field, such as where a name was read from, is not compared).
struct Comparison {
  std::vector<const RecordMember*> members;
  std::vector<std::string> notCompared;
};

// A side holds a member when its layout carries it and the side does not list it as missing. Held
// by both, it is compared; by one, it is named in notCompared; by neither, it is dropped without
// mention.
Comparison MembersToCompare(const CountryRules& rules, const DiffSource& sideA,
                            const DiffSource& sideB) {
  const std::vector<ProtocolEntry> a = SourceLayoutOf(rules, sideA.type, sideA.image);
  const std::vector<ProtocolEntry> b = SourceLayoutOf(rules, sideB.type, sideB.image);
  Comparison comparison;
  const auto held = [](const std::vector<ProtocolEntry>& layout, const DiffSource& side,
                       const RecordMember& member) {
    return Carries(layout, member) && std::find(side.missing.begin(), side.missing.end(),
                                                MemberIndex(member)) == side.missing.end();
  };
  for (const RecordMember& member : RecordMembers()) {
    const bool inA = held(a, sideA, member);
    const bool inB = held(b, sideB, member);
    if (inA && inB) {
      // Points into the list RecordMembers() gives; the pointer travels on into the diff's field
      // changes, so that list has to outlive them.
      comparison.members.push_back(&member);
    } else if (inA || inB) {
      comparison.notCompared.emplace_back(member.name);
    }
  }
  return comparison;
}

// A record as its side shows it: the values of the compared members, and
// what of each is compared.
struct ShownRecord {
  std::uint32_t pluNumber;
  std::string name;
  std::vector<std::string> values;
  std::vector<std::string> keys;
};

// What of a value is compared: a bar code by its key (engine/record_members.h).
std::string KeyOf(const RecordMember& member, const std::string& value) {
  return member.rule == MemberRule::kBarcode ? std::string(BarcodeKey(value)) : value;
}

ShownRecord Show(const CountryRules& rules, const PLURecord& record,
                 std::span<const RecordMember* const> members, int priceDecimals) {
  ShownRecord shown{record.pluNumber, {}, {}, {}};
  // The name is looked up among all members, not just the compared ones: a record on one side only
  // is reported by name even when names are not compared.
  for (const RecordMember& member : RecordMembers()) {
    if (member.rule == MemberRule::kName) shown.name = MemberTextUtf8(rules, record, member);
  }
  shown.values.reserve(members.size());
  shown.keys.reserve(members.size());
  for (const RecordMember* member : members) {
    shown.values.push_back(MemberDisplay(rules, record, *member, priceDecimals));
    shown.keys.push_back(KeyOf(*member, shown.values.back()));
  }
  return shown;
}

// Every record of `source`, padding left out unless kept; in PLU order
// (records of one number in the order read).
std::vector<ShownRecord> ReadSide(const CountryRules& rules, const DiffSource& source,
                                  std::span<const RecordMember* const> members, bool keepPadding,
                                  const std::atomic<bool>* stop, std::size_t* records,
                                  std::size_t* padding, bool* stopped) {
  MemberSet compared;
  for (const RecordMember* member : members) {
    compared.set(MemberIndex(*member));
  }
  CPaddingTail tail(rules, source.type, source.options, compared);
  std::vector<ShownRecord> shown;
  auto table = CPLUTable::OpenSource(rules, source.type, source.image,
                                     TextOptions::ForSource(source.options));
  PLURecord record{};
  while (table->ReadRecord(record) == kRecordMoved) {
    // Looked at once per record, before counting, so the record at hand when the stop is seen is
    // neither counted nor kept. Relaxed order is enough, as the flag guards no other data.
    if (stop && stop->load(std::memory_order_relaxed)) {
      *stopped = true;
      break;
    }
    ++*records;
    // The tail is given the same records in the same order as the list, which lets Start() serve
    // as an index into it.
    if (!keepPadding) tail.Add(record);
    shown.push_back(Show(rules, record, members, source.options.DecimalCount()));
  }
  // Padding is the end of the records as read.
  if (!keepPadding && !*stopped) {
    *padding = shown.size() - tail.Start();
    shown.resize(tail.Start());
  }
  // Stability matters to DiffTables, which pairs records of equal number by their position.
  std::stable_sort(shown.begin(), shown.end(), [](const ShownRecord& x, const ShownRecord& y) {
    return x.pluNumber < y.pluNumber;
  });
  return shown;
}

}  // namespace

DiffSource DiffSourceOf(const SourceAnalysis& analysis, int type) {
  // The image is held as a view, so the bytes behind it must outlive the DiffSource.
  return {type, analysis.ImageFor(type), analysis.OptionsFor(type), analysis.columns.missing};
}

TableDiff DiffTables(const CountryRules& rules, const DiffSource& a, const DiffSource& b,
                     bool keepPadding, const std::atomic<bool>* stop) {
  TableDiff diff;
  const Comparison comparison = MembersToCompare(rules, a, b);
  diff.notCompared = comparison.notCompared;
  // Both readings share one stopped flag: once A was stopped, B's padding is not cut either. The
  // lists are still merged, so a diff with stopped set rests on partial tables.
  const std::vector<ShownRecord> left = ReadSide(rules, a, comparison.members, keepPadding, stop,
                                                 &diff.recordsA, &diff.paddingA, &diff.stopped);
  const std::vector<ShownRecord> right = ReadSide(rules, b, comparison.members, keepPadding, stop,
                                                  &diff.recordsB, &diff.paddingB, &diff.stopped);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < left.size() || j < right.size()) {
    // The end of a list is tested before its element is touched. With 1, 2, 2 in A and 2, 3 in B,
    // 1 is only in A, the first 2s pair up, the second 2 is only in A and 3 only in B.
    if (j == right.size() || (i < left.size() && left[i].pluNumber < right[j].pluNumber)) {
      diff.onlyInA.push_back({left[i].pluNumber, left[i].name});
      ++i;
    } else if (i == left.size() || right[j].pluNumber < left[i].pluNumber) {
      diff.onlyInB.push_back({right[j].pluNumber, right[j].name});
      ++j;
    } else {
      RecordChange change{left[i].pluNumber, {}};
      for (std::size_t m = 0; m < comparison.members.size(); ++m) {
        // Keys decide but values are reported, so bar codes written differently with one key are
        // no change.
        if (left[i].keys[m] != right[j].keys[m]) {
          change.fields.push_back({comparison.members[m], left[i].values[m], right[j].values[m]});
        }
      }
      if (!change.fields.empty()) diff.changed.push_back(std::move(change));
      ++i;
      ++j;
    }
  }
  return diff;
}

TextTable DiffTextTable(const CTextSource& texts, const TableDiff& diff, const std::string& titleA,
                        const std::string& titleB) {
  const std::string onlyInA = texts(kStrOnlyInA);
  const std::string onlyInB = texts(kStrOnlyInB);
  // The number is kept beside its text for sorting: as text, "10" would come before "9".
  struct Row {
    std::uint32_t plu;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;
  for (const RecordOnOneSide& r : diff.onlyInA) {
    rows.push_back({r.pluNumber, {std::to_string(r.pluNumber), onlyInA, r.name, ""}});
  }
  for (const RecordOnOneSide& r : diff.onlyInB) {
    rows.push_back({r.pluNumber, {std::to_string(r.pluNumber), onlyInB, "", r.name}});
  }
  for (const RecordChange& change : diff.changed) {
    for (const FieldChange& f : change.fields) {
      rows.push_back({change.pluNumber,
                      {std::to_string(change.pluNumber), texts.Member(*f.member), f.a, f.b}});
    }
  }
  // Rows were added by kind; a stable sort gathers them by number and keeps the fields of a change
  // in their order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& x, const Row& y) { return x.plu < y.plu; });
  TextTable table;
  table.columns = {texts(kStrPluColumn), texts(kStrFieldColumn), titleA, titleB};
  table.numeric = {true, false, false, false};
  for (Row& row : rows) table.rows.push_back(std::move(row.cells));
  return table;
}

namespace {

nlohmann::ordered_json OneSideJson(const std::vector<RecordOnOneSide>& records) {
  // Made an array explicitly, so that no records give [] and not null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RecordOnOneSide& r : records) {
    list.push_back({{"pluNumber", r.pluNumber}, {"name", r.name}});
  }
  return list;
}

}  // namespace

nlohmann::ordered_json TableDiffJson(const TableDiff& diff, const std::string& fileA, int typeA,
                                     const std::string& fileB, int typeB) {
  nlohmann::ordered_json changed = nlohmann::ordered_json::array();
  for (const RecordChange& change : diff.changed) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const FieldChange& f : change.fields) {
      // Uses the member's own name where the text table asks the text source, so this key does not
      // vary with the language.
      fields.push_back({{"member", f.member->name}, {"a", f.a}, {"b", f.b}});
    }
    changed.push_back({{"pluNumber", change.pluNumber}, {"fields", std::move(fields)}});
  }
  const auto side = [](const std::string& file, int type, std::size_t records,
                       std::size_t padding) {
    return nlohmann::ordered_json{
        {"file", file}, {"type", type}, {"records", records}, {"paddingLeftOut", padding}};
  };
  return {{"same", diff.Same()},
          {"a", side(fileA, typeA, diff.recordsA, diff.paddingA)},
          {"b", side(fileB, typeB, diff.recordsB, diff.paddingB)},
          {"notCompared", diff.notCompared},
          {"onlyInA", OneSideJson(diff.onlyInA)},
          {"onlyInB", OneSideJson(diff.onlyInB)},
          {"changed", std::move(changed)}};
}

}  // namespace tarvex

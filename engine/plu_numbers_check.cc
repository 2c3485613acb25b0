/*
 * Refuses a table in which no record has a PLU number other than 0, and can otherwise report its
 * empty number items. The CSV layout is first reduced to its PLU-number and price columns, and one
 * pass over the image then notes for each which records left it empty and whether one filled it.
 * Events wait until that pass is over, because only then is it known whether a column holds a
 * value at all.
 */
#include "engine/plu_numbers_check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/loss_event_builder.h"
#include "engine/record_members.h"
#include "engine/text_lines.h"
#include "fields/csv_item.h"

namespace tarvex {
namespace {

// A PLU-number or price column of the CSV type's layout, as its items are met.
struct NumberColumn {
  std::size_t item;
  const RecordMember* member;
  std::vector<std::uint32_t> empty;  // records, from 1
  bool held = false;                 // a value in some record
};

// Items are numbered from 0 across all entries before the terminator, so the columns come out in
// ascending item order, which the single forward walk in ScanNumberColumns relies on.
std::vector<NumberColumn> NumberColumns(const CountryRules& rules) {
  std::vector<NumberColumn> columns;
  std::size_t item = 0;
  for (const ProtocolEntry& entry : LayoutOf(rules, kCsvType)) {
    if (entry.kind == kKindEnd) break;
    if (entry.fieldId == kFieldPluNumber || entry.fieldId == kFieldPrice) {
      columns.push_back({item, MemberOfField(entry.fieldId), {}, false});
    }
    ++item;
  }
  return columns;
}

// Walks the records of `image` as the CSV type counts them (blank lines
// are none) into `columns`; returns how many there were and whether one
// had a PLU number other than 0.
std::pair<std::uint32_t, bool> ScanNumberColumns(std::span<const std::uint8_t> image,
                                                 const CsvOptions& options,
                                                 std::vector<NumberColumn>& columns) {
  const char separator = static_cast<char>(options.itemSeparator);
  std::uint32_t record = 0;
  bool pluNumber = false;
  ForEachRecord(
      image, separator, static_cast<char>(options.stringSeparator), [&](std::string_view line) {
        if (std::all_of(line.begin(), line.end(),
                        [separator](char c) { return csv_item::IsEmptyRowByte(c, separator); })) {
          return true;
        }
        ++record;
        std::size_t at = 0;
        auto column = columns.begin();
        csv_item::ForEachItem(line, DialectOf(options), [&](const csv_item::Item& item) {
          const std::string_view text = item.raw;
          // The comparison itself advances the item count, so skipped items are counted too: with
          // columns at items 0 and 3, items 1 and 2 return here and item 3 matches. A line that
          // ends early leaves its remaining columns neither empty nor held.
          if (column == columns.end() || column->item != at++) return;
          if (text.empty()) {
            column->empty.push_back(record);
          } else {
            column->held = true;
          }
          if (column->member->rule == MemberRule::kPluNumber) {
            std::uint64_t number = 0;
            // The result needs no test: number stays 0 when the text does not start with a digit,
            // while "12x" gives 12 and counts as a PLU number.
            std::from_chars(text.data(), text.data() + text.size(), number);
            pluNumber = pluNumber || number != 0;
          }
          ++column;
        });
        return true;
      });
  return {record, pluNumber};
}

}  // namespace

bool RefuseWithoutPluNumbers(const CountryRules& rules, SourceAnalysis& analysis,
                             std::string_view reason, bool emptyItemEvents) {
  if (analysis.status != SourceStatus::kImage ||
      (analysis.columns.Active() && !analysis.columns.HasPluNumber())) {
    return false;
  }
  std::vector<NumberColumn> columns = NumberColumns(rules);
  const auto [records, pluNumber] = ScanNumberColumns(analysis.Image(), analysis.options, columns);
  // Has to precede the next test: with no records pluNumber is false too, and an empty table would
  // be refused.
  if (records == 0) return false;
  if (!pluNumber) {
    analysis.status = SourceStatus::kCannotOpen;
    analysis.matches.clear();
    analysis.reason = std::string(reason);
    return true;
  }
  if (!emptyItemEvents) return false;
  CLossEventBuilder events(analysis.readingEvents);
  for (const NumberColumn& column : columns) {
    if (!column.held) continue;  // a table without the column: its default
    for (const std::uint32_t empty : column.empty) {
      events.AddBeforeRecord(LossEvent::kNotANumber, empty, column.member);
    }
  }
  // False even when events were added, since they do not refuse the table.
  return false;
}

}  // namespace tarvex

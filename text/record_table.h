// Tables of text for people: the first records of a source as its type
// reads them (the record preview), and the events of a loss report.
#ifndef TARVEX_TEXT_RECORD_TABLE_H_
#define TARVEX_TEXT_RECORD_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/loss_report.h"

namespace tarvex {

// Column titles and rows, every cell UTF-8.
struct TextTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> numeric;  // per column: right-aligned
};

// At most `limit` records of `image` read as source `type` (only those are
// decoded), one column per member the type carries, the main ones first.
TextTable RecordPreview(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
                        const CsvOptions& options, std::size_t limit);

// One row per loss event: record, PLU number, field, kind, before, after.
TextTable LossTable(const CountryRules& rules, const LossReport& report, int priceDecimals);

// `value` with a comma between thousands: 1234 -> "1,234".
std::string WithThousands(std::uint64_t value);

}  // namespace tarvex

#endif  // TARVEX_TEXT_RECORD_TABLE_H_

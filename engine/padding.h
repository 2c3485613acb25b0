// Padding records: those a register type's writer fills a destination up
// with to its size class (finalize methods 1 and 3), and so the empty
// records of a register image. Reading tells them from the records a user
// holds, so that a workbook leaves them out, `show` marks them and `diff`
// compares a table with its conversion the same whichever side holds them.
#ifndef TARVEX_ENGINE_PADDING_H_
#define TARVEX_ENGINE_PADDING_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/plu_record.h"
#include "engine/record_members.h"

namespace tarvex {

// Whether the writer of `type` pads to a size class.
bool PadsRecords(const CountryRules& rules, int type);

// The PLU numbers padding records take, one after the other: the smallest
// that no record written before them holds, ascending, so that a register
// never sees two items under one number.
class CPaddingNumbers {
 public:
  explicit CPaddingNumbers(std::vector<std::uint32_t> taken);
  std::uint32_t Next();

 private:
  std::vector<std::uint32_t> m_taken;  // sorted
  std::size_t m_next = 0;
  std::uint32_t m_number = 0;
};

// Finds the padding at the end of a table's records, handed in the order
// read. A record is padding only where it is exactly what a padding writer
// would have put there: the records from some position k to the end are
// the padding records of k records (their numbers as CPaddingNumbers gives
// them after the numbers before k, their members as padding records read
// back, through the register type and the source's own), and their count
// makes the k records up to a size class of a padded type. A source of
// another type (a CSV of a register image) holds the same padding, read
// back through the register type first. A record a user holds is never
// taken for padding unless it is indistinguishable from it.
class CPaddingTail {
 public:
  // Records read as `type` with `options`; only `members` are compared
  // (those both sides of a comparison carry), the PLU number and the name
  // always.
  CPaddingTail(const CountryRules& rules, int type, const CsvOptions& options, MemberSet members);

  void Add(const PLURecord& record);
  std::uint32_t Records() const { return m_count; }
  // Where the padding starts: Records() when there is none.
  std::uint32_t Start();

 private:
  // The padding record as read back from `origin` and then from the
  // source's type; none when `origin` cannot be written or read.
  const std::optional<PLURecord>& Template(int origin);
  bool LooksLike(const PLURecord& record, const PLURecord& padding) const;
  bool NumberedFrom(std::size_t k) const;

  const CountryRules& m_rules;
  int m_type;
  CsvOptions m_options;
  MemberSet m_members;
  // The records, while they are few enough to be padded: no size class
  // passes LargestSizeClass, so that a longer table holds no padding.
  std::vector<PLURecord> m_records;
  std::uint32_t m_count = 0;
  std::vector<std::optional<std::optional<PLURecord>>> m_templates;  // by origin type
  std::optional<std::uint32_t> m_start;
};

// The padding start of the records of `image` read as `type` (see
// CPaddingTail), every member the type carries compared; `*records`, when
// given, is the count of records read.
std::uint32_t PaddingStart(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
                           const CsvOptions& options, std::uint32_t* records = nullptr);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_PADDING_H_

/*
 * Finds where the filler records at the end of a table begin by producing such a record and
 * comparing. PaddingStart reads the image and hands its records to CPaddingTail::Add; Start then
 * goes through the types whose writers pad. For each, Template writes a sample record to memory
 * and reads it back, LooksLike walks back over the matching tail, and NumberedFrom checks the PLU
 * numbers through CPaddingNumbers. All Add calls must come before Start, which keeps its first
 * answer.
 */
#include "engine/padding.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/catalogue.h"
#include "engine/file_io.h"
#include "engine/plu_except.h"
#include "engine/plu_table.h"
#include "fields/codec_errors.h"

namespace tarvex {
namespace {

// Tries of a later start when the numbers from the first one do not follow
// the writer's: each costs a pass over the records, and a table needing
// more holds records no writer made in that order.
constexpr std::size_t kMaxStartTries = 16;

// A name longer than any "PLU <number>": read back, it shows how much of
// one the type keeps.
constexpr char kLongestPaddingName[] = "PLU 4294967295";

// `record` written as `type` into memory and read back; none when the type
// cannot do either.
std::optional<PLURecord> ReadBack(const CountryRules& rules, int type, const PLURecord& record,
                                  const CsvOptions& options) {
  CMemoryTarget memory;
  try {
    auto table = CPLUTable::OpenDestination(rules, type, "padding",
                                            TextOptions::ForDestination(options), memory);
    if (table->WriteRecord(record) != kRecordMoved || !table->Publish()) return std::nullopt;
  } catch (const CPLUexcept&) {
    return std::nullopt;
  } catch (const CMemoryErrors&) {
    return std::nullopt;
  }
  const auto written = memory.Files().find("padding");
  if (written == memory.Files().end()) return std::nullopt;
  std::vector<std::uint8_t> image = written->second;
  image.push_back(0);  // as a loaded source ends
  PLURecord back{};
  try {
    // The span leaves out the zero byte just appended, so it lies directly behind the data without
    // counting as part of it.
    auto table = CPLUTable::OpenSource(rules, type, std::span(image).first(image.size() - 1),
                                       TextOptions::ForSource(options));
    if (table->ReadRecord(back) != kRecordMoved) return std::nullopt;
  } catch (const CMemoryErrors&) {
    return std::nullopt;
  }
  return back;
}

}  // namespace

bool PadsRecords(const CountryRules& rules, int type) {
  const int method = FinalizeMethod(rules, type);
  return method == kFinalPad || method == kFinalPadAndTrailer;
}

CPaddingNumbers::CPaddingNumbers(std::vector<std::uint32_t> taken) : m_taken(std::move(taken)) {
  std::sort(m_taken.begin(), m_taken.end());
}

// Both the number and the position in the sorted list only move forward, so a run of calls passes
// over the list once. With 1, 2 and 4 taken, the first call steps over 1 and 2 and gives 3, the
// next steps over 4 and gives 5. Duplicates and zeros in the list are passed without raising the
// number.
std::uint32_t CPaddingNumbers::Next() {
  for (++m_number; m_next < m_taken.size() && m_taken[m_next] <= m_number; ++m_next) {
    if (m_taken[m_next] == m_number) ++m_number;
  }
  return m_number;
}

CPaddingTail::CPaddingTail(const CountryRules& rules, int type, const CsvOptions& options,
                           MemberSet members)
    : m_rules(rules),
      m_type(type),
      m_options(options),
      m_members(members),
      m_templates(kConversionTypeCount) {}

void CPaddingTail::Add(const PLURecord& record) {
  // The count goes on past the limit while the records are dropped; Start sees the two differ and
  // reports no padding.
  if (++m_count <= LargestSizeClass()) {
    m_records.push_back(record);
  } else if (!m_records.empty()) {
    m_records = {};
  }
}

const std::optional<PLURecord>& CPaddingTail::Template(int origin) {
  // The outer optional says whether this origin was tried, the inner one whether the trip
  // succeeded, so a failed origin is not written again.
  std::optional<std::optional<PLURecord>>& slot = m_templates[static_cast<std::size_t>(origin)];
  if (!slot) {
    PLURecord padding = PaddingRecord(1);
    std::memset(padding.name, 0, sizeof padding.name);
    std::memcpy(padding.name, kLongestPaddingName, sizeof kLongestPaddingName - 1);
    std::optional<PLURecord> back = ReadBack(m_rules, origin, padding, m_options);
    // A source of another type went through two conversions, so the sample must lose whatever both
    // of them lose.
    if (back && origin != m_type) back = ReadBack(m_rules, m_type, *back, m_options);
    slot = back;
  }
  return *slot;
}

bool CPaddingTail::LooksLike(const PLURecord& record, const PLURecord& padding) const {
  const std::span<const RecordMember> members = RecordMembers();
  for (std::size_t m = 0; m < members.size(); ++m) {
    const RecordMember& member = members[m];
    if (member.rule == MemberRule::kName) {
      // "PLU <number>" as the template shows how much of it the types keep.
      const std::string_view held = TextOf(padding, member);
      // If the types keep 10 characters, the template holds "PLU 429496"; record 12345678 must
      // then be named "PLU 123456", its full name cut to the same length.
      std::string name(held.substr(0, std::min<std::size_t>(held.size(), 4)));
      name += std::to_string(record.pluNumber);
      if (TextOf(record, member) != std::string_view(name).substr(0, held.size())) return false;
    } else if (member.rule != MemberRule::kPluNumber && m_members[m]) {
      const auto* a = reinterpret_cast<const std::uint8_t*>(&record) + member.offset;
      const auto* b = reinterpret_cast<const std::uint8_t*>(&padding) + member.offset;
      if (std::memcmp(a, b, member.size) != 0) return false;
    }
  }
  return true;
}

// Takes the first k records as the user's and requires the rest to carry the numbers a writer
// would give out next. Numbers 1, 2, 5, 3, 4 pass with k = 3, since 3 and 4 are the smallest ones
// free.
bool CPaddingTail::NumberedFrom(std::size_t k) const {
  std::vector<std::uint32_t> taken;
  taken.reserve(k);
  for (std::size_t i = 0; i < k; ++i) taken.push_back(m_records[i].pluNumber);
  CPaddingNumbers numbers(std::move(taken));
  for (std::size_t i = k; i < m_records.size(); ++i) {
    if (m_records[i].pluNumber != numbers.Next()) return false;
  }
  return true;
}

std::uint32_t CPaddingTail::Start() {
  if (m_start) return *m_start;
  // Set beforehand to the record count, which means no padding, so the early return below leaves a
  // valid answer.
  m_start = m_count;
  const std::size_t n = m_records.size();
  if (n != m_count) return *m_start;
  std::size_t best = n;
  const auto classOf = [&](int origin, std::size_t k) {
    return GetNextFinalPLUCount(m_rules, origin, static_cast<std::uint32_t>(k));
  };
  for (int origin = 0; origin < kConversionTypeCount && n > 1; ++origin) {
    // At least one record before the padding, and the count its size class.
    if (!PadsRecords(m_rules, origin) || classOf(origin, n - 1) != static_cast<int>(n)) continue;
    const std::optional<PLURecord>& padding = Template(origin);
    if (!padding) continue;
    std::size_t k = n;
    // Walks back while records match the template and k - 1 records would still be filled up to n;
    // k stays at least 1.
    while (k > 1 && classOf(origin, k - 1) == static_cast<int>(n) &&
           LooksLike(m_records[k - 1], *padding)) {
      --k;
    }
    // A user's own record can look like padding and make k too small, so later starts are tried
    // until the numbers fit. Only a start before the best so far is accepted, so the earliest one
    // found over all origins wins.
    for (std::size_t tries = 0; k < std::min(best, n) && tries < kMaxStartTries; ++k, ++tries) {
      if (NumberedFrom(k)) {
        best = k;
        break;
      }
    }
  }
  m_start = static_cast<std::uint32_t>(best);
  return *m_start;
}

std::uint32_t PaddingStart(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
                           const CsvOptions& options, std::uint32_t* records) {
  const std::vector<ProtocolEntry> layout = LayoutOf(rules, type);
  MemberSet members = MembersCarried(layout);
  // A type without layout entries names no members, so all of them are compared.
  if (layout.empty()) members.set();
  CPaddingTail tail(rules, type, options, members);
  auto table = CPLUTable::OpenSource(rules, type, image, TextOptions::ForSource(options));
  // More records than any size class: no padding, and nothing to read.
  if (const int count = table->RecordCount(); count > static_cast<int>(LargestSizeClass())) {
    if (records) *records = static_cast<std::uint32_t>(count);
    return static_cast<std::uint32_t>(count);
  }
  PLURecord record{};
  while (table->ReadRecord(record) == kRecordMoved) tail.Add(record);
  if (records) *records = tail.Records();
  return tail.Start();
}

}  // namespace tarvex

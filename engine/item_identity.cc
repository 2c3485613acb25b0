#include "engine/item_identity.h"

#include <bit>
#include <cstring>

#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "fields/codec_errors.h"

namespace tarvex {
namespace {

// More significant digits than this do not fit the 64-bit key.
constexpr std::size_t kMaxKeyDigits = 19;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The form of a GS1 code of `significant` digits in a field of `length`.
const char* FormOf(std::size_t length, std::size_t significant) {
  if (length != 8 && (length < 12 || length > 14)) return nullptr;
  if (significant < 8) return nullptr;
  if (significant == 8) return "EAN-8";
  if (significant <= 12) return "UPC-A";
  return significant == 13 ? "EAN-13" : "GTIN-14";
}

LossEvent IdentityEvent(const PLURecord& record, std::uint32_t ordinal, int field,
                        LossEvent::Kind kind, std::string line, LossDetail detail) {
  LossEvent event;
  event.record = ordinal;
  event.pluNumber = record.pluNumber;
  event.member = MemberOfField(field);
  event.kind = kind;
  event.before = event.after = record;
  event.line = std::move(line);
  event.detail = std::move(detail);
  return event;
}

}  // namespace

char GsOneCheckDigit(std::string_view digits) {
  // Weights 3 and 1 alternate from the digit before the check digit on, so
  // zeros in front change nothing.
  unsigned sum = 0;
  bool three = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, three = !three) {
    sum += static_cast<unsigned>(*it - '0') * (three ? 3u : 1u);
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

CheckDigitClaim ClaimOf(std::string_view code) {
  code = Trimmed(code);
  if (!AllDigits(code)) return {};
  // A field wider than any GS1 code holds one behind zeros.
  while (code.size() > 14 && code.front() == '0') code.remove_prefix(1);
  const std::size_t zeros = code.find_first_not_of('0');
  if (zeros == std::string_view::npos) return {};
  CheckDigitClaim claim;
  claim.form = FormOf(code.size(), code.size() - zeros);
  if (!claim.form) return {};
  claim.expected = GsOneCheckDigit(code.substr(0, code.size() - 1));
  claim.found = code.back();
  return claim;
}

CFirstHolders::CFirstHolders(std::size_t expected) {
  // Room for twice the records expected, so that probes stay short.
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(64, 2 * expected));
  m_slots.assign(capacity, Slot{});
  m_shift = 64 - std::countr_zero(capacity);
}

const CFirstHolders::Holder* CFirstHolders::FindOrAdd(std::uint64_t key, Holder holder) {
  const std::uint64_t stored = key + 1;
  const std::size_t mask = m_slots.size() - 1;
  // Fibonacci hashing: the multiplier's top bits spread consecutive numbers.
  for (std::size_t i = (stored * 0x9E3779B97F4A7C15ull) >> m_shift;; i = (i + 1) & mask) {
    Slot& slot = m_slots[i];
    if (slot.key == stored) return &slot.holder;
    if (slot.key == 0) {
      slot = {stored, holder};
      if (++m_used * 2 > m_slots.size()) Grow();
      return nullptr;
    }
  }
}

void CFirstHolders::Grow() {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(old.size() * 2, Slot{});
  --m_shift;
  m_used = 0;
  for (const Slot& slot : old) {
    if (slot.key != 0) FindOrAdd(slot.key - 1, slot.holder);
  }
}

CItemIdentityCheck::CItemIdentityCheck(std::size_t expected)
    : m_plus(expected), m_codes(expected) {}

void CItemIdentityCheck::Read(const PLURecord& record, std::uint32_t ordinal,
                              std::vector<LossEvent>& events) {
  const CFirstHolders::Holder self{ordinal, record.pluNumber};
  if (const CFirstHolders::Holder* first = m_plus.FindOrAdd(record.pluNumber, self)) {
    events.push_back(IdentityEvent(record, ordinal, kFieldPluNumber, LossEvent::kDuplicatePlu,
                                   std::to_string(record.pluNumber),
                                   {LossDetail::kAlsoRecord, {std::to_string(first->record)}}));
  }
  if (record.barcode[0] == 0) return;
  const std::string_view held(
      reinterpret_cast<const char*>(record.barcode),
      strnlen(reinterpret_cast<const char*>(record.barcode), sizeof record.barcode));
  const std::string_view code = Trimmed(held);
  const std::size_t zeros = code.find_first_not_of('0');
  if (zeros == std::string_view::npos) return;  // no code: nothing, or zeros
  const std::string_view significant = code.substr(zeros);
  const CFirstHolders::Holder* first = nullptr;
  if (significant.size() <= kMaxKeyDigits && AllDigits(significant)) {
    std::uint64_t value = 0;
    for (const char c : significant) value = value * 10 + static_cast<unsigned>(c - '0');
    first = m_codes.FindOrAdd(value, self);
  } else {
    const auto [at, added] = m_otherCodes.try_emplace(std::string(significant), self);
    if (!added) first = &at->second;
  }
  if (first) {
    events.push_back(IdentityEvent(
        record, ordinal, kFieldBarcode, LossEvent::kDuplicateBarcode, std::string(held),
        {LossDetail::kAlsoRecordPlu,
         {std::to_string(first->record), std::to_string(first->pluNumber)}}));
  }
  if (const CheckDigitClaim claim = ClaimOf(code); claim.Claims() && !claim.Valid()) {
    events.push_back(IdentityEvent(record, ordinal, kFieldBarcode, LossEvent::kCheckDigit,
                                   std::string(held),
                                   {LossDetail::kCheckDigit, {claim.form, {claim.expected}}}));
  }
}

std::vector<LossEvent> ItemIdentityEvents(const CountryRules& rules, int type,
                                          std::span<const std::uint8_t> image,
                                          const CsvOptions& options) {
  std::vector<LossEvent> events;
  auto table = CPLUTable::OpenSource(rules, type, image, TextOptions::ForSource(options));
  CItemIdentityCheck check(static_cast<std::size_t>(std::max(table->RecordCount(), 0)));
  PLURecord record{};
  try {
    while (table->ReadRecord(record) == kRecordMoved) {
      check.Read(record, static_cast<std::uint32_t>(table->RecordsDone()), events);
    }
  } catch (const CMemoryErrors&) {
    // What was read until then is what can be said.
  }
  return events;
}

}  // namespace tarvex

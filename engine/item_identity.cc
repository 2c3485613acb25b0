#include "engine/item_identity.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "fields/codec_errors.h"

namespace tarvex {
namespace {

// More significant digits than this do not fit the 64-bit key.
constexpr std::size_t kMaxKeyDigits = 19;

// The form of a GS1 code of `significant` digits in a field of `length`.
const char* FormOf(std::size_t length, std::size_t significant) {
  static constexpr const char* kForms[] = {"EAN-8", "UPC-A",  "UPC-A",  "UPC-A",
                                           "UPC-A", "EAN-13", "GTIN-14"};
  if (significant < 8 || significant > 14 || (length != 8 && (length < 12 || length > 14))) {
    return nullptr;
  }
  return kForms[significant - 8];
}

// The GS1 check digit of digits whose sums by the parity of their place
// are `sums`, the check digit's own place having parity `last`: weights 3
// and 1 alternate from the digit before the check digit on, so zeros in
// front change nothing.
char CheckDigitOf(const unsigned (&sums)[2], std::size_t last) {
  const unsigned rest = (sums[last & 1] + 3 * sums[(last & 1) ^ 1]) % 10;
  return static_cast<char>('0' + (rest == 0 ? 0 : 10 - rest));
}

// One pass over a bar code as a table holds it, for both checks: it runs
// for every record read, so its digits go eight at a time and it ends at
// the code's end, a zero byte, without measuring the text first.
struct CodeScan {
  std::string_view code;    // without the spaces around it
  bool digits = false;      // nothing but digits, at least one
  std::size_t zeros = 0;    // the leading zeros
  std::uint64_t value = 0;  // the digits as a number, while at most kMaxKeyDigits are significant
  unsigned sums[2] = {};    // digits by the parity of their place, the last one left out

  std::size_t Significant() const { return code.size() - zeros; }
};

// Eight bytes are read into a number with the first byte in its lowest.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kPowersOfTen[9] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};

// The digits at the start of eight bytes (the first in the lowest): how
// many, their value, and their sums by the parity of their place.
struct DigitRun {
  unsigned count;
  std::uint64_t value;
  unsigned sums;  // the even places' in the low byte, the odd ones' in the next
};

DigitRun DigitsOf(std::uint64_t bytes) {
  // A byte below '0' borrows from those after it, and one above '9'
  // carries into them: neither changes the bytes before the first of them.
  const std::uint64_t t = bytes - kEveryByte * '0';
  const std::uint64_t notDigit = ((t + kEveryByte * 0x76) | t) & (kEveryByte * 0x80);
  DigitRun run{static_cast<unsigned>(notDigit ? std::countr_zero(notDigit) / 8 : 8), 0, 0};
  if (run.count == 0) return run;
  const std::uint64_t d = run.count == 8 ? t : t & ((std::uint64_t{1} << (8 * run.count)) - 1);
  // The even places in the low bytes of the 16-bit lanes, the odd ones in
  // the high bytes: one multiplication sums both (at most 36 each).
  run.sums = static_cast<unsigned>((d * 0x0001000100010001ull) >> 48);
  // Eight digits into a number in three multiplications, the first digit
  // the most significant: fewer are moved up behind zeros.
  std::uint64_t v = d << (8 * (8 - run.count));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  run.value = v;
  return run;
}

// `held` may go on past the code's terminating zero byte.
CodeScan ScanCode(std::string_view held) {
  CodeScan scan;
  const char* p = held.data();
  const std::size_t n = held.size();
  std::size_t start = 0;
  while (start < n && p[start] == ' ') ++start;
  std::size_t i = start;
  while (i < n && p[i] == '0') ++i;
  scan.zeros = i - start;
  // By the parity of the place from the first significant digit, packed as
  // DigitRun::sums: a code of 40 digits sums to 180 at most in each.
  unsigned sums = 0;
  std::uint64_t value = 0;
  for (;;) {
    std::uint64_t bytes = 0;  // zero bytes past the end: no digits
    if (i + 8 <= n) {
      std::memcpy(&bytes, p + i, 8);  // one load
    } else {
      std::memcpy(&bytes, p + i, n - i);
    }
    const DigitRun run = DigitsOf(bytes);
    value = value * kPowersOfTen[run.count] + run.value;
    sums += run.sums;
    i += run.count;
    if (run.count < 8 || i == n) break;
  }
  std::size_t end = i;  // past the digits and the spaces after them
  if (end < n && p[end] == ' ') {
    while (end < n && p[end] == ' ') ++end;
  }
  const bool ended = end == n || p[end] == 0;
  std::size_t last = i;  // past the code
  if (!ended) {
    // Other characters: the code runs to the zero byte.
    while (end < n && p[end] != 0) ++end;
    last = end;
    while (last > start && p[last - 1] == ' ') --last;
  }
  scan.code = std::string_view(p + start, last - start);
  scan.digits = ended && i > start;
  if (!scan.digits) return scan;
  scan.value = value;
  const std::size_t parity = (start + scan.zeros) & 1;
  scan.sums[parity] = sums & 0xFF;
  scan.sums[parity ^ 1] = sums >> 8;
  scan.sums[(i - 1) & 1] -= static_cast<unsigned>(p[i - 1] - '0');
  return scan;
}

CheckDigitClaim ClaimOfScan(const CodeScan& scan) {
  if (!scan.digits) return {};
  // A field wider than any GS1 code holds one behind zeros.
  std::size_t length = scan.code.size();
  if (length > 14 && scan.Significant() <= 14) length = 14;
  CheckDigitClaim claim;
  claim.form = FormOf(length, scan.Significant());
  if (!claim.form) return {};
  claim.expected = CheckDigitOf(scan.sums, scan.code.size() - 1);
  claim.found = scan.code.back();
  return claim;
}

// The bar code as the record holds it, spaces included.
std::string_view HeldText(const char* barcode) {
  return {barcode, strnlen(barcode, sizeof PLURecord::barcode)};
}

}  // namespace

char GsOneCheckDigit(std::string_view digits) {
  unsigned sums[2] = {};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    sums[i & 1] += static_cast<unsigned>(digits[i] - '0');
  }
  return CheckDigitOf(sums, digits.size());
}

CheckDigitClaim ClaimOf(std::string_view code) { return ClaimOfScan(ScanCode(code)); }

CFirstHolders::CFirstHolders(std::size_t expected) {
  // Room for twice the records expected, so that probes stay short.
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(64, 2 * expected));
  m_slots.assign(capacity, Slot{});
  m_shift = 64 - std::countr_zero(capacity);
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

CItemIdentityCheck::CItemIdentityCheck(std::size_t expected) : m_plus(0), m_codes(expected) {}

void CItemIdentityCheck::Read(const PLURecord& record, std::uint32_t ordinal,
                              CLossEventBuilder& events) {
  const CFirstHolders::Holder self{ordinal, record.pluNumber};
  std::uint32_t firstRecord = 0;
  if (const std::uint32_t plu = record.pluNumber; plu < kDirectPlus) {
    if (plu >= m_firstOfPlu.size()) m_firstOfPlu.resize(std::bit_ceil(std::max(plu + 1, 1024u)));
    std::uint32_t& first = m_firstOfPlu[plu];
    if (first == 0) {
      first = ordinal;
    } else {
      firstRecord = first;
    }
  } else if (const CFirstHolders::Holder* first = m_plus.FindOrAdd(plu, self)) {
    firstRecord = first->record;
  }
  if (firstRecord != 0) {
    events.Add(LossEvent::kDuplicatePlu, ordinal, MemberOfField(kFieldPluNumber), record,
               {std::to_string(record.pluNumber),
                {LossDetail::kAlsoRecord, {std::to_string(firstRecord)}}});
  }
  if (record.barcode[0] == 0) return;
  const char* const bytes = reinterpret_cast<const char*>(record.barcode);
  const CodeScan scan = ScanCode(std::string_view(bytes, sizeof record.barcode));
  if (scan.Significant() == 0) return;  // no code: nothing, or zeros
  const CFirstHolders::Holder* first = nullptr;
  if (scan.digits && scan.Significant() <= kMaxKeyDigits) {
    first = m_codes.FindOrAdd(scan.value, self);
  } else {
    const auto [at, added] = m_otherCodes.try_emplace(std::string(BarcodeKey(scan.code)), self);
    if (!added) first = &at->second;
  }
  const RecordMember* barcode = MemberOfField(kFieldBarcode);
  if (first) {
    events.Add(LossEvent::kDuplicateBarcode, ordinal, barcode, record,
               {HeldText(bytes),
                {LossDetail::kAlsoRecordPlu,
                 {std::to_string(first->record), std::to_string(first->pluNumber)}}});
  }
  if (const CheckDigitClaim claim = ClaimOfScan(scan); claim.Claims() && !claim.Valid()) {
    events.Add(LossEvent::kCheckDigit, ordinal, barcode, record,
               {HeldText(bytes), {LossDetail::kCheckDigit, {claim.form, {claim.expected}}}});
  }
}

std::vector<LossEvent> ItemIdentityEvents(const CountryRules& rules, int type,
                                          std::span<const std::uint8_t> image,
                                          const CsvOptions& options) {
  std::vector<LossEvent> events;
  CLossEventBuilder builder(events);
  auto table = CPLUTable::OpenSource(rules, type, image, TextOptions::ForSource(options));
  CItemIdentityCheck check(static_cast<std::size_t>(std::max(table->RecordCount(), 0)));
  PLURecord record{};
  try {
    while (table->ReadRecord(record) == kRecordMoved) {
      check.Read(record, static_cast<std::uint32_t>(table->RecordsDone()), builder);
    }
  } catch (const CMemoryErrors&) {
    // What was read until then is what can be said.
  }
  return events;
}

}  // namespace tarvex

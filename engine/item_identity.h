// Items that are what they claim: a register sells the wrong item when two
// records share a PLU number or a bar code, and refuses a code at the till
// whose check digit is wrong (one digit mistyped in a spreadsheet). Every
// record a run reads, which is every record it writes, is looked at once;
// each finding is a loss event of its own kind, naming the record that
// held the number or code first, or the digit the code's form expects.
//
// The check digit is that of the GS1 codes: EAN-8, UPC-A (12 digits),
// EAN-13 and GTIN-14, in-store codes (prefixes 02 and 20-29) included,
// whose embedded price or weight digits are left as they are. Zeros in
// front do not change a GS1 check digit, and a register type's field pads
// every code with them (13 or 14 digits, some 18), so a code is judged by
// the length it is held in when that is a standard one, and only when at
// least eight digits are left without the zeros: a padded in-house number
// ("0000000001234") claims no form. A 14-digit field holding an EAN-13
// behind a zero is the EAN-13 and valid exactly when it is. Codes of other
// lengths, and texts that are not all digits, are not checked.
#ifndef TARVEX_ENGINE_ITEM_IDENTITY_H_
#define TARVEX_ENGINE_ITEM_IDENTITY_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/loss_event_builder.h"
#include "engine/plu_record.h"

namespace tarvex {

// The standard form a bar code claims and the check digit it should end in.
struct CheckDigitClaim {
  const char* form = nullptr;  // "EAN-8", "UPC-A", "EAN-13", "GTIN-14"; null: claims none
  char expected = 0;           // '0'-'9'
  char found = 0;              // the code's last digit

  bool Claims() const { return form != nullptr; }
  bool Valid() const { return expected == found; }
};

// What `code` (a bar code as a table holds it; spaces around it ignored)
// claims, by the rules above.
CheckDigitClaim ClaimOf(std::string_view code);

// The GS1 check digit ('0'-'9') of `digits`, the code without its last digit.
char GsOneCheckDigit(std::string_view digits);

// First holders of keys: a table of open addressing, since a node per
// record (std::unordered_map) would cost a conversion a tenth of its time.
class CFirstHolders {
 public:
  struct Holder {
    std::uint32_t record;
    std::uint32_t pluNumber;
  };
  explicit CFirstHolders(std::size_t expected);
  // The record that held `key` first, or null after keeping `holder` as that.
  const Holder* FindOrAdd(std::uint64_t key, Holder holder) {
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

 private:
  struct Slot {
    std::uint64_t key;  // the key + 1; 0: empty
    Holder holder;
  };
  void Grow();
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
  int m_shift = 0;
};

// Looks at the records of one table as they are read.
class CItemIdentityCheck {
 public:
  // `expected`: about how many records will come (to size the tables).
  explicit CItemIdentityCheck(std::size_t expected = 0);

  // The record `ordinal` (from 1) was read; adds what it is not to `events`.
  void Read(const PLURecord& record, std::uint32_t ordinal, CLossEventBuilder& events);

 private:
  // The record that held each PLU number below kDirectPlus first (0: none):
  // a PLU number is mostly small, and an index costs less than a hash.
  static constexpr std::uint32_t kDirectPlus = 1u << 20;
  std::vector<std::uint32_t> m_firstOfPlu;
  CFirstHolders m_plus;   // the larger PLU numbers
  CFirstHolders m_codes;  // codes of digits, by value (leading zeros ignored)
  // Codes of other characters or of more digits than 64 bits hold.
  std::unordered_map<std::string, CFirstHolders::Holder> m_otherCodes;
};

// The findings of CItemIdentityCheck over every record of `image` read as
// source `type` with `options`, in record order.
std::vector<LossEvent> ItemIdentityEvents(const CountryRules& rules, int type,
                                          std::span<const std::uint8_t> image,
                                          const CsvOptions& options);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_ITEM_IDENTITY_H_

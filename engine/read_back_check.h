// CReadBackCheck: the destination's proof that a record arrived as written.
//
// Once the writer has put a record into the record buffer, the check reads
// it back with the same layout and compares it with what the writer meant
// its fields to hold (the record as the rules left it, and their
// WriteNotes), adding a loss event for each member that differs. Records
// neither the codec nor the rules doubted are taken as written unless every
// record is to be read back.
#ifndef TARVEX_ENGINE_READ_BACK_CHECK_H_
#define TARVEX_ENGINE_READ_BACK_CHECK_H_

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/loss_event_builder.h"
#include "engine/plu_record.h"
#include "engine/transfer_rules.h"
#include "engine/write_notes.h"

namespace tarvex {

class CReadBackCheck {
 public:
  // Losses go to `events`. `sourceLayout` empty: the source carries every
  // member. `itemSeparator`: the destination's, which a text may be split at.
  CReadBackCheck(CLossEventBuilder* events, std::vector<ProtocolEntry> sourceLayout,
                 std::uint8_t itemSeparator, bool everyRecord)
      : m_events(events),
        m_sourceLayout(std::move(sourceLayout)),
        m_itemSeparator(itemSeparator),
        m_everyRecord(everyRecord) {}

  // The record's name held a byte that is no character of the code page,
  // so the UTF-8 line written has a replacement for it.
  void NameNotInUtf8(const PLURecord& record, std::uint32_t recordNumber);

  // Reads back the record just written with `plan` (compiled where the
  // table's is) through `readBack` (the destination's codec at the record's
  // start) where it is doubted, and compares. `written`: the record handed
  // in; `intended` and `notes`: what the rules made of it; `layout`: the
  // destination's.
  void Check(const FieldPlan& plan, std::span<const ProtocolEntry> layout,
             const TransferContext& readBack, bool codecInexact, const PLURecord& written,
             const PLURecord& intended, const WriteNotes& notes, std::uint32_t recordNumber);

 private:
  CLossEventBuilder* m_events;
  std::vector<ProtocolEntry> m_sourceLayout;
  std::uint8_t m_itemSeparator;
  bool m_everyRecord;
  ComparePlan m_comparePlan;  // settled at the first record read back
  bool m_planned = false;
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_READ_BACK_CHECK_H_

/*
 * Decodes the record just written a second time and passes it, with what was meant, to
 * CompareWritten, which reports into the caller's event list.
 */
#include "engine/read_back_check.h"

#include <utility>

#include "engine/record_members.h"

namespace tarvex {

void CReadBackCheck::Check(const FieldPlan& plan, std::span<const ProtocolEntry> layout,
                           const TransferContext& readBack, bool codecInexact,
                           const PLURecord& written, const PLURecord& intended,
                           const WriteNotes& notes, std::uint32_t recordNumber) {
  if (!m_everyRecord && !notes.inexact && !codecInexact) return;
  PLURecord back;
  // Cleared first, so a member the plan reads no field for compares as empty.
  ClearRecord(back);
  ReadFields(plan, readBack, back);
  // Built once from the first record's layout, so every later call must pass that same layout.
  if (!m_planned) {
    m_comparePlan = MakeComparePlan(m_sourceLayout, layout);
    m_planned = true;
  }
  CompareWritten(written, intended, notes, back, m_comparePlan, m_itemSeparator, recordNumber,
                 *m_events);
}

void CReadBackCheck::NameNotInUtf8(const PLURecord& record, std::uint32_t recordNumber) {
  LossEvent event;
  event.record = recordNumber;
  event.pluNumber = record.pluNumber;
  event.member = MemberOfField(kFieldName);
  event.kind = LossEvent::kUnmappable;
  event.before = record;
  event.after = record;
  m_events->push_back(std::move(event));
}

}  // namespace tarvex

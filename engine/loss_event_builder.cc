/*
 * Builds loss events and keeps them sorted by record, then by field. Add makes an event from a
 * record, Carry adapts one found earlier, and both end in Place, which counts it, finds its
 * position and applies the limit on kept events.
 */
#include "engine/loss_event_builder.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace tarvex {
namespace {

// The field's place in a record's events: the whole line first, then the
// members in record order.
std::size_t FieldPlace(const LossEvent& event) {
  // The added 1 keeps a member of index 0 from tying with the whole line.
  return event.member ? MemberIndex(*event.member) + 1 : 0;
}

bool ReadBefore(const LossEvent& a, const LossEvent& b) {
  return a.record != b.record ? a.record < b.record : FieldPlace(a) < FieldPlace(b);
}

}  // namespace

void CLossEventBuilder::Add(LossEvent::Kind kind, std::uint32_t record, const RecordMember* member,
                            const PLURecord& before, const PLURecord& after, Text text) {
  LossEvent event;
  event.record = record;
  event.pluNumber = before.pluNumber;
  event.member = member;
  event.kind = kind;
  event.before = before;
  event.after = after;
  event.line = std::string(text.line);
  if (text.utf8) {
    event.lineText = LossEvent::LineText::kUtf8;
  } else if (member && member->rule == MemberRule::kName && before.nameFromKind3 != 0) {
    event.lineText = LossEvent::LineText::kDosSide;
  }
  event.detail = std::move(text.detail);
  Place(std::move(event));
}

void CLossEventBuilder::AddBeforeRecord(LossEvent::Kind kind, std::uint32_t record,
                                        const RecordMember* member, Text text) {
  PLURecord none{};
  Add(kind, record, member, none, none, std::move(text));
}

void CLossEventBuilder::Carry(const LossEvent& found, std::uint32_t record, const PLURecord& read) {
  LossEvent event = found;
  event.record = record;
  event.pluNumber = read.pluNumber;
  // Kind, member, line and detail stay as found; only the record's number and contents are
  // replaced.
  event.before = event.after = read;
  Place(std::move(event));
}

bool CLossEventBuilder::CarryUpTo(std::span<const LossEvent> found, std::size_t* next,
                                  std::uint32_t record, const PLURecord& read) {
  bool decodingReported = false;
  // `found` must be in record order, and `*next` carries over between calls. With found records 2,
  // 5, 5, 9 and `record` 5, three events are carried, all numbered 5, and `*next` stops at 3.
  for (; *next < found.size() && found[*next].record <= record; ++*next) {
    const LossEvent& event = found[*next];
    if (event.kind == LossEvent::kEncoding && !event.line.empty()) decodingReported = true;
    Carry(event, record, read);
  }
  return decodingReported;
}

void CLossEventBuilder::Place(LossEvent&& event) {
  // Counted before the limit, so the report's totals include events not kept.
  if (m_report) m_report->Count(event);
  // Events mostly come in reading order: their place is at the end.
  std::size_t at = m_events.size();
  if (at > m_first && ReadBefore(event, m_events.back())) {
    const auto first = m_events.begin() + static_cast<std::ptrdiff_t>(m_first);
    // upper_bound places an event after its equals, so those of one field stay in order of
    // arrival; events before m_first are never moved.
    at = static_cast<std::size_t>(std::upper_bound(first, m_events.end(), event, ReadBefore) -
                                  m_events.begin());
  }
  // When full, the last in order is dropped, whether that is the new event or one kept earlier.
  // Without a report there is no limit.
  if (m_report && m_events.size() >= kMaxKeptEvents) {
    ++m_report->eventsNotKept;
    if (at == m_events.size()) return;
    m_events.pop_back();
  }
  m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(at), std::move(event));
}

}  // namespace tarvex

// CLossEventBuilder: the one maker of loss events.
//
// The source's reading, its line check, the item identity check, the
// destination's read-back and the PLU limit each hand the builder what
// they found; it gives every event its record number, PLU number, the
// record as read and as the destination holds it, and its texts in one
// way, and places it in reading order: by record, then by field (the whole
// line before its fields, the fields in record order), then in the order
// found. A finding decided only once the whole source has been read goes
// in among its record's events, so that nothing is sorted afterwards.
#ifndef TARVEX_ENGINE_LOSS_EVENT_BUILDER_H_
#define TARVEX_ENGINE_LOSS_EVENT_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/loss_report.h"
#include "engine/plu_record.h"
#include "engine/record_members.h"

namespace tarvex {

// What an event shows beside the records.
struct LossEventText {
  // The source's bytes: the line, or the item of a reading event, in the
  // code page its member is read in (the DOS side for a name read from DOS
  // text), or UTF-8 when `utf8`.
  std::string_view line;
  LossDetail detail = {};
  bool utf8 = false;
};

class CLossEventBuilder {
 public:
  using Text = LossEventText;

  // Keeps every event in `events`.
  explicit CLossEventBuilder(std::vector<LossEvent>& events) : m_events(events) {}
  // Keeps the events in the report's, after those it holds already,
  // counting each into its groups as it is found, and beyond
  // kMaxKeptEvents only counts them.
  explicit CLossEventBuilder(LossReport& report)
      : m_events(report.events), m_report(&report), m_first(report.events.size()) {}

  // An event about `member` (null: the whole line) of record `record`
  // (from 1): `before` as read, `after` as the destination holds it.
  void Add(LossEvent::Kind kind, std::uint32_t record, const RecordMember* member,
           const PLURecord& before, const PLURecord& after, Text text = {});
  // An event of the reading, where the record is as it was read.
  void Add(LossEvent::Kind kind, std::uint32_t record, const RecordMember* member,
           const PLURecord& read, Text text = {}) {
    Add(kind, record, member, read, read, std::move(text));
  }
  // An event found before its record is read (decoding its line, reading a
  // workbook's cells), `record` counting lines or rows: a run carries it
  // into its report when it reads the record.
  void AddBeforeRecord(LossEvent::Kind kind, std::uint32_t record, const RecordMember* member,
                       Text text = {});
  // `found`, an event AddBeforeRecord made, for record `record` (from 1) as read.
  void Carry(const LossEvent& found, std::uint32_t record, const PLURecord& read);
  // Carries those of `found` (in line order, from `*next` on) that belong to
  // record `record` or one before it; true when one of them reported the
  // characters of its line that the code page lacks.
  bool CarryUpTo(std::span<const LossEvent> found, std::size_t* next, std::uint32_t record,
                 const PLURecord& read);

 private:
  void Place(LossEvent&& event);

  std::vector<LossEvent>& m_events;
  LossReport* m_report = nullptr;
  std::size_t m_first = 0;  // the first event made here
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_LOSS_EVENT_BUILDER_H_

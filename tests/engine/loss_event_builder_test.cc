#include "engine/loss_event_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::MakeRecord;

const RecordMember* Member(MemberRule rule) { return &MemberByRule(rule); }

using Placed = std::tuple<std::uint32_t, std::string, LossEvent::Kind>;

std::vector<Placed> PlacesOf(const std::vector<LossEvent>& events) {
  std::vector<Placed> places;
  for (const LossEvent& e : events) {
    places.emplace_back(e.record, e.member ? std::string(e.member->name) : "line", e.kind);
  }
  return places;
}

// Whatever order the producers find them in, the events come out by
// record, the whole line before its fields, the fields in record order,
// and in the order found within one field.
TEST(LossEventBuilderTest, EventsStandInReadingOrder) {
  const PLURecord r = MakeRecord(7, "Rozok", 15, 0, "8590000000017");
  std::vector<LossEvent> events;
  CLossEventBuilder builder(events);
  builder.Add(LossEvent::kCut, 2, Member(MemberRule::kName), r, r);
  builder.Add(LossEvent::kNumberForm, 1, Member(MemberRule::kPrice), r);
  builder.Add(LossEvent::kDuplicatePlu, 2, Member(MemberRule::kPluNumber), r);
  builder.Add(LossEvent::kFieldCount, 2, nullptr, r);
  builder.Add(LossEvent::kCheckDigit, 2, Member(MemberRule::kBarcode), r);
  builder.Add(LossEvent::kDuplicateBarcode, 2, Member(MemberRule::kBarcode), r);
  builder.Add(LossEvent::kChanged, 3, Member(MemberRule::kPrice), r, r);
  // Decided once the whole source was read: among its record's events.
  builder.Add(LossEvent::kAlreadyLost, 2, Member(MemberRule::kName), r);
  builder.Add(LossEvent::kAlreadyLost, 1, Member(MemberRule::kName), r);
  EXPECT_EQ(PlacesOf(events), (std::vector<Placed>{
                                  {1, "name", LossEvent::kAlreadyLost},
                                  {1, "price", LossEvent::kNumberForm},
                                  {2, "line", LossEvent::kFieldCount},
                                  {2, "pluNumber", LossEvent::kDuplicatePlu},
                                  {2, "name", LossEvent::kCut},
                                  {2, "name", LossEvent::kAlreadyLost},
                                  {2, "barcode", LossEvent::kCheckDigit},
                                  {2, "barcode", LossEvent::kDuplicateBarcode},
                                  {3, "price", LossEvent::kChanged},
                              }));
}

// Every event gets its record, PLU number, records and texts the same way,
// whoever found it.
TEST(LossEventBuilderTest, EveryEventGetsItsTextsOneWay) {
  PLURecord dos = MakeRecord(3, "Rozok", 15, 0, "12");
  dos.nameFromKind3 = 1;
  PLURecord after = dos;
  after.price = 99;
  const PLURecord windows = MakeRecord(4, "Rozok", 15, 0, "12");
  const struct {
    const char* what;
    const RecordMember* member;
    const PLURecord& read;
    bool utf8;
    LossEvent::LineText expected;
  } cases[] = {
      {"a name read from DOS text", Member(MemberRule::kName), dos, false,
       LossEvent::LineText::kDosSide},
      {"a name of the code page", Member(MemberRule::kName), windows, false,
       LossEvent::LineText::kCodePage},
      {"a bar code of a DOS record", Member(MemberRule::kBarcode), dos, false,
       LossEvent::LineText::kCodePage},
      {"a whole line", nullptr, dos, false, LossEvent::LineText::kCodePage},
      {"a UTF-8 line", nullptr, dos, true, LossEvent::LineText::kUtf8},
  };
  for (const auto& c : cases) {
    std::vector<LossEvent> events;
    CLossEventBuilder builder(events);
    builder.Add(LossEvent::kChanged, 5, c.member, c.read, after,
                {"bytes", {LossDetail::kAlsoRecord, {"1"}}, c.utf8});
    ASSERT_EQ(events.size(), 1u) << c.what;
    const LossEvent& e = events[0];
    EXPECT_EQ(e.record, 5u) << c.what;
    EXPECT_EQ(e.pluNumber, c.read.pluNumber) << c.what;
    EXPECT_EQ(e.member, c.member) << c.what;
    EXPECT_EQ(std::int64_t{e.before.price}, 15) << c.what;
    EXPECT_EQ(std::int64_t{e.after.price}, 99) << c.what;
    EXPECT_EQ(e.line, "bytes") << c.what;
    EXPECT_EQ(e.lineText, c.expected) << c.what;
    EXPECT_EQ(e.detail.what, LossDetail::kAlsoRecord) << c.what;
    EXPECT_EQ(e.detail.values, std::vector<std::string>{"1"}) << c.what;
  }
}

// An event found before its record was read (decoding its line) is carried
// into the run's report with the record as read, its texts kept.
TEST(LossEventBuilderTest, AnEventFoundBeforeItsRecordIsCarriedWithIt) {
  std::vector<LossEvent> found;
  CLossEventBuilder(found).AddBeforeRecord(LossEvent::kEncoding, 4, nullptr,
                                           {"\xC5\xBE", {LossDetail::kNotInCodePage, {"1"}}, true});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].pluNumber, 0u);
  LossReport report;
  const PLURecord read = MakeRecord(12, "Rozok", 15, 0, "");
  CLossEventBuilder(report).Carry(found[0], 3, read);
  ASSERT_EQ(report.events.size(), 1u);
  EXPECT_EQ(report.events[0].record, 3u);
  EXPECT_EQ(report.events[0].pluNumber, 12u);
  EXPECT_EQ(std::string(TextOf(report.events[0].before, MemberByRule(MemberRule::kName))), "Rozok");
  EXPECT_EQ(report.events[0].lineText, LossEvent::LineText::kUtf8);
  EXPECT_EQ(report.events[0].line, "\xC5\xBE");
  ASSERT_EQ(report.groups.size(), 1u);
  EXPECT_EQ(report.groups[0].count, 1u);
}

// A report counts every event into its groups in the order found, keeps
// the first kMaxKeptEvents in reading order, and leaves the events it held
// before ahead of the new ones.
TEST(LossEventBuilderTest, AReportKeepsTheFirstEventsAndCountsEveryOne) {
  const PLURecord r = MakeRecord(1, "A", 1, 0, "");
  LossReport report;
  report.events.resize(1);
  report.events[0].record = 50;  // held before, from another table
  CLossEventBuilder builder(report);
  for (std::uint32_t i = 1; i <= kMaxKeptEvents + 5; ++i) {
    builder.Add(LossEvent::kChanged, i + 1, Member(MemberRule::kPrice), r, r);
  }
  // A finding about the first record, once every record has been read.
  builder.Add(LossEvent::kAlreadyLost, 1, Member(MemberRule::kName), r);
  ASSERT_EQ(report.events.size(), kMaxKeptEvents);
  EXPECT_EQ(report.eventsNotKept, 7u);
  EXPECT_EQ(report.EventCount(), kMaxKeptEvents + 7);
  EXPECT_EQ(report.events[0].record, 50u);
  EXPECT_EQ(report.events[1].kind, LossEvent::kAlreadyLost);
  EXPECT_EQ(report.events[2].record, 2u);
  EXPECT_EQ(report.events.back().record, kMaxKeptEvents - 1);
  ASSERT_EQ(report.groups.size(), 2u);
  EXPECT_EQ(report.groups[0].kind, LossEvent::kChanged);
  EXPECT_EQ(report.groups[0].count, kMaxKeptEvents + 5);
  EXPECT_EQ(report.groups[1].kind, LossEvent::kAlreadyLost);
}

}  // namespace
}  // namespace tarvex

#include "text/loss_report_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/record_members.h"
#include "text/record_table.h"

namespace tarvex {
namespace {

int SelectPairOne(std::uint8_t*) { return 1; }

// The source's bytes of an event are shown as they were read, in the
// report and in the table of events alike: a UTF-8 line as UTF-8, a name of
// a register type through the character map (CP852 here), every other text
// in the code page (CP1250).
TEST(LossReportTextTest, SourceBytesAreShownInTheEncodingTheyWereReadIn) {
  ModuleHooks hooks;
  hooks.ImportStringTable = SelectPairOne;
  const CountryRules rules = CountryRules::FromHooks(hooks, 0x534B);
  const struct {
    LossEvent::Kind kind;
    const RecordMember* member;
    LossEvent::LineText lineText;
    std::string line;
    std::string shown;
  } cases[] = {
      {LossEvent::kEncoding, nullptr, LossEvent::LineText::kUtf8,
       "1;Mlieko polotu\xC4\x8Dn\xC3\xA9;5.00", "1;Mlieko polotučné;5.00"},
      {LossEvent::kAlreadyLost, MemberOfField(kFieldName), LossEvent::LineText::kCodePage,
       "Mlieko polotu?n\xE9", "Mlieko polotu?né"},
      {LossEvent::kCutOnReading, MemberOfField(kFieldName), LossEvent::LineText::kDosSide,
       "Mlieko polotu\x9Fn\x82", "Mlieko polotučné"},
  };
  LossReport report;
  for (const auto& c : cases) {
    LossEvent& event = report.events.emplace_back();
    event.record = 1;
    event.kind = c.kind;
    event.member = c.member;
    event.lineText = c.lineText;
    event.line = c.line;
  }
  report.Tally(0);
  const nlohmann::ordered_json json = LossReportJson(rules, report);
  const TextTable table = LossTable(rules, report, 2);
  ASSERT_EQ(json["events"].size(), std::size(cases));
  ASSERT_EQ(table.rows.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(json["events"][i]["before"], cases[i].shown);
    EXPECT_EQ(table.rows[i][4], cases[i].shown);
    EXPECT_EQ(EventLineUtf8(rules, report.events[i]), cases[i].shown);
  }
}

// Each row of a run's changes says why the destination changed the value,
// in the destination type's terms.
TEST(LossReportTextTest, LossRowsSayWhy) {
  const CountryRules& rules = BuiltinCountryRules();
  LossReport report;
  report.destinationType = 13;
  const auto add = [&](LossEvent::Kind kind, int field, std::int64_t before, std::int64_t after) {
    LossEvent& event = report.events.emplace_back();
    event.record = 1;
    event.kind = kind;
    event.member = MemberOfField(field);
    if (field == kFieldStock) {
      event.before.stock = before;
      event.after.stock = after;
    } else {
      event.before.price = before;
      event.after.price = after;
    }
    return &event;
  };
  add(LossEvent::kChanged, kFieldStock, -3250, 0);
  add(LossEvent::kChanged, kFieldPrice, 12345678, 999999);
  add(LossEvent::kChanged, kFieldPrice, 1, 5);
  add(LossEvent::kChanged, kFieldPrice, 100, 100);
  LossEvent* cut = add(LossEvent::kCut, kFieldName, 0, 0);
  std::memcpy(cut->before.name, "A name of thirty characters...", 31);
  std::memcpy(cut->after.name, "A name of thirty cha", 21);
  report.Tally(0);
  const TextTable table = LossTable(rules, report, 2);
  ASSERT_EQ(table.columns.back(), "Why");
  const std::vector<std::string> why = {
      "type 13 keeps no negative numbers", "type 13 holds 9999.99 at most",
      "type 13 holds 0.05 at least", "type 13 keeps fewer decimals", "type 13 keeps 20 characters"};
  ASSERT_EQ(table.rows.size(), why.size());
  for (std::size_t i = 0; i < why.size(); ++i) EXPECT_EQ(table.rows[i].back(), why[i]) << i;
}

// A name that lost characters to the destination's code page says which
// code page and which character, on either side of the character map.
TEST(LossReportTextTest, NamesOutOfTheCodePageSayWhichCharacterIsMissing) {
  ModuleHooks hooks;
  hooks.ImportStringTable = SelectPairOne;
  const CountryRules pairOne = CountryRules::FromHooks(hooks, 0x534B);
  const struct {
    const CountryRules* rules;
    int destinationType;
    bool fromDos;
    const char* name;
    std::string why;
  } cases[] = {
      // A Windows name into type 5's DOS characters: CP850 without a module.
      {&BuiltinCountryRules(), 5, false, "Ro\x9Eok", "CP850 has no \u017E"},
      {&pairOne, 5, false, "Cena \x80", "CP852 has no \u20AC"},
      // A name read from a register's DOS characters into a Windows text.
      {&BuiltinCountryRules(), 9, true, "Box \xB0", "CP1252 has no \u2591"},
      // A Windows name into a Windows text changes no side: nothing to say.
      {&BuiltinCountryRules(), 9, false, "Ro\x9Eok", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    LossReport report;
    report.destinationType = c.destinationType;
    LossEvent& event = report.events.emplace_back();
    event.record = 1;
    event.kind = LossEvent::kUnmappable;
    event.member = MemberOfField(kFieldName);
    event.before.nameFromKind3 = c.fromDos ? 1 : 0;
    std::memcpy(event.before.name, c.name, std::strlen(c.name) + 1);
    report.Tally(0);
    const TextTable table = LossTable(*c.rules, report, 2);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].back(), c.why);
  }
}

}  // namespace
}  // namespace tarvex

/*
 * Checks when two bar codes count as one, then runs table updates and three-way merges over small
 * in-memory tables and looks at the records, counts and clashes they return. The update tests
 * share a three-record master and vary a request that picks the match key, the fields to copy and
 * whether to add or delete. The merge tests edit copies of a base table as ours and theirs, and
 * vary the preferred side and the members a side carries. Member sets are indexed by position in
 * RecordMembers(), which the helpers look up by name.
 */
#include "engine/table_update.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/item_identity.h"
#include "engine/loss_report.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::BarcodeOf;
using testing::MakeRecord;
using testing::NameOf;

// A linear search by exact name. An unknown name gives the table size, one past the last valid
// index, so callers must spell a name as the member table does.
std::size_t IndexOfMember(std::string_view name) {
  for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
    if (RecordMembers()[m].name == name) return m;
  }
  return RecordMembers().size();
}

// Sets one bit per name at the member's place in RecordMembers(), so the order of the names does
// not matter and reordering the member table needs no change here.
MemberSet Members(std::initializer_list<std::string_view> names) {
  MemberSet set;
  for (const std::string_view name : names) set.set(IndexOfMember(name));
  return set;
}

// Keeps record order and duplicates, so comparing the result checks where a record landed as well
// as whether it is there.
std::vector<std::uint32_t> Numbers(const std::vector<PLURecord>& records) {
  std::vector<std::uint32_t> numbers;
  for (const PLURecord& r : records) numbers.push_back(r.pluNumber);
  return numbers;
}

TEST(BarcodeKeyTest, LeadingZerosAreNoPartOfACode) {
  const struct {
    std::string code, key;
  } cases[] = {
      {"8590000000017", "8590000000017"},
      {"08590000000017", "8590000000017"},
      {"000000012", "12"},
      {"00000000000000", ""},
      {"", ""},
      {"0012A", "12A"},  // the register types pad a code with letters too
  };
  for (const auto& c : cases) EXPECT_EQ(BarcodeKey(c.code), c.key) << c.code;
}

// Whether two codes are one: the same answer for the diff, update and merge,
// the read-back of a written code and the duplicate check.
TEST(BarcodeKeyTest, EveryUserAgreesWhichCodesAreOne) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"0123", "123", true},   {"0A1", "A1", true},  {"00A1", "0A1", true},  {"0012A", "12A", true},
      {"A1", "A01", false},    {"A1", "A1", true},   {"0000", "0", true},    {"000", "", true},
      {"0012", "00012", true}, {"12", "120", false}, {"0A1", "0A10", false},
  };
  const CountryRules rules;
  const RecordMember& barcode = MemberByRule(MemberRule::kBarcode);
  // The plan holds the bar code alone. The two records also differ in PLU number and name, and
  // those differences must not raise loss events here.
  ComparePlan plan;
  plan.items.push_back({&barcode, ProtocolEntry{}});
  for (const auto& c : cases) {
    const PLURecord a = MakeRecord(1, "A", 1, 0, c.a.c_str());
    const PLURecord b = MakeRecord(2, "B", 1, 0, c.b.c_str());
    EXPECT_EQ(BarcodeKey(c.a) == BarcodeKey(c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameValue(rules, a, b, barcode), c.same) << c.a << " / " << c.b;
    std::vector<LossEvent> events;
    CLossEventBuilder builder(events);
    // Record a stands for what was written and b for what was read back, so an event is expected
    // exactly when the keys differ: "0123" against "123" gives none, "A1" against "A01" gives one.
    CompareWritten(a, a, WriteNotes{}, b, plan, ';', 1, builder);
    EXPECT_EQ(events.empty(), c.same) << c.a << " written, " << c.b << " read back";
    // The builder appends to this vector, so events of the comparison have to go before the
    // duplicate check is judged by events[0].
    events.clear();
    CItemIdentityCheck check(2);
    check.Read(a, 1, builder);
    check.Read(b, 2, builder);
    const bool duplicate = !events.empty() && events[0].kind == LossEvent::kDuplicateBarcode;
    // Codes that strip to nothing count as no code: "0000" and "0" share a key, yet two records
    // carrying them are not duplicates.
    EXPECT_EQ(duplicate, c.same && !BarcodeKey(c.a).empty()) << c.a << " / " << c.b;
  }
}

// The master is in PLU order and its last record has no bar code. The tests rely on both, and on
// the positions 0, 1 and 2 when they check indexes.
class ApplyChangesTest : public ::testing::Test {
 protected:
  std::vector<PLURecord> master = {MakeRecord(1, "Rozok", 15, 25000, "8590000000017"),
                                   MakeRecord(42, "Chlieb", 1234, 7500, "8590000000024"),
                                   MakeRecord(999, "Mlieko", 99, 0, "")};
};

TEST_F(ApplyChangesTest, MatchedRecordsTakeOnlyTheFieldsAsked) {
  // The change differs from master record 42 in name, price, stock and bar code, so a field copied
  // without being asked for would show.
  const std::vector<PLURecord> changes = {MakeRecord(42, "Other name", 1350, 1, "1")};
  UpdateRequest request;
  request.fields = Members({"price"});
  const UpdateOutcome outcome = ApplyChanges(master, changes, request);
  ASSERT_FALSE(outcome.Refused());
  ASSERT_EQ(outcome.records.size(), 3u);
  EXPECT_EQ(outcome.matched, 1u);
  EXPECT_EQ(std::int64_t{outcome.records[1].price}, 1350);
  EXPECT_EQ(NameOf(outcome.records[1]), "Chlieb");
  EXPECT_EQ(std::int64_t{outcome.records[1].stock}, 7500);
  EXPECT_EQ(BarcodeOf(outcome.records[1]), "8590000000024");
  for (const std::size_t untouched : {0u, 2u}) {
    // Whole records are compared byte for byte, which also covers members the test does not name.
    EXPECT_EQ(std::memcmp(&outcome.records[untouched], &master[untouched], sizeof(PLURecord)), 0);
  }
}

TEST_F(ApplyChangesTest, BarCodesMatchWithoutTheirLeadingZeros) {
  // A sheet without PLU numbers: its records are 0.
  const std::vector<PLURecord> changes = {MakeRecord(0, "", 20, 0, "0008590000000017"),
                                          MakeRecord(0, "", 5, 0, "123")};
  UpdateRequest request;
  request.by = MatchBy::kBarcode;
  request.fields = Members({"price"});
  // Stripped of zeros, the first code is 8590000000017 and finds master record 0. The second, 123,
  // finds none.
  const UpdateOutcome outcome = ApplyChanges(master, changes, request);
  ASSERT_FALSE(outcome.Refused());
  EXPECT_EQ(std::int64_t{outcome.records[0].price}, 20);
  // The change carries PLU number 0, but only the price was asked for, so the master keeps its own
  // number.
  EXPECT_EQ(outcome.records[0].pluNumber, 1u);
  // A record without a bar code matches nothing, and the unknown code is not added.
  EXPECT_EQ(std::int64_t{outcome.records[2].price}, 99);
  // The entries are positions in the changes, not PLU numbers: 1 is the record with code 123.
  EXPECT_EQ(outcome.notAdded, std::vector<std::size_t>{1});
}

TEST_F(ApplyChangesTest, AddAndDeleteMissingAreAskedFor) {
  const std::vector<PLURecord> changes = {MakeRecord(42, "Chlieb", 1300, 0, ""),
                                          MakeRecord(7, "New", 100, 0, "")};
  UpdateRequest request;
  request.fields = Members({"price"});
  // With neither flag set, PLU 7 has no match and is left out, while 1 and 999 stay although the
  // changes do not mention them.
  EXPECT_EQ(Numbers(ApplyChanges(master, changes, request).records),
            (std::vector<std::uint32_t>{1, 42, 999}));
  request.add = true;
  const UpdateOutcome added = ApplyChanges(master, changes, request);
  // A master in PLU order stays in it.
  EXPECT_EQ(Numbers(added.records), (std::vector<std::uint32_t>{1, 7, 42, 999}));
  EXPECT_EQ(added.added, 1u);
  // Adding is switched off again so that deletion is seen alone: 1 and 999 go, 42 stays, and the
  // unmatched 7 does not come in.
  request.add = false;
  request.deleteMissing = true;
  const UpdateOutcome deleted = ApplyChanges(master, changes, request);
  EXPECT_EQ(Numbers(deleted.records), (std::vector<std::uint32_t>{42}));
  EXPECT_EQ(deleted.removed, 2u);
}

TEST_F(ApplyChangesTest, AKeyTwiceIsRefusedNamingBothRecords) {
  UpdateRequest request;
  request.fields = Members({"price"});
  const std::vector<PLURecord> twice = {MakeRecord(5, "A", 1, 0, ""), MakeRecord(42, "B", 2, 0, ""),
                                        MakeRecord(42, "C", 3, 0, "")};
  const UpdateOutcome inChanges = ApplyChanges(master, twice, request);
  ASSERT_TRUE(inChanges.changesClash);
  // The clash names the key as text and both records by zero-based position: the two 42s stand at
  // 1 and 2 of the changes.
  EXPECT_EQ(inChanges.changesClash->key, "42");
  EXPECT_EQ(inChanges.changesClash->first, 1u);
  EXPECT_EQ(inChanges.changesClash->second, 2u);
  EXPECT_TRUE(inChanges.records.empty());

  // By bar code, leading zeros do not make two codes apart; records without one never clash.
  request.by = MatchBy::kBarcode;
  std::vector<PLURecord> doubled = master;
  doubled.push_back(MakeRecord(1000, "Copy", 1, 0, "08590000000024"));
  doubled.push_back(MakeRecord(1001, "No code", 1, 0, ""));
  // The changes are empty, so the refusal comes from the master alone. Its records 1 and 3 share
  // 8590000000024 once zeros are stripped, while the two records without a code, at 2 and 4, do
  // not clash.
  const UpdateOutcome inMaster = ApplyChanges(doubled, {}, request);
  ASSERT_TRUE(inMaster.masterClash);
  EXPECT_EQ(inMaster.masterClash->first, 1u);
  EXPECT_EQ(inMaster.masterClash->second, 3u);

  // An added record whose PLU number the master has for another item.
  request.add = true;
  // Bar code 111 matches nothing, so the record would be added, but its PLU number 42 already
  // belongs to master record 1. Matching by bar code does not lift the rule that PLU numbers stay
  // unique.
  const UpdateOutcome taken =
      ApplyChanges(master, std::vector{MakeRecord(42, "Other", 1, 0, "111")}, request);
  ASSERT_TRUE(taken.addedClash);
  EXPECT_EQ(taken.addedClash->second, 1u);
}

class MergeTablesTest : public ::testing::Test {
 protected:
  // Each of the three sets says which members that table carries, and all bits are set, so a test
  // must clear a bit to say that a table lacks a member.
  MergeTablesTest() { request.base = request.ours = request.theirs = ~MemberSet(); }
  // Reads the request as it stands at the call, so a test sets a preference or clears a member
  // before merging.
  MergeOutcome Merge(const std::vector<PLURecord>& ours, const std::vector<PLURecord>& theirs) {
    return MergeTables(BuiltinCountryRules(), base, ours, theirs, request);
  }
  std::vector<PLURecord> base = {MakeRecord(1, "Rozok", 15, 1000, ""),
                                 MakeRecord(2, "Chlieb", 120, 2000, ""),
                                 MakeRecord(3, "Mlieko", 90, 3000, "")};
  MergeRequest request;
};

TEST_F(MergeTablesTest, ChangesOfOneSideAreTaken) {
  std::vector<PLURecord> ours = base;
  std::vector<PLURecord> theirs = base;
  ours[0].price = 20;   // ours only
  theirs[1].stock = 5;  // theirs only
  ours[2].price = 95;   // both, alike
  theirs[2].price = 95;
  const MergeOutcome outcome = Merge(ours, theirs);
  ASSERT_TRUE(outcome.conflicts.empty());
  ASSERT_EQ(outcome.records.size(), 3u);
  EXPECT_EQ(std::int64_t{outcome.records[0].price}, 20);
  EXPECT_EQ(std::int64_t{outcome.records[1].stock}, 5);
  EXPECT_EQ(std::int64_t{outcome.records[2].price}, 95);
  // Counts what came in from theirs: the stock of record 1. The price ours already had and the
  // price both changed to 95 are not counted.
  EXPECT_EQ(outcome.fieldsTaken, 1u);
}

TEST_F(MergeTablesTest, RecordsAddedOrRemovedOnOneSideAreAddedOrRemoved) {
  std::vector<PLURecord> ours = {base[0], base[1]};  // 3 removed
  std::vector<PLURecord> theirs = {base[1], base[2],
                                   MakeRecord(4, "Syr", 300, 0, "")};  // 1 removed
  // Records are paired by PLU number, not by position: base[1] is second in ours but first in
  // theirs and still counts as the same record.
  const MergeOutcome outcome = Merge(ours, theirs);
  ASSERT_TRUE(outcome.conflicts.empty());
  EXPECT_EQ(Numbers(outcome.records), (std::vector<std::uint32_t>{2, 4}));
  EXPECT_EQ(outcome.added, 1u);
  EXPECT_EQ(outcome.removed, 1u);  // the one ours still had
}

TEST_F(MergeTablesTest, FieldsChangedOnBothSidesConflictUnlessOneIsPreferred) {
  std::vector<PLURecord> ours = base;
  std::vector<PLURecord> theirs = base;
  ours[1].price = 130;
  theirs[1].price = 140;
  theirs[0].price = 16;  // one-sided, taken whatever is preferred
  // No preference is set yet, so 120 changed to 130 and to 140 is reported rather than settled.
  const MergeOutcome conflicted = Merge(ours, theirs);
  ASSERT_EQ(conflicted.conflicts.size(), 1u);
  const MergeConflict& c = conflicted.conflicts[0];
  EXPECT_EQ(c.pluNumber, 2u);
  ASSERT_NE(c.member, nullptr);
  EXPECT_EQ(c.member->name, "price");
  EXPECT_EQ(std::int64_t{c.base->price}, 120);
  EXPECT_EQ(std::int64_t{c.ours->price}, 130);
  EXPECT_EQ(std::int64_t{c.theirs->price}, 140);

  // The same inputs run once per preference. The clash is then counted as settled instead of
  // listed, and the price 16 from theirs comes through even when ours is preferred.
  for (const auto& [prefer, price] :
       {std::pair{Prefer::kOurs, 130}, std::pair{Prefer::kTheirs, 140}}) {
    request.prefer = prefer;
    const MergeOutcome settled = Merge(ours, theirs);
    EXPECT_TRUE(settled.conflicts.empty());
    EXPECT_EQ(settled.settled, 1u);
    EXPECT_EQ(std::int64_t{settled.records[1].price}, price);
    EXPECT_EQ(std::int64_t{settled.records[0].price}, 16);
  }
}

TEST_F(MergeTablesTest, ARecordRemovedOnOneSideAndChangedOnTheOtherConflicts) {
  std::vector<PLURecord> ours = {base[0], base[1]};
  std::vector<PLURecord> theirs = base;
  theirs[2].price = 99;
  const MergeOutcome conflicted = Merge(ours, theirs);
  ASSERT_EQ(conflicted.conflicts.size(), 1u);
  // A null member marks a conflict over the whole record, and the side that removed it has no
  // record to show.
  EXPECT_EQ(conflicted.conflicts[0].member, nullptr);
  EXPECT_FALSE(conflicted.conflicts[0].ours);
  EXPECT_EQ(std::int64_t{conflicted.conflicts[0].theirs->price}, 99);

  // Preferring theirs brings changed record 3 back, and preferring ours keeps it removed.
  request.prefer = Prefer::kTheirs;
  EXPECT_EQ(Numbers(Merge(ours, theirs).records), (std::vector<std::uint32_t>{1, 2, 3}));
  request.prefer = Prefer::kOurs;
  EXPECT_EQ(Numbers(Merge(ours, theirs).records), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(MergeTablesTest, AMemberASideDoesNotCarryIsNoChange) {
  std::vector<PLURecord> ours = base;
  std::vector<PLURecord> theirs = base;
  for (PLURecord& r : theirs) r.stock = 0;  // a format without stock reads none
  // Without clearing this bit the zeros would look like a change made by theirs alone and replace
  // the stock, such as 2000 in record 1.
  request.theirs.reset(IndexOfMember("stock"));
  const MergeOutcome outcome = Merge(ours, theirs);
  EXPECT_TRUE(outcome.conflicts.empty());
  EXPECT_EQ(std::int64_t{outcome.records[1].stock}, 2000);
}

TEST_F(MergeTablesTest, AKeyTwiceInATableIsRefused) {
  std::vector<PLURecord> theirs = base;
  theirs.push_back(base[0]);
  const MergeOutcome outcome = Merge(base, theirs);
  ASSERT_TRUE(outcome.clash);
  // Tables are numbered from zero in the order base, ours, theirs, so 2 is theirs, which holds PLU
  // 1 at both ends.
  EXPECT_EQ(outcome.clashTable, 2);
  EXPECT_TRUE(outcome.records.empty());
}

}  // namespace
}  // namespace tarvex

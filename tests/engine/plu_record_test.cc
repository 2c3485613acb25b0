/*
 * Checks how protocol entries are counted and copied, how a record is cleared and how the highest
 * PLU number is read from an entry. A protocol is a list closed by a terminator, and both
 * CountEntries and CopyProtocol depend on finding it.
 */
#include "engine/plu_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/builtin_layouts.h"

namespace tarvex {
namespace {

ProtocolEntry Field() { return ProtocolEntry{1, 1, 0, 1, 0, 0, 0, 0, 0, 0}; }
// A kind of 0 ends the list even though another member is set, so the terminator need not be all
// zeros.
ProtocolEntry Terminator() { return ProtocolEntry{0, 0, 0, 9, 0, 0, 0, 0, 0, 0}; }

TEST(ProtocolTest, CountEntriesIncludesTheTerminator) {
  std::vector<ProtocolEntry> entries(3, Field());
  entries.push_back(Terminator());
  entries.push_back(Field());
  EXPECT_EQ(CountEntries(entries), 4);
  EXPECT_EQ(CountEntries(std::vector<ProtocolEntry>{Terminator()}), 1);
}

TEST(ProtocolTest, NoTerminatorWithin255EntriesIsNoProtocol) {
  std::vector<ProtocolEntry> entries(300, Field());
  EXPECT_EQ(CountEntries(entries), 0);
  // Index 254 is the last place a terminator counts, giving 255 entries with itself included; at
  // index 255 it comes too late.
  entries[254] = Terminator();
  EXPECT_EQ(CountEntries(entries), 255);
  entries[254] = Field();
  entries[255] = Terminator();
  EXPECT_EQ(CountEntries(entries), 0);
  ProtocolEntry buffer[4];
  // -2 means there is no valid protocol, as opposed to -1 for too little room.
  EXPECT_EQ(CopyProtocol(buffer, entries, 4), -2);
  // The count never reads past the array it is given.
  EXPECT_EQ(CountEntries(std::span(entries).first(10)), 0);
}

TEST(ProtocolTest, CopyProtocolNeedsRoomForEveryEntry) {
  const std::span<const ProtocolEntry> type0 = BuiltinLayout(0);
  ASSERT_EQ(type0.size(), 18u);
  ProtocolEntry buffer[20];
  std::memset(buffer, 0x5A, sizeof buffer);
  // One entry short of 18 must copy nothing at all, not the first 17; the 0x5A fill makes any
  // write visible.
  EXPECT_EQ(CopyProtocol(buffer, type0, 17), -1);
  for (const ProtocolEntry& e : buffer) EXPECT_EQ(e.kind, 0x5A);  // untouched

  EXPECT_EQ(CopyProtocol(buffer, type0, 18), 18);
  EXPECT_EQ(std::memcmp(buffer, type0.data(), 180), 0);
  EXPECT_EQ(buffer[18].kind, 0x5A);  // nothing beyond 180 bytes

  // The capacity is an unsigned 8-bit number: 256 is 0.
  EXPECT_EQ(CopyProtocol(buffer, type0, 256), -1);
}

TEST(PLURecordTest, ClearRecordZeroesAll256Bytes) {
  PLURecord record;
  std::memset(&record, 0xFF, sizeof record);
  ClearRecord(record);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (std::size_t i = 0; i < sizeof record; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(PLURecordTest, MaxPluNumberIsBytesSixToEightLittleEndian) {
  ProtocolEntry entry{};
  // 0x3F + 0x42 * 256 + 0x0F * 65536 = 0x0F423F = 999999.
  entry.minimum = 0x3F;
  entry.maximum = 0x42;
  entry.defaultValue = 0x0F;
  EXPECT_EQ(MaxPluNumber(entry), 999999u);
}

}  // namespace
}  // namespace tarvex

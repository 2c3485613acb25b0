// Invariants of the built-in layouts that catch transcription errors without
// restating the tables.
#include "engine/builtin_layouts.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/catalogue.h"
#include "engine/orvikb_format.h"
#include "modules/api/vocabulary.h"

namespace tarvex {
namespace {

// The alternative register type (-1) goes in front because the loop from 0 never reaches it. The
// tests below call back() and front() on each layout, which needs the empty ones filtered out
// here.
std::vector<int> TypesWithLayouts() {
  std::vector<int> types = {kAlternativeRegisterType};
  for (int type = 0; type < kConversionTypeCount; ++type) {
    if (!BuiltinLayout(type).empty()) types.push_back(type);
  }
  return types;
}

// The last entry is a terminator whose width holds the record length, and 0 there means lines of
// text. The layout must not be empty, since back() on an empty span is undefined.
bool IsTextLayout(std::span<const ProtocolEntry> layout) { return layout.back().width == 0; }

// The record bits an entry occupies, as [first, end).
std::pair<int, int> BitsOf(const ProtocolEntry& e) {
  // For bit fields, decimals holds the start bit counted from the byte offset, and width counts
  // bits. With offset 10, decimals 4 and width 12 the result is [84, 96).
  if (e.kind == kKindBits) {
    const int first = e.offset * 8 + e.decimals;
    return {first, first + e.width};
  }
  return {e.offset * 8, (e.offset + e.width) * 8};
}

TEST(BuiltinLayoutsTest, ExactlyTheTypesWithLayoutsHaveThem) {
  // The vectors are compared in order, so -1 comes first and the gaps at 10 and 17 are part of the
  // expectation.
  const std::vector<int> expected = {-1, 0,  1,  2,  3,  4,  5,  6,  7, 8,
                                     9,  11, 12, 13, 14, 15, 16, 18, 19};
  EXPECT_EQ(TypesWithLayouts(), expected);
  EXPECT_TRUE(BuiltinLayout(10).empty());
  EXPECT_TRUE(BuiltinLayout(17).empty());
  EXPECT_TRUE(BuiltinLayout(20).empty());
  EXPECT_TRUE(BuiltinLayout(-2).empty());
}

TEST(BuiltinLayoutsTest, SharedLayoutsAreOneArray) {
  // Comparing data() checks that both types refer to the same array, not merely to equal entries.
  EXPECT_EQ(BuiltinLayout(11).data(), BuiltinLayout(12).data());
  EXPECT_EQ(BuiltinLayout(14).data(), BuiltinLayout(15).data());
  EXPECT_NE(BuiltinLayout(13).data(), BuiltinLayout(11).data());
}

TEST(BuiltinLayoutsTest, EveryLayoutIsWellFormed) {
  for (int type : TypesWithLayouts()) {
    SCOPED_TRACE(type);
    const std::span<const ProtocolEntry> layout = BuiltinLayout(type);
    // The count includes the terminator, so it has to equal the full size of the span.
    EXPECT_EQ(CountEntries(layout), static_cast<int>(layout.size()));
    EXPECT_LE(layout.size(), static_cast<std::size_t>(kProtocolBufferEntries));
    EXPECT_EQ(layout.front().fieldId, kFieldPluNumber);
    std::set<int> fields;
    // The terminator is left out, as it describes the record and not a field.
    for (const ProtocolEntry& e : layout.first(layout.size() - 1)) {
      EXPECT_GE(e.kind, kKindText);
      EXPECT_LE(e.kind, kKindDouble);
      EXPECT_GE(e.fieldId, kFirstFieldId);
      EXPECT_LE(e.fieldId, kLastFieldId);
      EXPECT_TRUE(fields.insert(e.fieldId).second) << "field " << int{e.fieldId} << " twice";
      if (e.kind == kKindSigned || e.kind == kKindUnsigned || e.kind == kKindDouble) {
        EXPECT_LE(e.width, 8);
      }
      if (e.kind == kKindBits) {
        // Only the start within its first byte matters: decimals 13 starts at bit 5, so a width of
        // 58 passes with 63 and 59 fails with 64.
        EXPECT_LT(e.decimals % 8 + e.width, 64);
      }
      EXPECT_TRUE(e.bias == 0 || e.bias == -1);
    }
    EXPECT_TRUE(fields.count(kFieldName));
    EXPECT_TRUE(fields.count(kFieldPrice));
  }
}

TEST(BuiltinLayoutsTest, FixedRecordsMatchTheCatalogueLengthAndCoverEveryByte) {
  for (int type : TypesWithLayouts()) {
    const std::span<const ProtocolEntry> layout = BuiltinLayout(type);
    if (IsTextLayout(layout)) continue;
    SCOPED_TRACE(type);
    const int length = layout.back().width;
    // The alternative layout has its length checked against a literal instead of a catalogue
    // entry.
    if (type == kAlternativeRegisterType) {
      EXPECT_EQ(length, 34);
    } else if (type == 19) {
      EXPECT_EQ(length, static_cast<int>(kOrvikBRecordSize));  // the header is not a record
    } else {
      EXPECT_EQ(length, BuiltinTypeInfo(type)->recordLength);
    }
    // No bit is claimed twice and every field lies inside the record.
    std::vector<int> owners(static_cast<std::size_t>(length) * 8, 0);
    for (const ProtocolEntry& e : layout.first(layout.size() - 1)) {
      const auto [first, end] = BitsOf(e);
      // This must be an ASSERT: a field that ran past the record would make the loop below index
      // owners out of range.
      ASSERT_LE(end, length * 8) << "field " << int{e.fieldId} << " leaves the record";
      for (int bit = first; bit < end; ++bit) {
        // The post-increment yields 0 for the first claim of a bit, so a second field on the same
        // bit sees 1 and is reported.
        EXPECT_EQ(owners[bit]++, 0) << "bit " << bit << " of field " << int{e.fieldId};
      }
    }
    // Only the documented bytes are left to the record buffer.
    std::set<int> uncovered;
    for (int byte = 0; byte < length; ++byte) {
      bool any = false;
      // One claimed bit is enough to cover a byte, so bytes only partly used by bit fields are not
      // reported.
      for (int bit = 0; bit < 8; ++bit) any = any || owners[byte * 8 + bit] != 0;
      if (!any) uncovered.insert(byte);
    }
    // The sets must match exactly, so a layout that starts to cover byte 27 or 29 fails here just
    // as a new gap does.
    const std::set<int> expected = (type == 14 || type == 15) ? std::set<int>{27}
                                   : type == 16               ? std::set<int>{29}
                                                              : std::set<int>{};
    EXPECT_EQ(uncovered, expected);
  }
}

TEST(BuiltinLayoutsTest, TextLayoutsAreLinesOfItems) {
  for (int type : {6, 7, 8, 9, 18}) {
    SCOPED_TRACE(type);
    const std::span<const ProtocolEntry> layout = BuiltinLayout(type);
    ASSERT_TRUE(IsTextLayout(layout));
    const auto fields = layout.first(layout.size() - 1);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const ProtocolEntry& e = fields[i];
      EXPECT_EQ(e.offset, 0);
      EXPECT_LE(e.kind, kKindQuantity);  // text kinds only
      // Only the last field may end the line; a line delimiter earlier would split one record over
      // two lines.
      const bool last = i + 1 == fields.size();
      if (last) {
        EXPECT_EQ(e.delimiter, kDelimLine);
      } else {
        EXPECT_TRUE(e.delimiter == kDelimFixedWidth || e.delimiter == kDelimItem) << i;
      }
    }
  }
}

TEST(BuiltinLayoutsTest, OrvikBLayoutFollowsItsHeaderDescriptors) {
  const std::span<const ProtocolEntry> layout = BuiltinLayout(19);
  // One extra entry is the terminator. The loop indexes layout by descriptor, so a size mismatch
  // has to stop the test.
  ASSERT_EQ(layout.size(), std::size(kOrvikBDescriptors) + 1);
  int offset = 0;
  for (std::size_t i = 0; i < std::size(kOrvikBDescriptors); ++i) {
    const OrvikBDescriptor& d = kOrvikBDescriptors[i];
    SCOPED_TRACE(i);
    // The running sum demands packed fields in descriptor order: sizes 4 and 2 would put the third
    // field at offset 6.
    EXPECT_EQ(layout[i].offset, offset);
    EXPECT_EQ(layout[i].width, d.size);
    EXPECT_EQ(layout[i].fieldId, OrvikBFieldId(d.id));
    offset += d.size;
  }
  EXPECT_EQ(offset, static_cast<int>(kOrvikBRecordSize));
  EXPECT_EQ(layout.back().width, kOrvikBRecordSize);
  EXPECT_EQ(kOrvikBHeaderSize, 12 + 6 * std::size(kOrvikBDescriptors) + 4);
}

TEST(BuiltinLayoutsTest, MaxPluNumbersFitTheirFields) {
  for (int type : TypesWithLayouts()) {
    SCOPED_TRACE(type);
    const ProtocolEntry& plu = BuiltinLayout(type).front();
    const std::uint32_t max = MaxPluNumber(plu);
    EXPECT_GT(max, 0u);
    if (plu.kind == kKindSigned) {
      // A signed field loses its top bit, so 4 bytes allow values below 1 << 31.
      EXPECT_LT(max, 1u << (8 * plu.width - 1));
    } else if (plu.kind == kKindSpacePadded) {
      // A padded field is limited by its decimal digits: a width of 6 holds at most 999999.
      EXPECT_LE(std::to_string(max).size(), plu.width);
    }
  }
}

}  // namespace
}  // namespace tarvex

/*
 * Checks how single layout entries move values between a record buffer and a PLURecord, then
 * checks that faster routes give the same results. The rule tests build an entry, run ReadField or
 * WriteField on one small shared buffer and look at the bytes or members left behind. A table test
 * ties each field id to one member whose kind and size suit its rule. The last two tests use
 * seeded random input: entry-by-entry rules are the yardstick for a plan's walk, and the plan's
 * walk is in turn the yardstick for the compiled functions.
 */
#include "engine/transfer_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/builtin_layouts.h"
#include "engine/char_map.h"
#include "engine/record_members.h"
#include "engine/write_notes.h"
#include "fields/read_notes.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/small_random.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::NameOf;

// The values fill ProtocolEntry by position, so their order must follow the struct's. Left at
// zero, the limits and the default ask for nothing special in these tests.
ProtocolEntry Entry(CodecKind kind, int fieldId, std::uint8_t offset, std::uint8_t width,
                    std::uint8_t decimals = 0, std::uint8_t minimum = 0, std::uint8_t maximum = 0,
                    std::uint8_t defaultValue = 0) {
  return ProtocolEntry{kind,         static_cast<std::int8_t>(fieldId),
                       offset,       width,
                       decimals,     kDelimFixed,
                       minimum,      maximum,
                       defaultValue, 0};
}

// For the PLU number the limit is spread over three one-byte members, lowest byte first. A maxPlu
// of 1000 is 0x3E8, so minimum becomes 0xE8 (232), maximum 3 and defaultValue 0. Bits above the
// 24th are lost.
ProtocolEntry PluEntry(CodecKind kind, std::uint8_t width, std::uint32_t maxPlu) {
  ProtocolEntry e = Entry(kind, kFieldPluNumber, 0, width);
  e.minimum = static_cast<std::uint8_t>(maxPlu);
  e.maximum = static_cast<std::uint8_t>(maxPlu >> 8);
  e.defaultValue = static_cast<std::uint8_t>(maxPlu >> 16);
  return e;
}

// A record buffer with its codec, read and written like a destination's.
class RuleTest : public ::testing::Test {
 protected:
  // The codec is given the buffer's address, so m_buffer has to be declared before m_codec and
  // must not be resized afterwards. Reads and writes share the same 64 bytes, which lets a test
  // see what an earlier step left there.
  RuleTest() : m_buffer(64, 0), m_codec(m_buffer.data(), m_buffer.size()) {
    m_codec.SetWriteBuffer(m_buffer.data(), m_buffer.size());
    m_codec.SetTextOptions(2, 1, ';', 0, '\r');
  }
  // Puts the cursor back to the start, so each field is found by its entry's offset alone. The
  // returned context points at m_position, so making another one also rewinds a context still in
  // use.
  TransferContext Context(std::uint32_t recordsDone = 0, int decimals = 2) {
    m_position = 0;
    return TransferContext{m_codec, &m_position, recordsDone, decimals, m_charMap};
  }
  // Takes raw bytes, zeros included, and n must not exceed the 64 bytes of the buffer.
  std::string Text(std::size_t n) const {
    return std::string(m_buffer.begin(), m_buffer.begin() + n);
  }

  std::vector<std::uint8_t> m_buffer;
  CFieldCodec m_codec;
  std::int32_t m_position = 0;
  CCharMap m_charMap;  // the map without a module
};

TEST_F(RuleTest, OrdinalKindNumbersTheRecords) {
  PLURecord record{};
  for (std::uint32_t done : {0u, 1u, 2u}) {
    // The buffer stays all zero here, so the numbers 1 and 2 can come only from the count of
    // records done, which starts at 0 for the first record.
    ReadField(Entry(kKindOrdinal, kFieldPluNumber, 0, 0), Context(done), record);
    EXPECT_EQ(std::uint32_t{record.pluNumber}, done);
  }
}

TEST_F(RuleTest, SaleModeBitsAndTheCombinedField) {
  PLURecord record{};
  m_buffer[0] = '2';
  ReadField(Entry(kKindText, kFieldSaleMode, 0, 1), Context(), record);
  // The combined field fills the mode and also sets code25. Mode 2 is binary 10, so the two bit
  // fields written next give '0' for bit 0 and '1' for bit 1, making "201" with the '2' already in
  // byte 0.
  EXPECT_EQ(record.saleMode, 2);
  EXPECT_EQ(record.code25, 1);

  EXPECT_EQ(WriteField(Entry(kKindText, kFieldSaleModeBit0, 1, 1), Context(), record), 0);
  EXPECT_EQ(WriteField(Entry(kKindText, kFieldSaleModeBit1, 2, 1), Context(), record), 0);
  EXPECT_EQ(Text(3), "201");

  PLURecord bits{};
  bits.saleMode = 1;  // bit 0 is kept when bit 1 is read
  // Byte 0 still holds the '2' from the start, which sets bit 1, so mode 1 becomes 3. Reading '0'
  // into bit 0 afterwards clears that bit alone and leaves 2.
  ReadField(Entry(kKindText, kFieldSaleModeBit1, 0, 1), Context(), bits);
  EXPECT_EQ(bits.saleMode, 3);
  m_buffer[0] = '0';
  ReadField(Entry(kKindText, kFieldSaleModeBit0, 0, 1), Context(), bits);
  EXPECT_EQ(bits.saleMode, 2);
}

TEST_F(RuleTest, NamesAreTranslatedOnlyWhenTheyChangeSides) {
  PLURecord record = MakeRecord(1, "M\x81sli", 0, 0, "");
  // The flag says the name is in the DOS code page. There 0x81 is u with diaeresis, which Windows
  // text stores as 0xFC, so a write to a Windows field has to translate it.
  record.nameFromKind3 = 1;
  WriteField(Entry(kKindWindowsText, kFieldName, 0, 14), Context(), record);
  // The explicit length 6 keeps the terminating zero in the expected string, since the name itself
  // has only five characters.
  EXPECT_EQ(Text(6), std::string("M\xFCsli\0", 6));
  EXPECT_EQ(record.nameFromKind3, 1);  // the flag stays as read

  PLURecord dos = MakeRecord(1, "M\x81sli", 0, 0, "");
  dos.nameFromKind3 = 1;
  // Source and destination are both DOS text here, and translating would damage 0x81.
  WriteField(Entry(kKindDosText, kFieldName, 0, 14), Context(), dos);
  EXPECT_EQ(Text(5), "M\x81sli");

  PLURecord windows = MakeRecord(1, "\xB0", 0, 0, "");
  WriteField(Entry(kKindWindowsText, kFieldName, 0, 14), Context(), windows);
  EXPECT_EQ(Text(1), "\xB0");  // copied byte for byte
  WriteField(Entry(kKindDosText, kFieldName, 0, 14), Context(), windows);
  EXPECT_EQ(Text(1), "\xF8");  // CP1252 degree sign in CP850

  // Reading marks where the name came from.
  PLURecord read{};
  // The flag starts at 0, so this read has to set it and the Windows read below has to clear it
  // again. Neither may leave it as it was.
  ReadField(Entry(kKindDosText, kFieldName, 0, 14), Context(), read);
  EXPECT_EQ(read.nameFromKind3, 1);
  ReadField(Entry(kKindWindowsText, kFieldName, 0, 14), Context(), read);
  EXPECT_EQ(read.nameFromKind3, 0);
}

TEST_F(RuleTest, LongTextsAreCutToTheirMembers) {
  const std::string sixty(60, 'N');
  std::memcpy(m_buffer.data(), sixty.data(), sixty.size());
  PLURecord record{};
  // Filling the record with 0xEE makes leftover bytes visible: the tail of the name after its 50
  // characters must be cleared by the read, not merely happen to be zero.
  std::memset(&record, 0xEE, sizeof record);
  ReadField(Entry(kKindText, kFieldName, 0, 0), Context(), record);
  EXPECT_EQ(NameOf(record), std::string(50, 'N'));
  for (std::size_t i = 50; i < sizeof record.name; ++i) EXPECT_EQ(record.name[i], 0) << i;
  ReadField(Entry(kKindText, kFieldBarcode, 0, 0), Context(), record);
  EXPECT_EQ(testing::BarcodeOf(record), std::string(25, 'N'));
}

TEST_F(RuleTest, MaximumPluNumberRefusesTheRecord) {
  PLURecord record = MakeRecord(1001, "", 0, 0, "");
  // 1001 is over the limit of 1000, so the write returns 6. The buffer must be checked before the
  // next write, since the text kind ignores the limit and does write.
  EXPECT_EQ(WriteField(PluEntry(kKindSpacePadded, 5, 1000), Context(), record), 6);
  EXPECT_EQ(m_buffer[0], 0);                                                  // nothing written
  EXPECT_EQ(WriteField(PluEntry(kKindText, 5, 1000), Context(), record), 0);  // text never refuses
  record.pluNumber = 1000;
  // The limit itself is still accepted. The count of records done is held to it too: PLU 1000
  // passes with 999 done but is refused with 1001 done.
  EXPECT_EQ(WriteField(PluEntry(kKindSpacePadded, 5, 1000), Context(999), record), 0);
  EXPECT_EQ(WriteField(PluEntry(kKindSpacePadded, 5, 1000), Context(1001), record), 6);
}

TEST_F(RuleTest, AmountsWithFourDecimalsAreRescaled) {
  struct Case {
    int decimals;
    std::int64_t stored;
  };
  // The price is scaled from the run's decimals to the four of the field. 1250 with two decimals
  // is multiplied by 100 to 125000, and with none by 10000 to 12500000. A setting of -1 leaves the
  // number as it is.
  for (const Case& c :
       {Case{0, 12500000}, Case{1, 1250000}, Case{2, 125000}, Case{3, 12500}, Case{-1, 1250}}) {
    PLURecord record = MakeRecord(1, "", 1250, 0, "");
    WriteField(Entry(kKindSigned, kFieldPrice, 0, 8, 4), Context(0, c.decimals), record);
    std::int64_t stored;
    std::memcpy(&stored, m_buffer.data(), 8);
    EXPECT_EQ(stored, c.stored) << c.decimals;
  }
  PLURecord record = MakeRecord(1, "", 1250, 2500, "");
  WriteField(Entry(kKindSigned, kFieldStock, 0, 8, 4), Context(), record);
  std::int64_t stock;
  std::memcpy(&stock, m_buffer.data(), 8);
  // The factor is 10, as from three decimals to four, although the run is set to two. Stock
  // therefore does not follow the run's price decimals, which would have given 250000.
  EXPECT_EQ(stock, 25000);
}

TEST_F(RuleTest, StockBeyondNineDigitsIsZeroedWhereTheLayoutSaysSo) {
  PLURecord record = MakeRecord(1, "", 0, 1'000'000'000, "");
  // A maximum of 9 limits the digits of a positive stock, and 1,000,000,000 has ten. The write
  // changes the record passed in, not just the bytes, so callers that need the original must keep
  // a copy.
  WriteField(Entry(kKindText, kFieldStock, 0, 12, 3, 0, 9), Context(), record);
  EXPECT_EQ(std::int64_t{record.stock}, 0);
  record.stock = -1'000'000'000;
  WriteField(Entry(kKindText, kFieldStock, 0, 12, 3, 0, 9), Context(), record);
  EXPECT_EQ(std::int64_t{record.stock}, -1'000'000'000);  // only the upper limit is set
  // With the 9 in minimum instead, the limit applies to negative stock, so the same value that
  // passed above is now zeroed.
  WriteField(Entry(kKindText, kFieldStock, 0, 12, 3, 9, 0), Context(), record);
  EXPECT_EQ(std::int64_t{record.stock}, 0);
}

TEST_F(RuleTest, NarrowMembersTakeTheLowBits) {
  PLURecord record{};
  // The two bytes read as 0x0105, low byte first, and the department keeps just the low 0x05.
  std::memcpy(m_buffer.data(), "\x05\x01\x00\x00\x00\x00\x00\x00", 8);
  ReadField(Entry(kKindUnsigned, kFieldDepartment, 0, 2), Context(), record);
  EXPECT_EQ(record.department, 5);
  // These eight bytes are 0x1FFFFFFFF. Both members keep the low 32 bits, and amount22 must come
  // out as the positive 4294967295, not as a sign-extended -1.
  std::memcpy(m_buffer.data(), "\xFF\xFF\xFF\xFF\x01\x00\x00\x00", 8);
  ReadField(Entry(kKindUnsigned, kFieldAmount22, 0, 8), Context(), record);
  EXPECT_EQ(std::int64_t{record.amount22}, 0xFFFFFFFFll);
  ReadField(Entry(kKindUnsigned, kFieldExtra20, 0, 8), Context(), record);
  EXPECT_EQ(std::uint32_t{record.extraNumber}, 0xFFFFFFFFu);
}

// The member table is where the rules learn what a member means: each rule
// must fit its member's kind and size, and every field id write one member.
TEST(RecordMembersTest, EachRuleFitsItsMember) {
  // Counts, for each field id, the members that claim it. The vector has one place more than the
  // highest id so that the id can index it directly.
  std::vector<int> writers(kLastFieldId + 1, 0);
  for (const RecordMember& member : RecordMembers()) {
    for (const std::int8_t id : member.ids) {
      // Ids of zero or below are not counted as fields, and a negative one would become a huge
      // index after the cast.
      if (id > 0) ++writers[static_cast<std::size_t>(id)];
    }
    switch (member.rule) {
      case MemberRule::kName:
      case MemberRule::kBarcode: EXPECT_EQ(member.kind, MemberKind::kText) << member.name; break;
      case MemberRule::kReal: EXPECT_EQ(member.kind, MemberKind::kReal) << member.name; break;
      case MemberRule::kPlain:
        // Kept as the low bytes of a number: read back as the same number.
        EXPECT_FALSE(member.isSigned) << member.name;
        EXPECT_TRUE(member.size == 1 || member.size == 4) << member.name;
        break;
      case MemberRule::kPrice:
      case MemberRule::kStock:
        EXPECT_TRUE(member.isSigned && member.size == 8) << member.name;
        break;
      // The remaining rules work on whole numbers, so a new rule for text or real members needs a
      // case of its own above.
      default: EXPECT_EQ(member.kind, MemberKind::kInteger) << member.name; break;
    }
  }
  for (int id = kFirstFieldId; id <= kLastFieldId; ++id) {
    // Exactly one is required: with 0 a field that is read would have nowhere to go, and with 2
    // two members would compete for the same field.
    EXPECT_EQ(writers[static_cast<std::size_t>(id)], 1) << "field " << id;
    EXPECT_NE(MemberOfField(id), nullptr) << "field " << id;
  }
}

// A layout's plan moves every field exactly as the entry-by-entry rules do:
// the same record from the same bytes, the same bytes from the same record,
// for every built-in layout and random contents.
TEST(FieldPlanTest, MovesEveryFieldAsTheRulesDo) {
  // The fixed seed repeats the same sequence in each run, so a failure can be reproduced. Adding
  // or removing a draw changes all the data after it.
  testing::SmallRandom next(77);
  const char digits[] = "0123456789 ;.-+x";
  CCharMap charMap;
  for (int type = -1; type <= 19; ++type) {
    const std::span<const ProtocolEntry> layout = BuiltinLayout(type);
    if (layout.empty()) continue;
    const FieldPlan plan = PlanFields(layout);
    for (int round = 0; round < 200; ++round) {
      // Reading: text digits and separators for the text layouts, any byte for the binary ones.
      std::vector<std::uint8_t> image(160);
      for (std::uint8_t& b : image) {
        // The size less one leaves out the string's closing zero, so even rounds draw from the
        // listed characters alone.
        b = round % 2 ? static_cast<std::uint8_t>(next()) : digits[next() % (sizeof digits - 1)];
      }
      CFieldCodec reader(image.data(), image.size());
      reader.SetTextOptions(2, 1, ';', 0, '\r');
      std::int32_t position = 0;
      PLURecord planned{};
      ReadFields(plan, TransferContext{reader, &position, 5, 2, charMap}, planned);
      // Both reads use the same codec and image but keep their own cursor, so the entry loop
      // starts from the beginning again and the final positions can be compared.
      std::int32_t entryPosition = 0;
      PLURecord expected{};
      for (const ProtocolEntry& entry : layout) {
        // The end marker is not a field, so the loop stops before passing it to ReadField. Its
        // width is not added to the cursor here.
        if (entry.kind == kKindEnd) break;
        ReadField(entry, TransferContext{reader, &entryPosition, 5, 2, charMap}, expected);
      }
      ASSERT_EQ(std::memcmp(&planned, &expected, sizeof planned), 0) << "type " << type;
      EXPECT_EQ(position, entryPosition) << "type " << type;

      // Writing: a record of random bytes, its texts terminated.
      PLURecord record;
      auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
      for (std::size_t k = 0; k < sizeof record; ++k) bytes[k] = static_cast<std::uint8_t>(next());
      // A zero at a random place ends the text inside its array, while random bytes remain behind
      // it. Names from empty up to one less than the array size come up.
      record.name[next() % sizeof record.name] = 0;
      record.barcode[next() % sizeof record.barcode] = 0;
      record.pluNumber = next() % 20000;
      std::vector<std::uint8_t> planBuffer(1024), entryBuffer(1024);
      CFieldCodec planWriter(planBuffer.data(), planBuffer.size());
      CFieldCodec entryWriter(entryBuffer.data(), entryBuffer.size());
      // Each codec writes into its own zeroed buffer, so bytes that a layout skips are equal on
      // both sides and the full buffers can be compared.
      for (CFieldCodec* writer : {&planWriter, &entryWriter}) {
        writer->SetWriteBuffer(writer == &planWriter ? planBuffer.data() : entryBuffer.data(),
                               1024);
        writer->SetTextOptions(2, 1, ';', 0, '\r');
      }
      // Writing may alter the record, as when a stock over the limit is zeroed, so both routes
      // need a fresh copy and the altered copies are compared too.
      PLURecord planRecord = record;
      PLURecord entryRecord = record;
      position = 0;
      const int planResult =
          WriteFields(plan, TransferContext{planWriter, &position, 5, 2, charMap}, planRecord);
      entryPosition = 0;
      int entryResult = 0;
      for (const ProtocolEntry& entry : layout) {
        // Stops at the first refusal, as the plan's write has to do if its result, bytes and
        // cursor are to match.
        if (entry.kind == kKindEnd || entryResult != 0) break;
        entryResult = WriteField(entry, TransferContext{entryWriter, &entryPosition, 5, 2, charMap},
                                 entryRecord);
      }
      EXPECT_EQ(planResult, entryResult) << "type " << type;
      ASSERT_EQ(planBuffer, entryBuffer) << "type " << type;
      EXPECT_EQ(std::memcmp(&planRecord, &entryRecord, sizeof planRecord), 0) << "type " << type;
      EXPECT_EQ(position, entryPosition) << "type " << type;
    }
  }
}

// A built-in layout's compiled read and write are the plan's walk laid out
// at compile time: record after record, under every option that shapes a
// read or a write, they must give the walk's records, bytes, cursor, notes
// and results.
TEST(FieldPlanTest, CompiledReadsAndWritesMatchThePlansWalk) {
  testing::SmallRandom next(1218);
  // Characters are drawn by index, so repeated ones come up more often: ';' takes 3 of the 24
  // places. That gives many empty and short items, along with quotes and line ends.
  const char text[] = "0123456789 ;;;..,-+x\"\r\n\t";
  CCharMap charMap;
  for (int type = -1; type <= 19; ++type) {
    const std::span<const ProtocolEntry> layout = BuiltinLayout(type);
    const ReadFieldsFunction compiled = BuiltinReadFields(type);
    const WriteFieldsFunction compiledWrite = BuiltinWriteFields(type);
    // A type has compiled functions exactly when it has a layout. Checking this first also keeps
    // the calls below from going through a null pointer.
    ASSERT_EQ(layout.empty(), compiled == nullptr) << "type " << type;
    ASSERT_EQ(layout.empty(), compiledWrite == nullptr) << "type " << type;
    if (layout.empty()) continue;
    const FieldPlan plan = PlanFields(layout);
    // A table of the layout takes the compiled plan: it ends where the walk does.
    const FieldPlan compiledPlan = CompiledPlan(layout, compiled, compiledWrite);
    EXPECT_EQ(compiledPlan.ended, plan.ended) << "type " << type;
    EXPECT_EQ(compiledPlan.endWidth, plan.endWidth) << "type " << type;
    for (int round = 0; round < 300; ++round) {
      std::vector<std::uint8_t> image(400);
      for (std::uint8_t& b : image) {
        b = round % 3 == 0 ? static_cast<std::uint8_t>(next())
                           : static_cast<std::uint8_t>(text[next() % (sizeof text - 1)]);
      }
      // Gives -1 to 3. The cast to int comes before the subtraction so that a draw of 0 becomes -1
      // in signed arithmetic.
      const auto decimals = static_cast<std::int8_t>(static_cast<int>(next() % 5) - 1);
      const std::uint8_t useSeparator = next() % 2;
      const std::uint8_t separator = next() % 3 == 0 ? ',' : ';';
      const std::uint8_t quote = next() % 2 ? '"' : 0;
      const bool quoting = next() % 2 == 0;
      const bool keepNotes = next() % 2 == 0;
      CFieldCodec walker(image.data(), image.size());
      CFieldCodec compiler(image.data(), image.size());
      ReadNotes walkNotes, compiledNotes;
      walkNotes.keepNotes = compiledNotes.keepNotes = true;
      for (CFieldCodec* codec : {&walker, &compiler}) {
        codec->SetTextOptions(decimals, useSeparator, separator, quote, '\r');
        codec->SetItemQuoting(quoting);
        // The notes are attached in about half the rounds. In the others both lists stay empty,
        // and the comparison shows that records and cursors agree without them as well.
        if (keepNotes) codec->SetReadNotes(codec == &walker ? &walkNotes : &compiledNotes);
      }
      // The cursors carry on through all four records, so a wrong step in one record also shifts
      // the start of the next.
      std::int32_t walkPosition = 0, compiledPosition = 0;
      for (std::uint32_t record = 0; record < 4; ++record) {
        PLURecord walked{}, read{};
        ReadFields(plan, TransferContext{walker, &walkPosition, record, 2, charMap}, walked);
        compiled(TransferContext{compiler, &compiledPosition, record, 2, charMap}, read);
        // The text is built when a check fails, not for each record of each round.
        const auto where = [&] {
          return "type " + std::to_string(type) + " round " + std::to_string(round) + " record " +
                 std::to_string(record);
        };
        ASSERT_EQ(std::memcmp(&walked, &read, sizeof read), 0) << where();
        ASSERT_EQ(walkPosition, compiledPosition) << where();
        // The sizes have to be equal before the loop indexes both lists by the same n. Notes add
        // up over the four records of a round, so earlier ones are compared again.
        ASSERT_EQ(walkNotes.notes.size(), compiledNotes.notes.size()) << where();
        for (std::size_t n = 0; n < walkNotes.notes.size(); ++n) {
          EXPECT_EQ(walkNotes.notes[n].kind, compiledNotes.notes[n].kind) << where();
          EXPECT_EQ(walkNotes.notes[n].fieldId, compiledNotes.notes[n].fieldId) << where();
          EXPECT_EQ(walkNotes.notes[n].item, compiledNotes.notes[n].item) << where();
        }
        EXPECT_EQ(walkNotes.otherWriter, compiledNotes.otherWriter) << where();
        // Steps both cursors over the end entry to the next record. The compiled cursor is
        // advanced first and then copied to the walk's, which hides no difference because the two
        // were found equal above.
        if (plan.ended) walkPosition = compiledPosition += plan.endWidth;
      }

      // Writing: records of random bytes, their texts terminated, with and
      // without the notes of the loss report.
      std::vector<std::uint8_t> walkBuffer(4096), compiledBuffer(4096);
      // The codecs keep the separator, quoting and decimals set for reading, so the writes run
      // under the same random options.
      walker.SetWriteBuffer(walkBuffer.data(), walkBuffer.size());
      compiler.SetWriteBuffer(compiledBuffer.data(), compiledBuffer.size());
      walkPosition = compiledPosition = 0;
      for (std::uint32_t n = 0; n < 4; ++n) {
        PLURecord record;
        auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
        for (std::size_t k = 0; k < sizeof record; ++k)
          bytes[k] = static_cast<std::uint8_t>(next());
        record.name[next() % sizeof record.name] = 0;
        record.barcode[next() % sizeof record.barcode] = 0;
        // Half of the records keep a fully random number, which is mostly far beyond 20000, and
        // the others get 0 to 19999, so accepted and refused numbers can both occur.
        if (next() % 2) record.pluNumber = next() % 20000;
        PLURecord walked = record, written = record;
        WriteNotes walkWrite, compiledNotesOut;
        // In about a third of the writes the count of records done is 20000, because a layout's
        // PLU limit is held against this count as well as the number itself.
        const std::uint32_t done = next() % 3 == 0 ? 20000 : n;
        // Drawn apart from the codec's own decimals, so the two settings often differ and a
        // compiled write that mixed them up would show.
        const int runDecimals = static_cast<int>(next() % 5) - 1;
        TransferContext walkContext{walker, &walkPosition, done, runDecimals, charMap};
        TransferContext compiledContext{compiler, &compiledPosition, done, runDecimals, charMap};
        if (keepNotes) {
          walkContext.notes = &walkWrite;
          compiledContext.notes = &compiledNotesOut;
        }
        walker.ClearInexact();
        compiler.ClearInexact();
        // Where the walk refuses its arguments (CMemoryErrors), so must the compiled write.
        int walkResult = -1, compiledResult = -1;
        try {
          walkResult = WriteFields(plan, walkContext, walked);
        } catch (const CMemoryErrors&) {
        }
        try {
          compiledResult = compiledWrite(compiledContext, written);
        } catch (const CMemoryErrors&) {
        }
        const auto where = [&] {
          return "type " + std::to_string(type) + " round " + std::to_string(round) + " write " +
                 std::to_string(n);
        };
        // A write that throws leaves its result at -1. If one side throws and the other returns,
        // the values differ here. If both throw, the bytes, record and cursor each left behind
        // must still agree.
        ASSERT_EQ(walkResult, compiledResult) << where();
        // The full 4096 bytes are compared, so a stray write outside the current record is caught
        // too, as are bytes from earlier records that were overwritten.
        ASSERT_EQ(walkBuffer, compiledBuffer) << where();
        ASSERT_EQ(std::memcmp(&walked, &written, sizeof written), 0) << where();
        ASSERT_EQ(walkPosition, compiledPosition) << where();
        EXPECT_EQ(walker.WriteResults(), compiler.WriteResults()) << where();
        EXPECT_EQ(walkWrite.storedPrice, compiledNotesOut.storedPrice) << where();
        EXPECT_EQ(walkWrite.storedStock, compiledNotesOut.storedStock) << where();
        EXPECT_EQ(walkWrite.stockLimitMarked, compiledNotesOut.stockLimitMarked) << where();
        EXPECT_EQ(walkWrite.stockZeroed, compiledNotesOut.stockZeroed) << where();
        EXPECT_EQ(walkWrite.nameUnmappable, compiledNotesOut.nameUnmappable) << where();
        EXPECT_EQ(walkWrite.results, compiledNotesOut.results) << where();
        // Done even after a refused write, so the next record starts from wherever the cursor was
        // left plus the end width, equally on both sides.
        if (plan.ended) walkPosition = compiledPosition += plan.endWidth;
      }
    }
  }
}

}  // namespace
}  // namespace tarvex

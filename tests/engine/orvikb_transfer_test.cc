/*
 * Exports OrvikB images held in memory to CSV and checks the text, the accepted record counts and
 * the run results. Well-formed images come from WriteImage as type 19; headers it would not
 * produce are made by changing its bytes or by building a RawOrvikB. Most tests drive
 * COrvikBTransfer directly through the fixture, while the last two go through RunConversion to see
 * the result code and whether a file is left behind.
 */
#include "engine/orvikb_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/source_analysis.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::ReadFileText;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteImage;

// The sample record behind the expected lines: price 150 is exported as 1.5000 and stock 10000 as
// 10.0000, and the eight numbers set below end the line as 1;2;0;1;1;0;0;0.
PLURecord Rozok() {
  PLURecord r = MakeRecord(1, "Rozok", 150, 10000, "8590000000017");
  // The small numbers are stored as they are: binary kinds take no bias.
  r.department = 1;
  r.vatLevel = 2;
  r.salesUnit = 0;
  r.saleMode = 1;
  r.priceRegulation = 1;
  r.printStockInReport = 0;
  r.allowFractions = 0;
  r.allowNegativeStock = 0;
  return r;
}

// An OrvikB image built from raw descriptors and records.
struct RawOrvikB {
  std::vector<std::uint16_t> descriptors;  // id, type code, size triples
  std::vector<std::uint8_t> records;
  // Stated apart from `records`, so a test can claim a count that the data does not bear out.
  std::uint32_t count = 0;

  // Lays out the tag, a zero, the descriptor count, the descriptors, the record count and the
  // data, with the low byte first throughout. The descriptor count is the number of values divided
  // by 3, so `descriptors` must hold whole triples.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(368);
    put32(0);
    put32(static_cast<std::uint32_t>(descriptors.size() / 3));
    for (std::uint16_t v : descriptors) {
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    put32(count);
    out.insert(out.end(), records.begin(), records.end());
    return out;
  }
};

class OrvikBTransferTest : public ::testing::Test {
 protected:
  // Exports the file and returns the CSV text, or the result code as text on failure.
  static std::string Export(const std::vector<std::uint8_t>& bytes,
                            std::uint8_t stringSeparator = 0) {
    CMemoryTarget memory;
    std::unique_ptr<COutput> out = memory.Create("out.csv", nullptr);
    COrvikBTransfer transfer(bytes, out.get(), ';', stringSeparator, 13);
    int result;
    // Each call moves one record; any other result ends the loop, be it the normal end or a
    // failure.
    while ((result = transfer.TransferRecord()) == kRecordMoved) {
    }
    // The commit comes before the result is looked at, so it is expected to succeed after a failed
    // transfer too.
    EXPECT_TRUE(out->Commit());
    if (result != kResultDone) return "result " + std::to_string(result);
    const std::vector<std::uint8_t>& text = memory.Files().at("out.csv");
    return std::string(text.begin(), text.end());
  }
  static std::uint32_t Records(const std::vector<std::uint8_t>& bytes) {
    // No output is needed here, because the count is asked for without transferring a record.
    return COrvikBTransfer(bytes, nullptr, ';', 0, 13).RecordCount();
  }
};

TEST_F(OrvikBTransferTest, ExportsTheFieldsInHeaderOrder) {
  const std::vector<std::uint8_t> image = WriteImage(19, {Rozok(), Rozok(), Rozok()});
  EXPECT_EQ(Records(image), 3u);
  // The 13-digit bar code is padded with zeros on the left to 18 digits.
  const std::string line = "1;000008590000000017;Rozok;1.5000;10.0000;1;2;0;1;1;0;0;0\r\n";
  EXPECT_EQ(Export(image), line + line + line);
}

TEST_F(OrvikBTransferTest, StringSeparatorEnclosesOnlyTheName) {
  const std::vector<std::uint8_t> image = WriteImage(19, {Rozok()});
  EXPECT_EQ(Export(image, '"'),
            "1;000008590000000017;\"Rozok\";1.5000;10.0000;1;2;0;1;1;0;0;0\r\n");
}

TEST_F(OrvikBTransferTest, NamesEndAtTheItemSeparatorOrTheirSize) {
  PLURecord cut = Rozok();
  // Seven bytes take the NUL along, so this name is "Ro;zok" and the export must stop at the
  // separator. The other name gets 20 letters and no NUL, which leaves the field's size of 20 as
  // its only end.
  std::memcpy(cut.name, "Ro;zok", 7);
  PLURecord full = Rozok();
  std::memcpy(full.name, "ABCDEFGHIJKLMNOPQRST", 20);
  const std::string text = Export(WriteImage(19, {cut, full}));
  EXPECT_NE(text.find(";Ro;1.5000;"), std::string::npos);
  EXPECT_NE(text.find(";ABCDEFGHIJKLMNOPQRST;"), std::string::npos);
}

TEST_F(OrvikBTransferTest, MalformedHeadersAreNotAccepted) {
  const std::vector<std::uint8_t> good = WriteImage(19, {Rozok()});
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  std::vector<std::uint8_t> wrongTag = good;
  wrongTag[0] = 0x71;
  std::vector<std::uint8_t> reserved = good;
  reserved[4] = 1;
  std::vector<std::uint8_t> huge =
      good;  // 13 descriptors claimed as 0x2AAAAAAB: 6N wraps in 32 bits
  // The count's bytes are set low byte first. Six times 0x2AAAAAAB is 0x100000002, of which 32
  // bits keep only 2.
  huge[8] = 0xAB;
  huge[9] = 0xAA;
  huge[10] = 0xAA;
  huge[11] = 0x2A;
  std::vector<std::uint8_t> manyRecords = good;  // 56 x 0x20000001 is 56 in 32 bits
  // The record count follows the 13 descriptors, at 12 + 13 * 6 = 90. One record takes 56 bytes,
  // so a product cut to 32 bits would match the data that is really there.
  manyRecords[90] = 0x01;
  manyRecords[91] = 0x00;
  manyRecords[92] = 0x00;
  manyRecords[93] = 0x20;
  const std::vector<std::uint8_t> cases[] = {
      longer,
      wrongTag,
      reserved,
      huge,
      manyRecords,
      std::vector<std::uint8_t>(good.begin(), good.begin() + 11),
      RawOrvikB{{}, {}, 0}.Bytes()};
  for (const auto& bytes : cases) EXPECT_EQ(Records(bytes), 0u);
  EXPECT_EQ(Records(good), 1u);
}

TEST_F(OrvikBTransferTest, RecordsOfNoBytesAreNotAccepted) {
  // Descriptors of size 0 fit any record count: 0xFFFFFFFF records of 0 bytes.
  const std::vector<std::uint8_t> bytes = RawOrvikB{{0, 5, 0}, {}, 0xFFFFFFFF}.Bytes();
  EXPECT_EQ(Records(bytes), 0u);
  EXPECT_EQ(OrvikBRecordCount(bytes), 0u);
}

TEST_F(OrvikBTransferTest, ZeroRecordsIsReadButNotAccepted) {
  const std::vector<std::uint8_t> empty = RawOrvikB{{0, 5, 4}, {}, 0}.Bytes();
  // The count is 0 just as for a malformed file. The difference shows in the export: an empty text
  // means the transfer ended with kResultDone, where a failure would give "result" and a number.
  EXPECT_EQ(Records(empty), 0u);
  EXPECT_EQ(Export(empty), "");
}

TEST_F(OrvikBTransferTest, DescriptorsChooseColumnsKindsAndDecimals) {
  RawOrvikB file;
  // id 6 (exported without meaning), id 27 (skipped), type code 9 (skipped), type code 2.
  file.descriptors = {0, 5, 2, 6, 3, 1, 27, 3, 1, 4, 9, 2, 3, 2, 4};
  // Bytes 7, 0 give 7 and the next gives 42. The 99 and the two 0xFF belong to skipped
  // descriptors, yet still take up their place. The last four are 0x3039 = 12345, which type code
  // 2 shows with two decimals as 123.45.
  file.records = {7, 0, 42, 99, 0xFF, 0xFF, 0x39, 0x30, 0, 0};
  file.count = 1;
  EXPECT_EQ(Export(file.Bytes()), "7;42;123.45\r\n");
}

TEST_F(OrvikBTransferTest, FieldsBeyondTheReachOfALayoutAreRefused) {
  RawOrvikB file;
  file.descriptors = {12, 3, 255, 0, 5, 4, 3, 0, 8};  // PLU at 255, price at 259
  // The data is exactly as long as the descriptors ask for, so the refusal must come from the
  // offsets: 259 is more than one byte can express.
  file.records.assign(255 + 4 + 8, 0);
  file.count = 1;
  EXPECT_EQ(Records(file.Bytes()), 0u);
}

TEST_F(OrvikBTransferTest, WideIntegerFieldIsACodecError) {
  RawOrvikB file;
  file.descriptors = {0, 5, 9};  // a 9-byte integer
  // Nine bytes match the descriptor, so the sizes agree and the width of the integer is what
  // fails. The run must report a critical error, not bad data, and leave no file.
  file.records.assign(9, 1);
  file.count = 1;
  ConversionJob job;
  job.sourceType = 19;
  job.destinationType = 17;
  const std::vector<std::uint8_t> bytes = file.Bytes();
  job.sourceImage = bytes;
  CMemoryTarget memory;
  job.output = &memory;
  job.destinationPath = "out.csv";
  ConversionObserver observer;
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), job, observer).result, kResultCriticalError);
  EXPECT_TRUE(memory.Files().empty());
}

TEST_F(OrvikBTransferTest, RunExportsAndReportsProgress) {
  ConversionJob job;
  job.sourceType = 19;
  job.destinationType = 17;
  const std::vector<std::uint8_t> image = WriteImage(19, {Rozok(), Rozok()});
  job.sourceImage = image;
  CMemoryTarget memory;
  job.output = &memory;
  job.destinationPath = "run.csv";
  ConversionObserver observer;
  const ConversionOutcome outcome = RunConversion(BuiltinCountryRules(), job, observer);
  EXPECT_EQ(outcome.result, kResultDone);
  EXPECT_EQ(outcome.recordsWritten, 2u);
  const std::vector<std::uint8_t>& text = memory.Files().at("run.csv");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

  // Cleared so that the check for no files at the end speaks of the second run alone, which reuses
  // the job with only its source image replaced.
  memory.Clear();
  const std::vector<std::uint8_t> other = {1, 2, 3};  // no OrvikB file
  job.sourceImage = other;
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), job, observer).result, kResultBadData);
  EXPECT_TRUE(memory.Files().empty());
}

}  // namespace
}  // namespace tarvex

/*
 * Exercises the reading and writing of PLU records: fixture records are encoded into an image of
 * some type, decoded again and compared field by field, or written through CPLUTable into a
 * temporary folder and looked at there. On the disk path a test opens a destination, writes its
 * records and calls Publish before it checks the files. Small hook functions stored in a
 * CountryRules object replace single decisions of the engine, such as which types are supported or
 * how a record is decoded. The tests share no state, and those that name a path on disk make their
 * own TempDir.
 */
#include "engine/plu_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/builtin_layouts.h"
#include "engine/catalogue.h"
#include "engine/orvikb_format.h"
#include "engine/plu_except.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

using testing::BarcodeOf;
using testing::MakeRecord;
using testing::NameOf;
using testing::ReadImage;
using testing::TempDir;
using testing::WriteImage;

// Searches the built-in layout of the type for the field. The round-trip test asks this of both
// ends, because a value dropped by either layout cannot come back.
bool Carries(int type, int fieldId) {
  for (const ProtocolEntry& e : BuiltinLayout(type)) {
    if (e.fieldId == fieldId) return true;
  }
  return false;
}

// Makes bar codes of different widths comparable: "0000000000123" and "123" both give "123". An
// empty text and one of zeros alone both give an empty string, since the search finds no other
// digit.
std::string WithoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

// The numbers 1, 2 and 77 leave a gap on purpose-sized ground for the padding tests, which expect
// the free numbers from 3 on to be filled in around 77. Prices count hundredths and stocks
// thousandths, so the first record costs 12.50 and has 2.500 in stock.
std::vector<PLURecord> SampleRecords() {
  return {MakeRecord(1, "Rozok", 1250, 2500, "8590000000017"),
          MakeRecord(2, "Chlieb tmavy", 9, 0, "123"),
          MakeRecord(77, "Mlieko 1l", 100000, 123456, "4000000000001")};
}

// Converts the fixture records from every readable type into every writable
// one and reads them back: number, name, price, stock and bar code survive
// wherever both layouts carry them.
TEST(PLUTableTest, EveryReadableTypeConvertsIntoEveryWritableType) {
  const std::vector<PLURecord> records = SampleRecords();
  for (int from = 0; from < kConversionTypeCount; ++from) {
    if (!SupportedConversion(BuiltinCountryRules(), from, kAsSource)) continue;
    const std::vector<std::uint8_t> source = WriteImage(from, records);
    for (int to = 0; to < kConversionTypeCount; ++to) {
      // The target must be readable as well as writable, because the result is checked by reading
      // it back.
      if (!SupportedConversion(BuiltinCountryRules(), to, kAsDestination) ||
          !SupportedConversion(BuiltinCountryRules(), to, kAsSource))
        continue;
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      // Source records through the destination writer, then back.
      std::vector<PLURecord> middle = ReadImage(from, source);
      ASSERT_GE(middle.size(), records.size());
      // A padded type gives back its fill records too, for example 1000 records for these three in
      // type 0. They are cut off here so that the second writer gets just the fixture records,
      // which come first.
      middle.resize(records.size());
      const std::vector<PLURecord> result = ReadImage(to, WriteImage(to, middle));
      ASSERT_GE(result.size(), records.size());
      for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(std::uint32_t{result[i].pluNumber}, std::uint32_t{records[i].pluNumber});
        EXPECT_EQ(NameOf(result[i]), NameOf(records[i]));
        EXPECT_EQ(std::int64_t{result[i].price}, std::int64_t{records[i].price});
        // Stock is compared when both layouts have the field; otherwise it is lost on the way in
        // or on the way out, and a difference is no failure.
        if (Carries(from, kFieldStock) && Carries(to, kFieldStock)) {
          EXPECT_EQ(std::int64_t{result[i].stock}, std::int64_t{records[i].stock});
        }
        EXPECT_EQ(WithoutLeadingZeros(BarcodeOf(result[i])),
                  WithoutLeadingZeros(BarcodeOf(records[i])));
        if (Carries(from, kFieldVatLevel) && Carries(to, kFieldVatLevel)) {
          EXPECT_EQ(result[i].vatLevel, records[i].vatLevel);
        }
        EXPECT_EQ(result[i].saleMode, records[i].saleMode);
        EXPECT_EQ(result[i].department, records[i].department);
      }
    }
  }
}

// A line that ends before its last fields leaves them empty: their texts
// are read from past the end of the image, which gives nothing (and, under
// the sanitizers, nothing that a copy may not be handed).
TEST(PLUTableTest, FieldsPastTheEndOfAShortLineAreEmpty) {
  // The second field is taken as the name, so the test expects "01" although "Rozok" stands in the
  // third. The line has no line end either and must still count as one record.
  const std::string text = "1;01;Rozok;1.50;000;0";
  const std::vector<std::uint8_t> image(text.begin(), text.end());
  for (int type = 6; type <= 9; ++type) {
    SCOPED_TRACE(type);
    const std::vector<PLURecord> records = ReadImage(type, image);
    ASSERT_EQ(records.size(), 1u);
    const std::uint32_t plu = records[0].pluNumber;
    EXPECT_EQ(plu, 1u);
    EXPECT_EQ(NameOf(records[0]), "01");
    EXPECT_EQ(BarcodeOf(records[0]), "");
  }
}

TEST(PLUTableTest, FixedTypesArePaddedToTheirSizeClass) {
  const std::vector<std::uint8_t> image = WriteImage(0, SampleRecords());
  // A type-0 record takes 63 bytes, so 63000 bytes are 1000 records: the three samples and 997
  // fill records.
  ASSERT_EQ(image.size(), 63000u);
  const std::vector<PLURecord> records = ReadImage(0, image);
  ASSERT_EQ(records.size(), 1000u);
  // Padding takes the numbers the records left free: 3 on, past 77.
  EXPECT_EQ(std::uint32_t{records[3].pluNumber}, 3u);
  EXPECT_EQ(NameOf(records[3]), "PLU 3");
  // Up to index 76 a fill record's index equals its number. Number 77 is already used by a sample,
  // so index 77 gets 78, and from there the number is the index plus one, up to 1000 at index 999.
  EXPECT_EQ(std::uint32_t{records[77].pluNumber}, 78u);
  EXPECT_EQ(std::uint32_t{records[999].pluNumber}, 1000u);
  EXPECT_EQ(NameOf(records[999]), "PLU 1000");
  // Fill records are not blank: they carry these defaults along with a name made from their number
  // and a price of zero.
  EXPECT_EQ(records[999].priceRegulation, 8);
  EXPECT_EQ(records[999].department, 1);
  EXPECT_EQ(records[999].allowNegativeStock, 1);
  EXPECT_EQ(std::int64_t{records[999].price}, 0);
}

TEST(PLUTableTest, CountTrailerFollowsThePadding) {
  std::vector<PLURecord> records;
  for (std::uint32_t i = 1; i <= 2401; ++i) records.push_back(MakeRecord(i, "x", i, 0, ""));
  const std::vector<std::uint8_t> image = WriteImage(5, records);
  // Here 2401 records are filled up to 6000 of 74 bytes each, and the two bytes of the count come
  // after the last of them.
  ASSERT_EQ(image.size(), 74u * 6000 + 2);
  // The trailer holds the padded count, not the 2401 records handed in, with its low byte first:
  // 0x70 + 0x17 * 256 = 112 + 5888 = 6000.
  EXPECT_EQ(image[image.size() - 2], 0x70);
  EXPECT_EQ(image[image.size() - 1], 0x17);
  // The count found in the image is 6000 again, so the two trailer bytes do not disturb it.
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 5, image), 6000);
}

TEST(PLUTableTest, OrvikBFilesCarryTheirRecordCountInTheHeader) {
  const std::vector<std::uint8_t> image = WriteImage(19, SampleRecords());
  ASSERT_EQ(image.size(), kOrvikBHeaderSize + 3 * kOrvikBRecordSize);
  const auto header = OrvikBHeaderTemplate();
  // The header equals the template up to the count, which is filled in for the records written and
  // so has to be checked apart.
  EXPECT_TRUE(std::equal(header.begin(), header.begin() + kOrvikBCountOffset, image.begin()));
  EXPECT_EQ(image[90], 3);
  // The count takes four bytes with the low one first. Three fits into byte 90, and the OR of the
  // other bytes is zero just when they are all zero.
  EXPECT_EQ(image[91] | image[92] | image[93], 0);
}

// The answer 6 for type 18 selects the longer definition file, 689 bytes instead of 98, that the
// end of the next test expects.
int FinalizeCommented(std::int32_t type) { return type == 18 ? 6 : -1; }

TEST(PLUTableTest, DefinitionFileGoesBesideTheDestination) {
  TempDir dir;
  // The folder has to exist beforehand, as opening a destination in a missing folder throws.
  std::filesystem::create_directory(dir.path() / "out");
  const std::string path = dir.Path("out/data.out");
  const PLURecord record = MakeRecord(7, "Rozok", 150, 10000, "8590000000017");
  {
    auto table = CPLUTable::OpenDestination(BuiltinCountryRules(), 18, path, TextOptions{},
                                            CFileTarget::Disk());
    ASSERT_EQ(table->WriteRecord(record), kRecordMoved);
    ASSERT_TRUE(table->Publish());
  }
  // Price 150 is in hundredths and stock 10000 in thousandths, and both are written with four
  // decimals: "1.5000" and "10.0000". The 13-digit bar code is filled with zeros to 18 digits.
  EXPECT_EQ(testing::ReadFileText(path),
            "7;000008590000000017;Rozok;1.5000;10.0000;3;2;2;3;4;1;1;0\r\n");
  const std::string definition = testing::ReadFileText(dir.Path("out/head.out"));
  EXPECT_EQ(definition.size(), 98u);
  EXPECT_EQ(definition, DefinitionFileContents(false));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("head.out")));

  // The second run writes to the same paths with one hook set, so the definition file of the first
  // run must be replaced by the longer one.
  CountryRules module;
  module.hooks.ImportFinalizeMethod = FinalizeCommented;
  {
    auto table = CPLUTable::OpenDestination(module, 18, path, TextOptions{}, CFileTarget::Disk());
    ASSERT_EQ(table->WriteRecord(record), kRecordMoved);
    ASSERT_TRUE(table->Publish());
  }
  EXPECT_EQ(testing::ReadFileText(dir.Path("out/head.out")).size(), 689u);
}

TEST(PLUTableTest, EmptyDestinationsLeaveNoFileAndTheOldOneAsItWas) {
  TempDir dir;
  const std::string fresh = dir.Path("fresh.plu");
  // Publishing without a single record succeeds but creates nothing. The table is a temporary that
  // is gone at the end of the statement, so the checks below see the folder after its destruction.
  ASSERT_TRUE(CPLUTable::OpenDestination(BuiltinCountryRules(), 0, fresh, TextOptions{},
                                         CFileTarget::Disk())
                  ->Publish());
  EXPECT_FALSE(std::filesystem::exists(fresh));

  const std::string existing = dir.Path("existing.plu");
  testing::WriteFileText(existing, "old");
  ASSERT_TRUE(CPLUTable::OpenDestination(BuiltinCountryRules(), 0, existing, TextOptions{},
                                         CFileTarget::Disk())
                  ->Publish());
  EXPECT_EQ(testing::ReadFileText(existing), "old");
  // The one entry is existing.plu, which also shows that neither table left a temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(PLUTableTest, DestinationInMissingDirectoryCannotBeOpened) {
  TempDir dir;
  try {
    // The error must come from opening, before a record is converted. If nothing is thrown, the
    // FAIL below ends the test.
    CPLUTable::OpenDestination(BuiltinCountryRules(), 0, dir.Path("missing/x.plu"), TextOptions{},
                               CFileTarget::Disk());
    FAIL() << "opened";
  } catch (const CPLUexcept& e) {
    EXPECT_EQ(e.code(), kFileOpenError);
  }
}

TEST(PLUTableTest, SourcesStopAtTheirRecordCount) {
  // A last line without a line end is a record too; nothing after it is read.
  const std::string text =
      "1;A;1.00;0;0;0;0;0;1;1;0;8;0;0;0;1.000\n2;B;2.00;0;0;0;0;0;1;1;0;8;0;0;0;2.000";
  std::vector<std::uint8_t> image(text.begin(), text.end());
  const std::vector<PLURecord> records = ReadImage(9, image);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(NameOf(records[0]), "A");
  EXPECT_EQ(NameOf(records[1]), "B");
  // Stock is held in thousandths, so "2.000" reads as 2000 even at the very end of the image.
  EXPECT_EQ(std::int64_t{records[1].stock}, 2000);

  // A type-5 trailer is never read as a record.
  const std::vector<std::uint8_t> type5 = WriteImage(5, SampleRecords());
  // Three samples are padded to 2100 records in this type; the two trailer bytes are shorter than
  // a record and add none.
  EXPECT_EQ(ReadImage(5, type5).size(), 2100u);
}

TEST(PLUTableTest, SourcesAreNotDestinations) {
  // The record count of a source follows from the image size: 63000 / 63 = 1000, even when the
  // content is blank. The refused write must not change it.
  const std::vector<std::uint8_t> image(63000, ' ');
  auto source = CPLUTable::OpenSource(BuiltinCountryRules(), 0, image, TextOptions{});
  EXPECT_EQ(source->WriteRecord(PLURecord{}), kResultWriteError);
  EXPECT_EQ(source->RecordCount(), 1000);
}

int SupportSeventeen(std::int32_t type, std::int32_t) { return type == 17 ? 1 : -1; }

TEST(PLUTableTest, TypesWithoutLayoutOrHooksCannotBeWritten) {
  CountryRules module;
  module.hooks.ImportSupportedConversion = SupportSeventeen;
  TempDir dir;
  const std::string path = dir.Path("out.csv");
  {
    // Opening succeeds because the hook declares type 17 supported. The lack of a way to encode a
    // record shows at the first write, and no file may remain from it.
    auto table = CPLUTable::OpenDestination(module, 17, path, TextOptions{}, CFileTarget::Disk());
    EXPECT_EQ(table->WriteRecord(PLURecord{}), kResultUnsupported);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Reports 2000 bytes without touching the buffer, so the engine has to judge the returned length
// itself.
int EncodeTooMuch(std::int32_t, std::uint8_t*, const PLURecord*) { return 2000; }
// Builds the number from both the index and the first byte, so that a wrong index or a wrong
// position in the image would show in the result.
int DecodeFour(std::int32_t, PLURecord* record, const std::uint8_t* bytes, std::int32_t index) {
  record->pluNumber = static_cast<std::uint32_t>(index + 1) * 100 + bytes[0];
  return 4;
}
// Zero entries mean that the type has no layout, which leaves the work to the record hooks.
int NoProtocol(std::int32_t, ProtocolEntry*, std::int32_t) { return 0; }
int SupportTen(std::int32_t type, std::int32_t) { return type == 10 ? 1 : -1; }
int LengthFour(std::int32_t type) { return type == 10 ? 4 : -1; }

TEST(PLUTableTest, ModuleRecordHooksStandInForALayout) {
  CountryRules module;
  module.hooks.ImportSupportedConversion = SupportTen;
  module.hooks.ImportGetPLUlen = LengthFour;
  module.hooks.ImportGetProtocol = NoProtocol;
  module.hooks.ImportDecodePLU = DecodeFour;
  module.hooks.ImportEncodePLU = EncodeTooMuch;
  // Two records of four bytes. The first gives (0 + 1) * 100 + 7 = 107, the second (1 + 1) * 100 +
  // 9 = 209.
  const std::vector<std::uint8_t> image = {7, 0, 0, 0, 9, 0, 0, 0};
  const std::vector<PLURecord> records = ReadImage(10, image, module);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::uint32_t{records[0].pluNumber}, 107u);
  EXPECT_EQ(std::uint32_t{records[1].pluNumber}, 209u);

  // A hook that claims more than the 1024-byte buffer has failed.
  TempDir dir;
  auto table =
      CPLUTable::OpenDestination(module, 10, dir.Path("x"), TextOptions{}, CFileTarget::Disk());
  EXPECT_EQ(table->WriteRecord(PLURecord{}), kResultUnsupported);
}

// A built-in layout that a module amends is read by the amended entries:
// the read compiled for the built-in layout serves only that layout itself.
int CsvWithFlag6From2To3(std::int32_t type, ProtocolEntry* entries, std::int32_t room) {
  const std::span<const ProtocolEntry> layout = BuiltinLayout(type);
  // Declines other types, and a buffer too small for the layout, before anything is copied into
  // it.
  if (type != 9 || static_cast<std::size_t>(room) < layout.size()) return -1;
  std::copy(layout.begin(), layout.end(), entries);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (entries[i].fieldId == kFieldFlag6) {
      entries[i].minimum = 2;  // "1" is out of range
      entries[i].maximum = 3;
    }
  }
  return static_cast<int>(layout.size());
}

TEST(PLUTableTest, AnAmendedBuiltinLayoutIsReadAsAmended) {
  const std::string line = "7;Milk;1.25;1;1;0;0;0;1;1;0;8;0;0;8590000000017;2.500\r\n";
  const std::vector<std::uint8_t> image(line.begin(), line.end());
  const std::vector<PLURecord> builtin = ReadImage(9, image);
  ASSERT_EQ(builtin.size(), 1u);
  EXPECT_EQ(builtin[0].flag6, 1);
  EXPECT_EQ(builtin[0].flag7, 1);

  CountryRules module;
  module.hooks.ImportGetProtocol = CsvWithFlag6From2To3;
  const std::vector<PLURecord> amended = ReadImage(9, image, module);
  ASSERT_EQ(amended.size(), 1u);
  EXPECT_EQ(amended[0].flag6, 0);  // the default of the amended range
  // Flag 7 holds the same text "1" and keeps its value, so the amended range affects flag 6 alone.
  EXPECT_EQ(amended[0].flag7, 1);
  EXPECT_EQ(std::uint32_t{amended[0].pluNumber}, 7u);
}

}  // namespace
}  // namespace tarvex

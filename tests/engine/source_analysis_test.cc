/*
 * Checks how a source file is loaded, which types could read it, why none does, and what name is
 * proposed for the output. Images come from the fixtures or are built by hand, and some are then
 * cut or overwritten at known bytes, so that the expected reason follows from arithmetic on record
 * lengths. Explaining a file takes two steps: AnalyseImage gathers what the bytes show, and
 * ExplainUnread turns that analysis into one reason. The tests share no state, so they can run in
 * any order.
 */
#include "engine/source_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/plu_fixtures.h"
#include "tests/support/small_random.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteImage;

// The same image is passed to every load, so the check after the oversized file also shows that
// the bytes of the load before it are dropped.
TEST(SourceImageTest, LoadsUpToTwoMebibytes) {
  TempDir dir;
  ImageBytes image;
  std::size_t size = 1;

  WriteFileBytes(dir.Path("max"), std::vector<std::uint8_t>(kMaxSourceSize, 'x'));
  EXPECT_EQ(LoadSourceImage(dir.Path("max"), &image, &size), LoadResult::kLoaded);
  // The size reported is the file's own; the buffer is one byte longer for the zero added after
  // it.
  EXPECT_EQ(size, kMaxSourceSize);
  ASSERT_EQ(image.size(), kMaxSourceSize + 1);
  EXPECT_EQ(image.back(), 0);  // text fields end at this zero byte

  WriteFileBytes(dir.Path("over"), std::vector<std::uint8_t>(kMaxSourceSize + 1, 'x'));
  EXPECT_EQ(LoadSourceImage(dir.Path("over"), &image, &size), LoadResult::kTooLong);
  EXPECT_TRUE(image.empty());

  WriteFileBytes(dir.Path("empty"), {});
  EXPECT_EQ(LoadSourceImage(dir.Path("empty"), &image, &size), LoadResult::kEmpty);
  EXPECT_EQ(LoadSourceImage(dir.Path("missing"), &image, &size), LoadResult::kCannotOpen);
  // A folder gives the same result as a missing file.
  EXPECT_EQ(LoadSourceImage(dir.path().string(), &image, &size), LoadResult::kCannotOpen);
}

TEST(SourceScanTest, ListsEveryTypeThatCountsRecordsInAscendingOrder) {
  // 36 x 46 bytes: whole records of types 14, 15 (36 bytes) and 11, 12 (46 bytes).
  const std::vector<std::uint8_t> image(36 * 46, 0);
  const std::vector<SourceTypeMatch> matches =
      ScanSourceTypes(BuiltinCountryRules(), image, CsvOptions{});
  std::vector<int> types;
  for (const SourceTypeMatch& m : matches) types.push_back(m.type);
  EXPECT_EQ(types, (std::vector<int>{11, 12, 14, 15}));
  // Index 0 is type 11, with 36 records of 46 bytes; index 2 is type 14, with 46 records of 36
  // bytes.
  EXPECT_EQ(matches[0].records, 36);
  EXPECT_EQ(matches[2].records, 46);
}

TEST(SourceScanTest, TextFilesAreOfferedToEveryTextType) {
  const std::vector<std::uint8_t> csv = WriteImage(9, {MakeRecord(1, "A", 1, 1, "")});
  const std::vector<SourceTypeMatch> matches =
      ScanSourceTypes(BuiltinCountryRules(), csv, CsvOptions{});
  // Four matches in ascending order from 6 to 9 can only be 6, 7, 8 and 9, so the scan lists types
  // 6 to 8 too, though the file was written as type 9.
  ASSERT_EQ(matches.size(), 4u);
  EXPECT_EQ(matches[0].type, 6);
  EXPECT_EQ(matches[3].type, 9);
  EXPECT_EQ(matches[3].records, 1);
}

// Stands in for a module's answer on which types it supports: -1 refuses. Only direction 0, a type
// used as the source, is ever accepted, for type 20 and, if asked for, type 17.
int SourcesUpTo(std::int32_t type, std::int32_t direction, bool withSeventeen) {
  if (direction != 0) return -1;
  if (type == 20) return 1;
  return type == 17 && withSeventeen ? 1 : -1;
}
// The hook passes only a type and a direction, so the flag is fixed by one wrapper for each
// answer.
int WithSeventeen(std::int32_t type, std::int32_t direction) {
  return SourcesUpTo(type, direction, true);
}
int WithoutSeventeen(std::int32_t type, std::int32_t direction) {
  return SourcesUpTo(type, direction, false);
}
// Counts 5 records for type 20 whatever the image holds, and gives -1 for the rest, type 17
// included.
int FiveForTwenty(std::int32_t type, const std::uint8_t*, std::uint32_t) {
  return type == 20 ? 5 : -1;
}

TEST(SourceScanTest, AnUntestableTypeEndsTheScan) {
  const std::vector<std::uint8_t> image(36 * 46, 0);
  CountryRules module;
  module.hooks.ImportTestPLUs = FiveForTwenty;
  module.hooks.ImportSupportedConversion = WithoutSeventeen;
  // The four types that fit 1,656 bytes by record length, then type 20 through the hook.
  EXPECT_EQ(ScanSourceTypes(module, image, CsvOptions{}).size(), 5u);
  EXPECT_EQ(ScanSourceTypes(module, image, CsvOptions{}).back().type, 20);
  // Type 17 as a source cannot be tested: nothing after it is tried.
  module.hooks.ImportSupportedConversion = WithSeventeen;
  // Type 17 is now a source, but its test gives -1, so the scan stops before type 20 and only
  // types 11, 12, 14 and 15 remain.
  EXPECT_EQ(ScanSourceTypes(module, image, CsvOptions{}).size(), 4u);
}

// Takes a view, so a std::string with a zero byte inside is copied whole; a plain literal would
// end at its first zero.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Why no type reads a file, for the files people choose by mistake or that
// arrive damaged; nothing for a file a type reads.
TEST(UnreadReasonTest, FindsTheNearestReason) {
  const std::vector<PLURecord> records = testing::NumberedRecords(3);
  const std::vector<std::uint8_t> k3 = WriteImage(0, records);  // 1,000 records of 63 bytes
  std::vector<std::uint8_t> miscounted = WriteImage(5, records);
  // The count is two bytes, low byte first, so 12 and 0 read as 12 where 2,100 is right.
  miscounted[miscounted.size() - 2] = 12;  // the count after the 2,100 records
  miscounted[miscounted.size() - 1] = 0;
  // Bytes 2 to 5 hold the file's size, low byte first: 10, which is exactly the length of this
  // vector. The text "BM;1;2" has no such match and stays a text.
  const std::vector<std::uint8_t> bitmap = {'B', 'M', 10, 0, 0, 0, '.', '.', '.', '.'};
  // Both temporary images live until the end of this declaration, so the pointer is still valid
  // while the string copies from it.
  std::string csv(reinterpret_cast<const char*>(WriteImage(9, records).data()),
                  WriteImage(9, records).size());
  std::string damagedCsv = csv;
  // The third byte of the second line.
  damagedCsv[damagedCsv.find('\n') + 3] = '\0';
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string fileName;
    UnreadReason::Kind kind;
    // Stays -1 in the cases whose reason points to no type.
    int type = -1;
  } cases[] = {
      {"an empty file", {}, "a.csv", UnreadReason::kEmpty},
      {"a PNG", testing::PngStart(), "a.csv", UnreadReason::kNotATable},
      {"a PDF, though its first line is text", Bytes("%PDF-1.4\n%\xE2\xE3\n1 0 obj\n"), "a.pdf",
       UnreadReason::kNotATable},
      {"a bitmap, which gives its own size", bitmap, "a.bmp", UnreadReason::kNotATable},
      {"two letters that are no bitmap", Bytes("BM;1;2\n"), "a.txt", UnreadReason::kClosestFit, 9},
      {"a truncated image", testing::CutShort(k3, 1'000), "a.plu", UnreadReason::kSize, 0},
      // 62,008 bytes are 1,348 records of types 11 and 12 by chance.
      {"a truncated image of another type's size", testing::CutShort(k3, 992), "a.plu",
       UnreadReason::kSize, 0},
      {"records and a count that differs", miscounted, "a.plu", UnreadReason::kCount, 5},
      // Too short for the count a type of records and a count ends with.
      {"a single byte", {0x7F}, "a.plu", UnreadReason::kSize, 14},
      {"lines of 3 items", Bytes("1;Rozok;0.15\r\n2;Chlieb;1.20\r\n"), "a.txt",
       UnreadReason::kClosestFit, 9},
      {"a text with a zero byte", Bytes(damagedCsv), "a.csv", UnreadReason::kNoText},
      {"a CSV", Bytes(csv), "a.csv", UnreadReason::kNone},
      {"an OrvikB file", WriteImage(19, records), "a.plu", UnreadReason::kNone},
      {"a truncated OrvikB file", testing::CutShort(WriteImage(19, records), 11), "a.plu",
       UnreadReason::kOrvikB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Default options count as given, so a case is read with the usual separators and not with
    // ones found in its bytes.
    const SourceAnalysis analysis =
        AnalyseImage(BuiltinCountryRules(), c.bytes, CsvOptions{}, c.fileName);
    const UnreadReason why = ExplainUnread(BuiltinCountryRules(), analysis);
    EXPECT_EQ(why.kind, c.kind);
    EXPECT_EQ(why.type, c.type);
  }
  // Noise of the size of a type-5 image with its count right: no size is
  // wrong, so the reason is the closest fit, not "a size no type has".
  testing::SmallRandom random(7);
  // 155,402 bytes are 2,100 records of 74 bytes and a two-byte count. The fixed seed makes the
  // same noise on every run.
  std::vector<std::uint8_t> noise(155'402);
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
  // 2,100 is 0x0834, so 0x34 is stored first and 0x08 after it.
  noise[155'400] = 2100 & 0xFF;
  noise[155'401] = 2100 >> 8;
  const UnreadReason why = ExplainUnread(
      BuiltinCountryRules(), AnalyseImage(BuiltinCountryRules(), noise, CsvOptions{}, "a.plu"));
  EXPECT_EQ(why.kind, UnreadReason::kClosestFit);
}

// Files known by their first bytes; two letters alone tell nothing.
TEST(UnreadReasonTest, KnowsWellKnownFilesByTheirFirstBytes) {
  std::vector<std::uint8_t> windows(0x48, 0);
  windows[0] = 'M';
  windows[1] = 'Z';
  // The four bytes at 0x3C give the offset of the PE header, here 0x40, which leaves 8 of the 0x48
  // bytes for it.
  windows[0x3C] = 0x40;
  // Copied before the signature is put in, so this one has the letters and the offset but only
  // zeros at 0x40.
  std::vector<std::uint8_t> dosOnly = windows;
  // The length is passed because the literal holds zeros; without it the string would end after
  // "PE".
  const std::string pe("PE\0\0", 4);
  std::copy(pe.begin(), pe.end(), windows.begin() + 0x40);
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* kind;  // null: none
  } cases[] = {
      {testing::PngStart(), "PNG"},
      {{0x1F, 0x8B, 8, 0}, "gzip"},
      {{0x7F, 'E', 'L', 'F', 2, 1}, "ELF"},
      {Bytes("%PDF-1.7"), "PDF"},
      {windows, "Windows"},
      {dosOnly, nullptr},
      {Bytes("BM;1;2;3\r\n"), nullptr},
      {Bytes("1;Rozok;0.15\r\n"), nullptr},
      {{}, nullptr},
  };
  for (const auto& c : cases) {
    const FileKind* kind = KnownFileKind(c.bytes);
    // A null on either side becomes "none", and the view makes the comparison one of text, not of
    // pointers.
    EXPECT_EQ(kind ? kind->name : std::string_view("none"), c.kind ? c.kind : "none");
  }
}

// What each reason carries beside its kind.
TEST(UnreadReasonTest, SaysWhereAndHowFarOff) {
  const auto explain = [](const std::vector<std::uint8_t>& bytes) {
    return ExplainUnread(BuiltinCountryRules(),
                         AnalyseImage(BuiltinCountryRules(), bytes, CsvOptions{}, "a.txt"));
  };
  const UnreadReason png = explain(testing::PngStart());
  ASSERT_NE(png.fileKind, nullptr);
  EXPECT_EQ(png.fileKind->name, "PNG");
  EXPECT_EQ(png.fileKind->category, FileKind::kImage);

  const std::vector<PLURecord> records = testing::NumberedRecords(3);
  const UnreadReason cut = explain(testing::CutShort(WriteImage(0, records), 1'000));
  // The size the type calls for, 1,000 records of 63 bytes, not the 62,000 bytes that are left.
  EXPECT_EQ(cut.size, 63'000u);
  EXPECT_EQ(cut.records, 1'000u);
  EXPECT_EQ(cut.recordLength, 63u);
  EXPECT_FALSE(cut.withCount);
  // Records with their count after them: the nearest whole number of records.
  const UnreadReason cutWithCount = explain(testing::CutShort(WriteImage(5, records), 370));
  EXPECT_EQ(cutWithCount.type, 5);
  // The 370 bytes cut off are five records of 74, so 155,032 bytes remain: 2,095 records and two
  // bytes.
  EXPECT_EQ(cutWithCount.size, 2'095u * 74 + 2);
  EXPECT_TRUE(cutWithCount.withCount);

  std::vector<std::uint8_t> miscounted = WriteImage(5, records);
  miscounted[miscounted.size() - 2] = 12;
  miscounted[miscounted.size() - 1] = 0;
  const UnreadReason count = explain(miscounted);
  // Records is what the size gives; count is what the file's last two bytes say.
  EXPECT_EQ(count.records, 2'100u);
  EXPECT_EQ(count.count, 12u);

  const UnreadReason items = explain(Bytes("1;Rozok;0.15\r\n2;Chlieb;1.20\r\n"));
  EXPECT_EQ(items.confidence, 0);
  ASSERT_TRUE(items.line);
  EXPECT_EQ(items.line->kind, LineProblem::kFieldCount);
  EXPECT_EQ(items.line->items, 3u);
  EXPECT_EQ(items.line->expected, 16u);

  // Line ends of every kind counted to the byte: CR LF, LF, CR.
  const UnreadReason zero =
      explain(Bytes(std::string("1;A\r\n2;B\n3;C\r4;\x01;D\n") + std::string(200, 'x')));
  EXPECT_EQ(zero.kind, UnreadReason::kNoText);
  // Lines are numbered from 1 and offsets from 0. The first three lines take 5, 4 and 4 bytes, so
  // the fourth starts at 13 and its third byte is at 15.
  EXPECT_EQ(zero.lineNumber, 4u);
  EXPECT_EQ(zero.offset, 15u);
  EXPECT_EQ(zero.byte, 1);
}

// The path is the name to start from, which may be an earlier proposal; the source is the file
// that must not be overwritten.
struct NameCase {
  const char* path;
  int type;
  const char* source;
  const char* expected;
};

TEST(OutputNameTest, ProposalsFollowTheTypeAndNeverHitTheSource) {
  const NameCase cases[] = {
      {"C:/data/plu.dat", 0, "C:/data/plu.dat", "C:/data/plu.plu"},
      {"C:/data/plu.plu", 0, "C:/data/plu.plu", "C:/data/plu.new.plu"},
      {"C:/data/PLU.PLU", 3, "C:/data/PLU.PLU", "C:/data/PLU.new.plu"},
      {"C:/data/items.csv", 9, "C:/data/items.csv", "C:/data/items.new.csv"},
      {"C:/data/items.csv", 18, "C:/data/items.csv", "C:/data/data.out"},
      {"C:/data/PLU___PR.000", 10, "C:/data/PLU___PR.000", "C:/data/PLU___PR.new.000"},
      {"C:/data/plu.new.plu", 9, "C:/data/plu.plu", "C:/data/plu.csv"},
      {"C:/data/PLU___PR.new.000", 0, "C:/data/PLU___PR.000", "C:/data/PLU___PR.plu"},
      {"C:/data/plu.new.plu", 0, "C:/data/plu.new.plu", "C:/data/plu.plu"},
      {"C:/data/PLUFILE", 10, "C:/data/PLUFILE", "C:/data/PLU___PR.000"},
      // The proposal stays in the source's folder.
      {"/data/PLUFILE", 0, "/data/PLUFILE", "/data/new.plu"},
      {"/home/u/my.dir/PLUFILE", 0, "/home/u/my.dir/PLUFILE", "/home/u/my.dir/new.plu"},
      {"/data/.hidden", 9, "/data/.hidden", "/data/new.csv"},
      {"PLUFILE", 0, "PLUFILE", "new.plu"},
      {"/data/new.plu", 0, "/data/new.plu", "/data/new.new.plu"},
      {"/data/x.plu", 20, "/data/x.plu", "/data/"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(MakeOutputName(c.path, c.type, c.source), c.expected) << c.path << " " << c.type;
  }
}

TEST(OutputNameTest, ChangingTypesStartsFromTheCurrentProposal) {
  const std::string source = "C:/data/plu.plu";
  const std::string first = MakeOutputName(source, 0, source);
  EXPECT_EQ(first, "C:/data/plu.new.plu");
  const std::string second = MakeOutputName(first, 10, source);
  EXPECT_EQ(second, "C:/data/PLU___PR.000");
  // Type 10 has a name of its own, so the stem "plu" is lost on the way and does not come back.
  // The result differs from the source and needs no ".new".
  EXPECT_EQ(MakeOutputName(second, 0, source), "C:/data/PLU___PR.plu");
}

}  // namespace
}  // namespace tarvex

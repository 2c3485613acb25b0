/*
 * These tests pin down three steps that come before a conversion: loading a source file into
 * memory, listing the types its bytes could be, and proposing an output path. Loading is tried
 * against real files in a temporary folder, while the scans work on byte vectors built in the
 * test. Custom hooks stand in for a country module where the scan has to ask one. The naming tests
 * use path strings alone, so no file has to exist for them.
 */
#include "engine/source_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteImage;

TEST(SourceImageTest, LoadsUpToTwoMebibytes) {
  TempDir dir;
  ImageBytes image;
  std::size_t size = 1;

  WriteFileBytes(dir.Path("max"), std::vector<std::uint8_t>(kMaxSourceSize, 'x'));
  EXPECT_EQ(LoadSourceImage(dir.Path("max"), &image, &size), LoadResult::kLoaded);
  EXPECT_EQ(size, kMaxSourceSize);
  // The reported size covers the file's bytes only; the buffer holds one more.
  ASSERT_EQ(image.size(), kMaxSourceSize + 1);
  EXPECT_EQ(image.back(), 0);  // text fields end at this zero byte

  // The limit is inclusive, so one byte more is the smallest refused file. The image still holds
  // the previous load here, which makes the emptiness check below prove that a refusal clears it.
  WriteFileBytes(dir.Path("over"), std::vector<std::uint8_t>(kMaxSourceSize + 1, 'x'));
  EXPECT_EQ(LoadSourceImage(dir.Path("over"), &image, &size), LoadResult::kTooLong);
  EXPECT_TRUE(image.empty());

  WriteFileBytes(dir.Path("empty"), {});
  EXPECT_EQ(LoadSourceImage(dir.Path("empty"), &image, &size), LoadResult::kEmpty);
  EXPECT_EQ(LoadSourceImage(dir.Path("missing"), &image, &size), LoadResult::kCannotOpen);
  // A folder is reported like a missing file.
  EXPECT_EQ(LoadSourceImage(dir.path().string(), &image, &size), LoadResult::kCannotOpen);
}

TEST(SourceScanTest, ListsEveryTypeThatCountsRecordsInAscendingOrder) {
  // 36 x 46 bytes: whole records of types 14, 15 (36 bytes) and 11, 12 (46 bytes).
  const std::vector<std::uint8_t> image(36 * 46, 0);
  const std::vector<SourceTypeMatch> matches =
      ScanSourceTypes(BuiltinCountryRules(), image, CsvOptions{});
  std::vector<int> types;
  for (const SourceTypeMatch& m : matches) types.push_back(m.type);
  // The image has 1656 bytes: 1656 / 46 gives 36 records for types 11 and 12, and 1656 / 36 gives
  // 46 for types 14 and 15.
  EXPECT_EQ(types, (std::vector<int>{11, 12, 14, 15}));
  EXPECT_EQ(matches[0].records, 36);
  EXPECT_EQ(matches[2].records, 46);
}

TEST(SourceScanTest, TextFilesAreOfferedToEveryTextType) {
  const std::vector<std::uint8_t> csv = WriteImage(9, {MakeRecord(1, "A", 1, 1, "")});
  const std::vector<SourceTypeMatch> matches =
      ScanSourceTypes(BuiltinCountryRules(), csv, CsvOptions{});
  ASSERT_EQ(matches.size(), 4u);
  EXPECT_EQ(matches[0].type, 6);
  EXPECT_EQ(matches[3].type, 9);
  EXPECT_EQ(matches[3].records, 1);
}

// Direction 0 asks about a type as a source; every other direction is answered with -1.
int SourcesUpTo(std::int32_t type, std::int32_t direction, bool withSeventeen) {
  if (direction != 0) return -1;
  if (type == 20) return 1;
  return type == 17 && withSeventeen ? 1 : -1;
}
// The hook takes just a type and a direction, so each wrapper fixes the flag.
int WithSeventeen(std::int32_t type, std::int32_t direction) {
  return SourcesUpTo(type, direction, true);
}
int WithoutSeventeen(std::int32_t type, std::int32_t direction) {
  return SourcesUpTo(type, direction, false);
}
int FiveForTwenty(std::int32_t type, const std::uint8_t*, std::uint32_t) {
  return type == 20 ? 5 : -1;
}

TEST(SourceScanTest, AnUntestableTypeEndsTheScan) {
  const std::vector<std::uint8_t> image(36 * 46, 0);
  CountryRules module;
  module.hooks.ImportTestPLUs = FiveForTwenty;
  module.hooks.ImportSupportedConversion = WithoutSeventeen;
  // The four built-in matches come first, then type 20 from the hooks.
  EXPECT_EQ(ScanSourceTypes(module, image, CsvOptions{}).size(), 5u);
  EXPECT_EQ(ScanSourceTypes(module, image, CsvOptions{}).back().type, 20);
  // Type 17 as a source cannot be tested: nothing after it is tried.
  module.hooks.ImportSupportedConversion = WithSeventeen;
  // The module now claims type 17, but its test hook answers -1 for it, so the scan stops before
  // reaching type 20.
  EXPECT_EQ(ScanSourceTypes(module, image, CsvOptions{}).size(), 4u);
}

// The path is the current proposal, which may already differ from the source it must not
// overwrite.
struct NameCase {
  const char* path;
  int type;
  const char* source;
  const char* expected;
};

TEST(OutputNameTest, ProposalsFollowTheTypeAndNeverHitTheSource) {
  // A ".new" is added when the result would equal the source, even if only letter case differs,
  // and an earlier ".new" is dropped first. Dots in folder names or at the start of a file name do
  // not count as extensions.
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
  // Type 10 replaced the whole file name, so the stem "plu" is gone and going back to type 0 does
  // not restore the first proposal. The result differs from the source, so it needs no ".new".
  EXPECT_EQ(MakeOutputName(second, 0, source), "C:/data/PLU___PR.plu");
}

}  // namespace
}  // namespace tarvex

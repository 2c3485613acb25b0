#include "engine/item_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::WriteImage;

// Codes of every form, valid and with one digit mistyped, as tables hold
// them: plain, behind the zeros of a padded field, with spaces around.
TEST(ItemIdentityTest, CheckDigitsOfEachStandardLength) {
  struct Case {
    const char* code;
    const char* form;  // null: claims no form, not checked
    char expected;
  };
  const Case cases[] = {
      {"96385074", "EAN-8", '4'},
      {"96385075", "EAN-8", '4'},
      {"036000291452", "UPC-A", '2'},
      {"036000291453", "UPC-A", '2'},
      {"5901234123457", "EAN-13", '7'},
      {"5901234123475", "EAN-13", '1'},  // its last two digits swapped
      {"15901234123454", "GTIN-14", '4'},
      {"15901234123457", "GTIN-14", '4'},
      // In-store codes: checked whole, the price or weight inside left as it is.
      {"2012345012509", "EAN-13", '9'},
      {"2912345099992", "EAN-13", '2'},
      {"2912345099999", "EAN-13", '2'},
      {"023456000073", "UPC-A", '3'},   // number system 2, UPC-A's in-store codes
      {"0023456000074", "UPC-A", '3'},  // the same as an EAN-13, mistyped
      {"0234560000730", "UPC-A", '0'},  // an EAN-13 of prefix 02
      {"0234560000733", "UPC-A", '0'},
      {"20123451", "EAN-8", '1'},
      {"20123457", "EAN-8", '1'},
      // A padded field's zeros change neither the form nor the digit: an
      // EAN-13 in 14 digits is valid exactly when the EAN-13 is.
      {"05901234123457", "EAN-13", '7'},
      {"05901234123458", "EAN-13", '7'},
      {"00000096385074", "EAN-8", '4'},
      {"0036000291452", "UPC-A", '2'},
      {"000005901234123457", "EAN-13", '7'},  // an 18-digit field
      {" 5901234123457 ", "EAN-13", '7'},
      // A padded in-house number claims no form, nor does any other length.
      {"0000000001234", nullptr, 0},
      {"00000001234565", nullptr, 0},
      {"1234567", nullptr, 0},
      {"123456789", nullptr, 0},
      {"12345678901", nullptr, 0},
      {"123456789012345", nullptr, 0},
      {"0000000000000", nullptr, 0},
      {"", nullptr, 0},
      {"59012341234E7", nullptr, 0},
      {"5901 234123457", nullptr, 0},
      {"   ", nullptr, 0},
      {"5.90123E+12", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const CheckDigitClaim claim = ClaimOf(c.code);
    if (!c.form) {
      EXPECT_FALSE(claim.Claims());
      continue;
    }
    ASSERT_TRUE(claim.Claims());
    EXPECT_STREQ(claim.form, c.form);
    EXPECT_EQ(claim.expected, c.expected);
    const std::string code(c.code);
    EXPECT_EQ(claim.Valid(), code.find_last_not_of(' ') != std::string::npos &&
                                 code[code.find_last_not_of(' ')] == c.expected);
  }
}

// (record, member, kind, detail values) of the identity events of a report.
using Finding = std::tuple<std::uint32_t, std::string, LossEvent::Kind, std::vector<std::string>>;

std::vector<Finding> Findings(const LossReport& report) {
  std::vector<Finding> found;
  for (const LossEvent& e : report.events) {
    if (!IsIdentityKind(e.kind)) continue;
    found.emplace_back(e.record, e.member ? e.member->name : "", e.kind, e.detail.values);
  }
  return found;
}

ConversionOutcome Convert(const std::vector<std::uint8_t>& image, int from, int to,
                          LossReport& report, bool strict = false) {
  CMemoryTarget memory;
  ConversionJob job;
  job.sourceImage = image;
  job.sourceType = from;
  job.destinationType = to;
  job.destinationPath = "out";
  job.output = &memory;
  job.report = &report;
  job.strict = strict;
  ConversionObserver observer;
  ConversionOutcome outcome = RunConversion(BuiltinCountryRules(), job, observer);
  if (outcome.refusedForLosses) {
    EXPECT_TRUE(memory.Files().empty());
  }
  return outcome;
}

// Two items under one PLU number, two with one bar code (once behind a
// padded field's zeros), a mistyped check digit: found in a text type and
// a fixed one alike, each naming the record that came first, and refused
// by a strict run. Empty codes and zeros are no codes.
TEST(ItemIdentityTest, DuplicatesAndCheckDigitsInTextAndFixedTypes) {
  const std::vector<PLURecord> records = {
      MakeRecord(1, "Rozok", 15, 1000, "5901234123457"),
      MakeRecord(2, "Chlieb", 120, 1000, "0000000000000"),
      MakeRecord(1, "Mlieko", 99, 1000, "96385074"),
      MakeRecord(4, "Syr", 310, 1000, "05901234123457"),
      MakeRecord(5, "Maslo", 199, 1000, "5901234123458"),
      MakeRecord(6, "Pivo", 75, 1000, ""),
      MakeRecord(7, "Kava", 420, 1000, "0"),
  };
  const std::vector<Finding> expected = {
      {3, "pluNumber", LossEvent::kDuplicatePlu, {"1"}},
      {4, "barcode", LossEvent::kDuplicateBarcode, {"1", "1"}},
      {5, "barcode", LossEvent::kCheckDigit, {"EAN-13", "7"}},
  };
  for (const int type : {9, 3, 13}) {
    SCOPED_TRACE(type);
    const std::vector<std::uint8_t> image = WriteImage(type, records);
    LossReport report;
    ASSERT_EQ(Convert(image, type, 9, report).result, kResultDone);
    EXPECT_EQ(Findings(report), expected);
    LossReport strict;
    EXPECT_TRUE(Convert(image, type, 9, strict, true).refusedForLosses);
  }
}

// Padding records are no items: a register image of a fixed size, mostly
// padding, reports nothing of its own, in every record read.
TEST(ItemIdentityTest, PaddingIsNoItem) {
  const std::vector<std::uint8_t> image =
      WriteImage(4, {MakeRecord(3, "Rozok", 15, 1000, "5901234123457"),
                     MakeRecord(1, "Chlieb", 120, 1000, "96385074")});
  LossReport report;
  ASSERT_EQ(Convert(image, 4, 9, report).result, kResultDone);
  EXPECT_GT(report.recordsRead, 2u);
  EXPECT_TRUE(Findings(report).empty());
}

// A job without a destination reads every record with every check and
// writes nothing.
TEST(ItemIdentityTest, AJobWithoutDestinationOnlyReads) {
  const std::vector<std::uint8_t> image =
      WriteImage(9, {MakeRecord(1, "Rozok", 15, 1000, "5901234123457"),
                     MakeRecord(1, "Chlieb", 120, 1000, "5901234123457")});
  LossReport report;
  const ConversionOutcome outcome = Convert(image, 9, kNoDestination, report);
  EXPECT_EQ(outcome.result, kResultDone);
  EXPECT_EQ(outcome.recordsRead, 2u);
  EXPECT_EQ(outcome.recordsWritten, 0u);
  EXPECT_EQ(Findings(report).size(), 2u);
}

// PLU numbers beyond the directly indexed ones, and codes that are not all
// digits or too long for a number, are compared as well.
TEST(ItemIdentityTest, LargeNumbersAndOtherCodes) {
  CItemIdentityCheck check(2);
  std::vector<LossEvent> events;
  CLossEventBuilder builder(events);
  const std::vector<PLURecord> records = {
      MakeRecord(4000000000u, "A", 1, 0, "AB-12"),
      MakeRecord(3, "B", 1, 0, "1234567890123456789012"),
      MakeRecord(4000000000u, "C", 1, 0, "AB-12"),
      MakeRecord(4, "D", 1, 0, "01234567890123456789012"),
      MakeRecord(5, "E", 1, 0, "1234567890123456789013"),
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    check.Read(records[i], static_cast<std::uint32_t>(i + 1), builder);
  }
  std::vector<std::tuple<std::uint32_t, LossEvent::Kind, std::vector<std::string>>> found;
  for (const LossEvent& e : events) found.emplace_back(e.record, e.kind, e.detail.values);
  EXPECT_EQ(found,
            (std::vector<std::tuple<std::uint32_t, LossEvent::Kind, std::vector<std::string>>>{
                {3, LossEvent::kDuplicatePlu, {"1"}},
                {3, LossEvent::kDuplicateBarcode, {"1", "4000000000"}},
                {4, LossEvent::kDuplicateBarcode, {"2", "3"}},
            }));
}

// Many records: the table of first holders grows past its first size and
// still finds each key once.
TEST(ItemIdentityTest, FirstHoldersGrow) {
  CFirstHolders holders(0);
  for (std::uint32_t i = 0; i < 5000; ++i) {
    ASSERT_EQ(holders.FindOrAdd(i * 1000003ull, {i + 1, i}), nullptr);
  }
  for (std::uint32_t i = 0; i < 5000; ++i) {
    const CFirstHolders::Holder* first = holders.FindOrAdd(i * 1000003ull, {0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->record, i + 1);
  }
  EXPECT_EQ(holders.FindOrAdd(~0ull - 1, {1, 1}), nullptr);
}

}  // namespace
}  // namespace tarvex

/*
 * Checks how replacing one table of items with another is judged. Both versions are written as
 * images of a type, LookAtReplacement compares them, and the ReplaceLook it returns is worded as a
 * damage text and a summary of changes. Master builds the table the cases start from, and Look
 * runs one comparison. The last test goes through CLookBeforeReplace, which answers yes or no for
 * a pair of images and can hand the look to a callback. The expected sentences are compared whole,
 * so a new wording in the program's texts must be followed here.
 */
#include "text/replace_look.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/country_rules.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::WriteImage;

// Ten items: price 1.23 x n, stock 2.5 x n.
std::vector<PLURecord> Master(std::uint32_t count = 10) {
  std::vector<PLURecord> records;
  for (std::uint32_t n = 1; n <= count; ++n) {
    // Prices are whole hundredths and stocks whole thousandths: item 2 gets 246 and 5000, that is
    // 2.46 and 5.000.
    records.push_back(MakeRecord(n, "Item " + std::to_string(n), 123 * n, 2500 * n, ""));
  }
  return records;
}

// Both tables are written as the same type, so a difference found comes from the records and not
// from the format.
ReplaceLook Look(const std::vector<PLURecord>& before, const std::vector<PLURecord>& after,
                 int type = 9) {
  return LookAtReplacement(BuiltinCountryRules(), type, WriteImage(type, before),
                           WriteImage(type, after), CsvOptions{}, "items.csv");
}

// Each kind of damage, in both directions where it has them, beside
// changes as people make them, which pass.
TEST(ReplaceLookTest, ChangesThatLookLikeDamageAreNamed) {
  using Edit = std::function<void(std::vector<PLURecord>&)>;
  // The edit changes a copy of the table in place. A summary is expected even where damage is
  // empty, since ordinary changes are counted too.
  struct Case {
    const char* what;
    Edit edit;
    std::string damage;  // empty: none
    std::string summary;
  };
  const Case cases[] = {
      {"stock read with '.' as thousands",
       [](auto& r) {
         for (PLURecord& p : r) p.stock *= 1000;
       },
       "stock 1000x in 10 of 10 items: a spreadsheet that reads '.' as a thousands separator?",
       "0 items added, 0 removed, 10 changed: stock 10"},
      {"prices without their decimal point, two untouched",
       [](auto& r) {
         // Starting at index 2 leaves items 1 and 2 as they were, so the factor must be found in 8
         // of 10 items, not in all.
         for (std::size_t i = 2; i < r.size(); ++i) r[i].price *= 100;
       },
       "price 100x in 8 of 10 items: a decimal separator dropped?",
       "0 items added, 0 removed, 8 changed: price 8"},
      {"prices read with a decimal too many (rounded)",
       [](auto& r) {
         // Adding 5 rounds to the nearest: 123 becomes 12 and 615 becomes 62. The ratio is then
         // not exactly 10, and the pattern must be recognised all the same.
         for (PLURecord& p : r) p.price = (p.price + 5) / 10;
       },
       "price divided by 10 in 10 of 10 items: amounts read with too many decimals?",
       "0 items added, 0 removed, 10 changed: price 10"},
      {"three of ten items gone", [](auto& r) { r.resize(7); }, "3 of 10 items gone",
       "0 items added, 3 removed, 0 changed"},
      {"every name changed",
       [](auto& r) {
         for (PLURecord& p : r) {
           p = MakeRecord(p.pluNumber, "Other " + std::to_string(p.pluNumber), p.price, p.stock,
                          "");
         }
       },
       "every name changed (10 items): another table?",
       "0 items added, 0 removed, 10 changed: name 10"},
      {"two of ten items gone, one added",
       [](auto& r) {
         // Items 9 and 10 go and number 11 comes. Two of ten gone passes, where three of ten in
         // the case above is named as damage.
         r.resize(8);
         r.push_back(MakeRecord(11, "New", 100, 0, ""));
       },
       "", "1 items added, 2 removed, 0 changed"},
      {"one price raised tenfold", [](auto& r) { r[4].price *= 10; }, "",
       "0 items added, 0 removed, 1 changed: price 1"},
      {"two stocks tenfold among new counts",
       [](auto& r) {
         // Two stocks share the factor 10, while the third goes from 7500 to 7000, an ordinary new
         // count.
         r[0].stock *= 10;
         r[1].stock *= 10;
         r[2].stock = 7000;
       },
       "", "0 items added, 0 removed, 3 changed: stock 3"},
      {"new prices",
       [](auto& r) {
         // A fixed amount gives no common factor: 123 to 133 is about 1.08 times, 1230 to 1240
         // about 1.01 times. All ten prices change, yet nothing is named.
         for (PLURecord& p : r) p.price += 10;
       },
       "", "0 items added, 0 removed, 10 changed: price 10"},
      // The old table's letters are bytes of the Windows code page.
      {"a letter turned into '?' (written in a code page without it)",
       [](auto& r) { r[3] = MakeRecord(4, "Caf?", r[3].price, r[3].stock, ""); },
       "letters turned into \"?\" in 1 items: a code page without them?",
       "0 items added, 0 removed, 1 changed: name 1"},
      {"a '?' typed where a plain letter was",
       [](auto& r) { r[4] = MakeRecord(5, "Item ?", r[4].price, r[4].stock, ""); }, "",
       "0 items added, 0 removed, 1 changed: name 1"},
  };
  const CTextSource texts = CTextSource::Program();
  for (const Case& c : cases) {
    std::vector<PLURecord> before = Master();
    // Item 4 gets a letter beyond ASCII, the byte E9, so that the "Caf?" case has one to lose.
    // This must come before the copy into after; otherwise every case would show a changed name.
    before[3] = MakeRecord(4, "Caf\xE9", before[3].price, before[3].stock, "");
    std::vector<PLURecord> after = before;
    c.edit(after);
    const ReplaceLook look = Look(before, after);
    ASSERT_TRUE(look.compared) << c.what;
    EXPECT_EQ(DamageText(texts, look), c.damage) << c.what;
    EXPECT_EQ(LookSummary(texts, look), c.summary) << c.what;
  }
}

// A table too small for a pattern is damaged by one item: every item it has.
TEST(ReplaceLookTest, OneItemScaledInAOneItemTableIsDamage) {
  std::vector<PLURecord> after = Master(1);
  after[0].stock *= 1000;
  EXPECT_EQ(DamageText(CTextSource::Program(), Look(Master(1), after)),
            "stock 1000x in 1 of 1 items: a spreadsheet that reads '.' as a thousands separator?");
}

// What is no table of the type written is not looked at: it is replaced
// as any file is.
TEST(ReplaceLookTest, AFileOfAnotherTypeOrNoTableIsNotCompared) {
  const std::vector<std::uint8_t> csv = WriteImage(9, Master());
  const std::vector<std::uint8_t> image5 = WriteImage(5, Master());
  const std::vector<std::uint8_t> png = testing::PngStart();
  const CountryRules& rules = BuiltinCountryRules();
  // The image to be replaced comes first and the new one second. Here just the first is of another
  // type, which is enough to leave the pair uncompared.
  EXPECT_FALSE(LookAtReplacement(rules, 9, image5, csv, CsvOptions{}, "items.csv").compared);
  EXPECT_FALSE(LookAtReplacement(rules, 9, png, csv, CsvOptions{}, "items.csv").compared);
  EXPECT_FALSE(LookAtReplacement(rules, 5, csv, image5, CsvOptions{}, "items.plu").compared);
  // Two equal images do count as compared: finding no change is a result, not a look that was
  // skipped.
  EXPECT_TRUE(LookAtReplacement(rules, 5, image5, image5, CsvOptions{}, "items.plu").compared);
}

// The check refuses damage, accepts it when told, and asks the dialog's
// question for any compared table.
TEST(ReplaceLookTest, TheCheckRefusesDamageUnlessAcceptedOrConfirmed) {
  std::vector<PLURecord> scaled = Master();
  for (PLURecord& p : scaled) p.stock *= 1000;
  const std::vector<std::uint8_t> before = WriteImage(9, Master());
  const std::vector<std::uint8_t> after = WriteImage(9, scaled);
  const CountryRules& rules = BuiltinCountryRules();
  std::string reason;
  // With acceptance off and no callback, the damage itself decides, and its text comes back
  // through reason.
  CLookBeforeReplace refusing(rules, 9, CsvOptions{}, false);
  EXPECT_FALSE(refusing.MayReplace("items.csv", before, after, &reason));
  EXPECT_EQ(
      reason,
      "stock 1000x in 10 of 10 items: a spreadsheet that reads '.' as a thousands separator?");
  // The same object passes a table replaced by itself, so an earlier refusal does not carry over
  // to the next call.
  EXPECT_TRUE(refusing.MayReplace("items.csv", before, before, &reason));
  CLookBeforeReplace accepting(rules, 9, CsvOptions{}, true);
  EXPECT_TRUE(accepting.MayReplace("items.csv", before, after, &reason));
  int asked = 0;
  // The callback's answer becomes the result. This damage would be refused without a callback too,
  // so it is the counter that shows the question was put, and put once.
  CLookBeforeReplace cancelled(rules, 9, CsvOptions{}, false, [&](const ReplaceLook& look) {
    ++asked;
    EXPECT_TRUE(look.LooksDamaged());
    return false;
  });
  EXPECT_FALSE(cancelled.MayReplace("items.csv", before, after, &reason));
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace tarvex

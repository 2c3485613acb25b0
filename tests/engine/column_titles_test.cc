/*
 * Checks how a table's first line decides which column feeds which field of the CSV type, and how
 * the text is then rewritten. CTitleWords takes the known words from country rules,
 * ParseColumnChoice turns a --columns text into picks, and MatchColumns joins both with the split
 * first line into a ColumnMap. The later tests go a step further: ArrangeTextColumns puts the rows
 * into the type's field order, and AnalyseImage runs over a file's bytes, whose image is then read
 * back as records. A map's entries follow the layout it was matched with, so the helpers here read
 * it with that same layout.
 */
#include "engine/column_titles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/source_analysis.h"
#include "engine/type_bids.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

// A module that names the price "Cena" (CP1250) and adds "Množstvo" for the stock.
int ModuleTexts(void*, std::uint32_t id, char* buffer, std::int32_t capacity) {
  // A words text lists member=word|word, with ';' between members. The bytes are CP1250 (\x9E is
  // ž), while the first lines in the tests are UTF-8, so a match also proves the conversion.
  // "nobody" is an entry for no real member and must not spoil the one before it.
  const char* text = id == kMemberCaptionStringBase + 4 ? "Cena"
                     : id == kTitleWordsString          ? "stock=Mno\x9Estvo|Stav skladu;nobody=Foo"
                                                        : nullptr;
  // Zero tells the caller that the module has no text for this id; it must come before the copy,
  // which cannot take a null source.
  if (!text) return 0;
  std::strncpy(buffer, text, static_cast<std::size_t>(capacity) - 1);
  return static_cast<std::int32_t>(std::strlen(buffer));
}

CountryRules ModuleRules() {
  ModuleHooks hooks;
  hooks.ImportLoadString = ModuleTexts;
  return CountryRules::FromHooks(hooks);
}

// Cuts at every ';' and knows nothing of quotes, so the lines given to it must not hold a quoted
// ';'. Empty items are kept: "pluNumber;;price" gives three, the second empty, which the case of a
// column without a title relies on.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1) {
    items.push_back(line.substr(start, end - start));
  }
  items.push_back(line.substr(start));
  return items;
}

// Gives the index into RecordMembers(), the numbering that a pick's member uses, or -1 for an
// unknown name.
int Member(std::string_view name) {
  for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
    if (RecordMembers()[m].name == name) return static_cast<int>(m);
  }
  return -1;
}

// Which column each member came from ("price:2"), for the members the map found.
std::string Found(const ColumnMap& map) {
  const std::vector<ProtocolEntry> layout = LayoutOf(BuiltinCountryRules(), kCsvType);
  std::string found;
  // sourceOf runs parallel to the layout and holds a column counted from 0, or a negative number
  // for a field without one. The text therefore comes out in field order, not column order:
  // "price;stock;pluNumber" gives "pluNumber:3 price:1 stock:2".
  for (std::size_t e = 0; e < map.sourceOf.size(); ++e) {
    if (map.sourceOf[e] < 0) continue;
    if (!found.empty()) found += ' ';
    found +=
        std::string(
            RecordMembers()[static_cast<std::size_t>(MemberIndexOfField(layout[e].fieldId))].name) +
        ":" + std::to_string(map.sourceOf[e] + 1);
  }
  return found;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
  return joined;
}

// A first item that is a number makes a record, not a title line.
TEST(ColumnTitlesTest, NumbersAreTheItemsATableWritesForThem) {
  // One pair of quotes and the blanks inside or outside it do not count, the decimal sign may be
  // '.' or ',', and digits on one side of it are enough. A lone sign, an exponent, a space between
  // digits and the typographic minus (U+2212) make the item a text.
  const std::pair<std::string_view, bool> cases[] = {
      {"12", true},
      {" 12\t", true},
      {"\"12\"", true},
      {"\" -1,5 \"", true},
      {"+.5", true},
      {"7.", true},
      {"-", false},
      {"", false},
      {"1.2.3", false},
      {"12a", false},
      {"1 5", false},
      {"\xE2\x88\x92"
       "5",
       false},
      {"1e5", false},
      {"Price", false},
  };
  for (const auto& [item, number] : cases) EXPECT_EQ(IsNumberText(item), number) << item;
}

// Every case goes through MatchColumns with the same 16-field layout, and only the words differ
// between the built-in and the module's rules. A title row needs enough known words for its
// length: one of one will do ("Name"), one of three will not ("Foo;Bar;Name"), three of five will.
// When two columns name one field, the first takes it and the other is ignored, unless a choice
// has already given the field away.
TEST(ColumnTitlesTest, TitlesAreMatchedByEveryWordForThem) {
  struct Case {
    const char* what;
    bool module;
    std::string first;   // the first line, items split at ';'
    // May exceed the number of titles: with "pluNumber;;price" and a width of 4, the untitled
    // columns 2 and 4 fall to the fields at those places, name and flag6.
    std::size_t width;   // the widest row
    const char* choice;  // --columns, or null
    bool titled;
    std::string found;  // "" with `titled` false and no choice: the map is inactive
    std::string ignored;
    // Fields of the layout that no column feeds: 16 less those found, so three found leave 13. An
    // inactive map reports 0.
    std::size_t missing;
  };
  const std::string tarvex =
      "pluNumber;name;price;flag6;flag7;printStockInReport;allowNegativeStock;allowFractions;"
      "salesUnit;department;saleMode;priceRegulation;vatLevel;extraNumber;barcode;stock";
  const Case cases[] = {
      {"member names", false, tarvex, 16, nullptr, true,
       "pluNumber:1 name:2 price:3 flag6:4 flag7:5 printStockInReport:6 allowNegativeStock:7 "
       "allowFractions:8 salesUnit:9 department:10 saleMode:11 priceRegulation:12 vatLevel:13 "
       "extraNumber:14 barcode:15 stock:16",
       "", 0},
      {"a partial price list", false, "PLU;Name;Price", 3, nullptr, true,
       "pluNumber:1 name:2 price:3", "", 13},
      {"moved columns", false, "price;stock;pluNumber", 3, nullptr, true,
       "pluNumber:3 price:1 stock:2", "", 13},
      {"case, accents, spaces and punctuation", false, " p l u ;NÁME;Bar-Code;QUANTITY;e.a.n.", 5,
       nullptr, true, "pluNumber:1 name:2 barcode:3 stock:4", "e.a.n.", 12},
      {"usual words", false, "Item number;Description;VAT rate;Dept;EAN", 5, nullptr, true,
       "pluNumber:1 name:2 department:4 vatLevel:3 barcode:5", "", 11},
      {"extra columns are ignored", false, "PLU;Supplier;Name;Note;Price", 5, nullptr, true,
       "pluNumber:1 name:3 price:5", "Supplier,Note", 13},
      {"a second column for one field", false, "PLU;Price;Price", 3, nullptr, true,
       "pluNumber:1 price:2", "Price", 14},
      {"the module's caption and words", true, "Cena;MNOŽSTVO;PLU;Stav skladu", 4, nullptr, true,
       "pluNumber:3 price:1 stock:2", "Stav skladu", 13},
      {"the module's words are its own", false, "Cena;Množstvo;PLU", 3, nullptr, false, "", "", 0},
      {"a column without a title keeps its place", false, "pluNumber;;price", 4, nullptr, true,
       "pluNumber:1 name:2 price:3 flag6:4", "", 12},
      {"a record is no title row", false, "1;Name;Price", 3, nullptr, false, "", "", 0},
      {"too few known words", false, "Foo;Bar;Name", 3, nullptr, false, "", "", 0},
      {"one known word alone", false, "Name", 1, nullptr, true, "name:1", "", 15},
      {"positions without titles", false, "7;Bread;1.20", 3, "3=price,plu=1", false,
       "pluNumber:1 price:3", "column 2", 14},
      {"a title chosen, the rest by titles", false, "PLU;Cena s DPH;Name;Price", 4,
       "price=Cena s DPH", true, "pluNumber:1 name:3 price:2", "Price", 13},
  };
  const CTitleWords builtin(BuiltinCountryRules());
  const CTitleWords module(ModuleRules());
  const std::vector<ProtocolEntry> layout = LayoutOf(BuiltinCountryRules(), kCsvType);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ColumnChoice choice;
    std::string error;
    if (c.choice) {
      ASSERT_TRUE(ParseColumnChoice(builtin, c.choice, &choice, &error)) << error;
    }
    // A null choice leaves everything to the titles. With a choice of positions over an untitled
    // line, only the chosen columns are used: "3=price,plu=1" leaves column 2 ignored instead of
    // giving it to the name.
    const ColumnMap map = MatchColumns(c.module ? module : builtin, Split(c.first), c.width, layout,
                                       c.choice ? &choice : nullptr);
    EXPECT_EQ(map.problem, "");
    EXPECT_EQ(map.titleRow, c.titled);
    EXPECT_EQ(Found(map), c.found);
    EXPECT_EQ(Joined(map.IgnoredColumns()), c.ignored);
    EXPECT_EQ(map.missing.size(), c.missing);
  }
}

// Each choice here is well formed, so parsing must succeed; only matching knows the table's titles
// and the type's fields, and it reports the misfit in the map's problem.
TEST(ColumnTitlesTest, AChoiceThatDoesNotFitTheTableSaysWhy) {
  const CTitleWords words(BuiltinCountryRules());
  const std::vector<ProtocolEntry> layout = LayoutOf(BuiltinCountryRules(), kCsvType);
  const struct {
    const char* choice;
    const char* problem;
  } cases[] = {
      {"price=Cena s DPH", "no column is titled \"Cena s DPH\""},
      {"extraCode1=2", "type 9 has no field for extraCode1"},
      {"price=2,stock=2", "column 2 or stock is chosen twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    ColumnChoice choice;
    std::string error;
    ASSERT_TRUE(ParseColumnChoice(words, c.choice, &choice, &error));
    EXPECT_EQ(MatchColumns(words, Split("PLU;Name;Price"), 3, layout, &choice).problem, c.problem);
  }
}

TEST(ColumnTitlesTest, ParsesColumnsByTitleAndPosition) {
  const CTitleWords words(BuiltinCountryRules());
  ColumnChoice choice;
  std::string error;
  // Either side of '=' may be the member, and a member may go by any word known for it, such as
  // "plu". Blanks around the parts and quotes around a title are dropped.
  ASSERT_TRUE(ParseColumnChoice(words, "plu=PLU, price = \"Cena s DPH\",3=name", &choice, &error));
  ASSERT_EQ(choice.picks.size(), 3u);
  EXPECT_EQ(choice.picks[0].member, Member("pluNumber"));
  EXPECT_EQ(choice.picks[0].title, "PLU");
  EXPECT_EQ(choice.picks[1].member, Member("price"));
  EXPECT_EQ(choice.picks[1].title, "Cena s DPH");
  EXPECT_EQ(choice.picks[2].member, Member("name"));
  // Columns are counted from 1 in the text but stored from 0, so "3=name" becomes position 2.
  EXPECT_EQ(choice.picks[2].position, 2);
  for (const auto& [text, message] :
       std::map<std::string, std::string>{{"price", "\"price\" is no member=column pair"},
                                          {"foo=bar", "\"foo=bar\" names no field of the record"},
                                          {"0=name", "\"0=name\": columns are counted from 1"},
                                          {"name=", "\"name=\" names no column"}}) {
    EXPECT_FALSE(ParseColumnChoice(words, text, &choice, &error)) << text;
    EXPECT_EQ(error, message);
  }
}

// Titles are compared in this folded form. Latin letters lose their accents, including Ł, and
// blanks and signs such as '-' or '€' vanish, but Greek letters are only lowered: the accent in
// "κωδικός" stays.
TEST(ColumnTitlesTest, FoldsCaseAccentsSpacesAndPunctuation) {
  for (const auto& [text, folded] : std::map<std::string, std::string>{
           {"Množstvo", "mnozstvo"},
           {"Čiarový kód", "ciarovykod"},
           {"VAT-level", "vatlevel"},
           {"ŁÓDŹ ŞTİ", "lodzsti"},
           {"Cena s DPH (€)", "cenasdph"},
           {"Κωδικός", "κωδικός"},
           {"Ce\xCC\x81na", "cena"}}) {  // a combining accent, as some systems write it
    EXPECT_EQ(FoldTitle(text), folded) << text;
  }
}

std::string Arranged(const std::string& text, const CsvOptions& options = CsvOptions{},
                     const ColumnChoice* choice = nullptr) {
  ColumnMap map;
  CsvOptions given = options;
  given.given = 0;
  // No value means that the text has no titles to arrange by and is to be read unchanged; the
  // marker text keeps that apart from an arranged text that is empty.
  const std::optional<std::string> arranged =
      ArrangeTextColumns(BuiltinCountryRules(), text, given, choice, &map);
  return arranged ? *arranged : "(as it is)";
}

TEST(ColumnTitlesTest, TitledLinesAreArrangedAsTheCsvTypeKeepingEveryLine) {
  // Defaults for the fields the source lacks: sales unit and department 1,
  // price regulation 8; the title line is left empty, a blank row stays.
  EXPECT_EQ(Arranged("PLU;Name;Price\r\n1;Rozok;0.15\r\n;;\r\n2;\"A;B\";1.20"),
            "\r\n1;Rozok;0.15;;;;;;1;1;;8;;;;\r\n;;\r\n2;\"A;B\";1.20;;;;;;1;1;;8;;;;");
  // Moved columns, a comma between items, quotes and a cell of two lines,
  // a byte order mark.
  EXPECT_EQ(Arranged("\xEF\xBB\xBF\"Price\",\"PLU\",\"Name\"\n\"0,29\",3,\"two\nlines\"\n"),
            "\xEF\xBB\xBF\n3,\"two\nlines\",\"0,29\",,,,,,1,1,,8,,,,\n");
  EXPECT_EQ(Arranged("1;Rozok;0.15\r\n"), "(as it is)");
  // The length is passed because the text starts with a zero byte, at which a plain literal would
  // end. Control bytes like these keep it from being taken for a titled table, though "PLU" and
  // "Name" are in it.
  EXPECT_EQ(Arranged(std::string("\0\x01PLU;Name", 10)), "(as it is)");
}

TEST(ColumnTitlesTest, ATitledPartialListIsAConfidentCsvType) {
  const std::string text = "PLU;Name;Price\r\n1;Rozok;0.15\r\n2;Chlieb;1.20\r\n";
  CsvOptions options;
  options.given = 0;
  const SourceAnalysis analysis =
      AnalyseImage(BuiltinCountryRules(),
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                   options, "prices.csv");
  ASSERT_NE(analysis.Best(), nullptr);
  EXPECT_EQ(analysis.Best()->type, kCsvType);
  EXPECT_EQ(analysis.Best()->confidence, 100);
  // Three, not two, since the title line stays in the image as an empty line; reading the image
  // below skips it and gives two records.
  EXPECT_EQ(analysis.Best()->records, 3);  // lines, as text types count them
  EXPECT_TRUE(analysis.columns.titleRow);
  const std::vector<std::uint8_t> image(analysis.Image().begin(), analysis.Image().end());
  // Reads with the options the analysis settled on, not the ones passed in, as the arranged image
  // belongs to the former.
  const std::vector<PLURecord> records = testing::ReadImage(
      kCsvType, image, BuiltinCountryRules(), TextOptions::ForSource(analysis.options));
  ASSERT_EQ(records.size(), 2u);
  // Packed members are copied out, never referenced.
  const PLURecord second = records[1];
  EXPECT_EQ(std::uint32_t{second.pluNumber}, 2u);
  EXPECT_EQ(testing::NameOf(second), "Chlieb");
  // Prices are held in hundredths, so "1.20" is 120. The department and price regulation checked
  // next have no column in the source and show the filled-in defaults.
  EXPECT_EQ(std::int64_t{second.price}, 120);
  EXPECT_EQ(int{second.department}, 1);
  EXPECT_EQ(int{second.priceRegulation}, 8);
}

// A UTF-8 character the code page lacks is the event of its own record,
// counted from the first row below the titles; one in a title is none.
TEST(ColumnTitlesTest, DecodingEventsCountRecordsBelowTheTitles) {
  const std::string text = "PLU;Name;Note \xCE\xA9\r\n1;A;x\r\n2;\xCE\xA9;y\r\n";
  CsvOptions options;
  options.given = 0;
  const SourceAnalysis analysis =
      AnalyseImage(BuiltinCountryRules(),
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                   options, "items.csv");
  ASSERT_TRUE(analysis.columns.titleRow);
  ASSERT_EQ(analysis.readingEvents.size(), 1u);
  // Records count from 1 here: the Ω in the title row gives no event, and the one in "2;Ω;y"
  // belongs to record 2.
  EXPECT_EQ(analysis.readingEvents[0].record, 2u);
  // The event quotes the arranged line, in its original UTF-8 bytes: the ignored note "y" is gone
  // and the defaults are in.
  EXPECT_EQ(analysis.readingEvents[0].line, "2;\xCE\xA9;;;;;;;1;1;;8;;;;");
}

// A line that keeps the file from fitting is named by its line in the file.
TEST(ColumnTitlesTest, LinesAreNamedAsTheFileNumbersThem) {
  const std::string text = "PLU;Name;Price\r\n1;A;1.00\r\n2;B;1x.00\r\n";
  CsvOptions options;
  options.given = 0;
  const SourceAnalysis analysis =
      AnalyseImage(BuiltinCountryRules(),
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                   options, "items.csv");
  const std::optional<LineProblem> problem =
      FirstLineProblem(BuiltinCountryRules(), kCsvType, analysis.Image(), analysis.options);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->line, 1u);  // the second record
  // Both numbers count from 0, but only FileLine() includes the title row: titles 0, item A 1, and
  // the unreadable price "1x.00" on 2.
  EXPECT_EQ(problem->FileLine(), 2u);
}

}  // namespace
}  // namespace tarvex

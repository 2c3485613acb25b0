// Reading a text source checked as strictly as writing: the options found in
// the file, and what the reading reports where it cannot take the file as
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/csv_dialect.h"
#include "engine/file_io.h"
#include "engine/plu_table.h"
#include "engine/source_analysis.h"
#include "engine/type_bids.h"
#include "fields/csv_item.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Options as a front end hands them on when the user gave none.
CsvOptions NoneGiven() {
  CsvOptions options;
  options.given = 0;
  return options;
}

// A type-9 line with the given items in place of the master's.
std::string Line(std::string plu = "1", std::string name = "Rozok", std::string price = "12.30",
                 std::string department = "1", std::string barcode = "08590000000015",
                 std::string stock = "25.000") {
  return plu + ";" + name + ";" + price + ";0;0;1;0;1;1;" + department + ";0;8;2;0;" + barcode +
         ";" + stock + "\r\n";
}

TEST(CsvItemTest, QuotedItemsEndAtTheirClosingQuote) {
  struct Case {
    std::string_view text;
    std::size_t end;
    bool closed;
    std::string_view unquoted;
  };
  const Case cases[] = {
      {R"("a;b";c)", 5, true, "a;b"},
      {R"("Vino ""X""";1)", 12, true, R"(Vino "X")"},
      {R"("""";)", 4, true, R"(")"},
      {R"("";)", 2, true, ""},
      {R"("open)", 5, false, "open"},
      // A cell of several lines; CR LF is one line end.
      {"\"two\r\nlines\";1", 12, true, "two\r\nlines"},
      {"\"a\nb\rc\";", 7, true, "a\nb\rc"},
      // Never closed: the item ends with its first line.
      {"\"open\r\nnext", 5, false, "open"},
      {"\"open\nnext\0\"", 5, false, "open"},
      {std::string_view("\"a\0b\"", 5), 2, false, "a"},
      // Closed only after more line ends than a cell may hold.
      {"\"x\n\n\n\n\n\n\n\n\r\ny\"", 2, false, "x"},
      {"\"x\n\n\n\n\n\n\n\ny\"", 12, true, "x\n\n\n\n\n\n\n\ny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const csv_item::QuotedSpan span = csv_item::ScanQuoted(c.text, '"');
    EXPECT_EQ(span.end, c.end);
    EXPECT_EQ(span.closed, c.closed);
    std::string text;
    csv_item::Unquote(c.text, span, '"', text);
    EXPECT_EQ(text, c.unquoted);
    // What is quoted is read back whole.
    std::string quoted;
    csv_item::AppendQuoted(text, '"', quoted);
    if (c.closed) {
      EXPECT_EQ(csv_item::ScanQuoted(quoted, '"').end, quoted.size());
    }
  }
  // The line check splits as the reader reads.
  EXPECT_EQ(SplitItems(R"(1;"a;""b"";c";2)", ';', '"').size(), 3u);
}

// A record ends at the first line end outside a quoted item; a quote inside
// an item opens nothing.
TEST(CsvItemTest, RecordsTakeTheLineEndsOfTheirQuotedItems) {
  struct Case {
    std::string_view text;
    char quote;
    std::vector<std::string_view> records;
  };
  const Case cases[] = {
      {"1;\"a\r\nb\";2\r\n3;c;4\n", '"', {"1;\"a\r\nb\";2", "3;c;4"}},
      {"1;\"a\r\nb\";2\r\n3;c;4\n", 0, {"1;\"a", "b\";2", "3;c;4"}},
      {"1;x\"a\nb\"\n", '"', {"1;x\"a", "b\""}},
      {"1;\"open\n2;b\n", '"', {"1;\"open", "2;b"}},
      {"\"\"\"\n\"\"\";1\n2", '"', {"\"\"\"\n\"\"\";1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string_view> records;
    ForEachRecord(std::span(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()),
                  ';', c.quote, [&](std::string_view record) {
                    records.push_back(record);
                    return true;
                  });
    EXPECT_EQ(records, c.records);
  }
  // The line check counts a record of two lines once, with its items.
  CsvOptions quotes = NoneGiven();
  quotes.stringSeparator = '"';
  const std::vector<std::uint8_t> image =
      Bytes(Line("1", "\"Kava\n250g\"") + Line("2") + Line("3", "\"x\r\n\"") + "4;y\r\n");
  const std::vector<LineProblem> problems = CheckTextLines(BuiltinCountryRules(), 9, image, quotes);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, 3u);
  EXPECT_EQ(problems[0].items, 2u);
}

TEST(CsvDialectTest, OptionsNotGivenAreTakenFromTheFile) {
  struct Case {
    const char* what;
    std::string text;
    std::uint8_t itemSeparator;
    std::uint8_t stringSeparator;
    bool ignoreDecimalSeparator;
    int decimals;
    TextEncoding encoding;
  };
  const std::string cp1250Name = "Chlieb tmav\xFD";
  const Case cases[] = {
      // Amounts with exactly the decimals expected read the same either way.
      {"as Tarvex writes it", Line() + Line("2"), ';', 0, true, 2, TextEncoding::kCodePage},
      {"trailing zeros dropped", Line("1", "A", "5", "1", "1", "25") + Line("2", "B", "12.3"), ';',
       0, false, 2, TextEncoding::kCodePage},
      {"one decimal throughout", Line("1", "A", "5.5") + Line("2", "B", "12.3"), ';', 0, true, 1,
       TextEncoding::kCodePage},
      {"three decimals", Line("1", "A", "5.125") + Line("2", "B", "12.300"), ';', 0, true, 3,
       TextEncoding::kCodePage},
      {"no separator anywhere: read as always",
       Line("1", "A", "1250", "1", "1", "25000") + Line("2", "B", "30", "1", "1", "7"), ';', 0,
       true, 2, TextEncoding::kCodePage},
      {"comma-separated, quoted",
       "1,\"Syr, udeny\",3.10,0,0,1,0,1,1,1,0,8,2,0,1,4.125\r\n"
       "2,Chlieb,1.20,0,0,1,0,1,1,1,0,8,2,0,1,7.500\r\n",
       ',', '"', true, 2, TextEncoding::kCodePage},
      {"UTF-8", Line("1", "Ro\xC5\xBEok"), ';', 0, true, 2, TextEncoding::kUtf8},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + Line(), ';', 0, true, 2,
       TextEncoding::kUtf8},
      {"CP1250", Line("1", cp1250Name), ';', 0, true, 2, TextEncoding::kCodePage},
      {"a stock that lost its zeros", Line() + Line("2", "B", "1.00", "1", "1", "7.5"), ';', 0,
       false, 2, TextEncoding::kCodePage},
      // Every sign a number may carry, and a number in quotes, show their decimals.
      {"signed and quoted amounts",
       Line("1", "A", "-5.5") + Line("2", "B", "\"+12,3\"") +
           Line("3", "C",
                "\xE2\x88\x92"
                "1.5"),
       ';', '"', true, 1, TextEncoding::kUtf8},
      // Amounts that are no numbers show none: the column's usual count holds.
      {"amounts with more than a number",
       Line("1", "A", "5.5") + Line("2", "B", "12.3x") + Line("3", "C", "\" 1.5\"") +
           Line("4", "D", "1.5e1"),
       ';', '"', false, 2, TextEncoding::kCodePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FoundCsvOptions found = FindCsvOptions(BuiltinCountryRules(), Bytes(c.text), NoneGiven());
    EXPECT_EQ(found.options.itemSeparator, c.itemSeparator);
    EXPECT_EQ(found.options.stringSeparator, c.stringSeparator);
    EXPECT_EQ(found.options.ignoreDecimalSeparator, c.ignoreDecimalSeparator);
    EXPECT_EQ(found.options.DecimalCount(), c.decimals);
    EXPECT_EQ(found.options.encoding, c.encoding);
  }
}

TEST(CsvDialectTest, GivenOptionsAndNonTextImagesAreLeftAlone) {
  const std::vector<std::uint8_t> comma =
      Bytes("1,A,3.10,0,0,1,0,1,1,1,0,8,2,0,1,4.125\r\n2,B,3.10,0,0,1,0,1,1,1,0,8,2,0,1,4.125\r\n");
  CsvOptions given = NoneGiven();
  given.given = CsvOptions::kItemSeparatorGiven | CsvOptions::kDecimalSeparatorGiven;
  const FoundCsvOptions kept = FindCsvOptions(BuiltinCountryRules(), comma, given);
  EXPECT_EQ(kept.options.itemSeparator, ';');
  EXPECT_TRUE(kept.options.ignoreDecimalSeparator);
  EXPECT_TRUE(kept.found.empty());
  // Everything given (every caller but the front ends): nothing looked at.
  EXPECT_EQ(FindCsvOptions(BuiltinCountryRules(), comma, CsvOptions{}).options.itemSeparator, ';');
  const std::vector<std::uint8_t> image = testing::WriteImage(13, testing::NumberedRecords(3));
  const FoundCsvOptions binary = FindCsvOptions(BuiltinCountryRules(), image, NoneGiven());
  EXPECT_TRUE(binary.found.empty());
  EXPECT_EQ(binary.options.encoding, TextEncoding::kCodePage);
}

// Amounts as spreadsheets write them, read with the options the file shows
// or those given: the decimals found, the price and stock of the first
// record, and whether its reading is reported as "decimals unclear".
TEST(SourceReadingTest, AmountsAsSpreadsheetsWriteThem) {
  // Eleven lines of plain prices after the case's own: what the column shows
  // (each item with a bar code of its own).
  std::string rest;
  for (int plu = 2; plu <= 12; ++plu) {
    rest += Line(std::to_string(plu), "B", "0.29", "1", std::to_string(plu));
  }
  std::string commaRest;
  for (int plu = 2; plu <= 12; ++plu) {
    commaRest += std::to_string(plu) + ",B,\"0,29\",0,0,1,0,1,1,1,0,8,2,0," + std::to_string(plu) +
                 ",\"7,5\"\r\n";
  }
  CsvOptions twoDecimals = NoneGiven();
  twoDecimals.given = CsvOptions::kDecimalsGiven;
  CsvOptions explicitComma;  // every option given, as the command line may
  explicitComma.itemSeparator = ',';
  explicitComma.stringSeparator = '"';
  explicitComma.ignoreDecimalSeparator = false;
  const std::string minus = "\xE2\x88\x92";
  struct Case {
    const char* what;
    std::string text;
    std::optional<CsvOptions> given;  // none: the options the file shows
    int decimals;
    std::int64_t price;
    std::int64_t stock;
    bool reported;
  };
  const Case cases[] = {
      {"long-double digits",
       Line("1", "A", "3.1199999999999999999", "1", "1", "-3.2499999999999999999") + rest,
       {},
       2,
       312,
       -3250,
       false},
      {"double digits",
       Line("1", "A", "9.630000000000001", "1", "1", "2.0360000000000000001") + rest,
       {},
       2,
       963,
       2036,
       false},
      {"noise that rounds up a digit",
       Line("1", "A", "9.199999999999999") + rest,
       {},
       2,
       920,
       25000,
       false},
      {"a digit more than the column's, rounded half away from zero",
       Line("1", "A", "3.125") + rest,
       {},
       2,
       313,
       25000,
       true},
      {"the same, negative",
       Line("1", "A", "-3.125", "1", "1", "-0.0125") + rest,
       {},
       2,
       -313,
       -13,
       true},
      {"a digit more that rounds down", Line("1", "A", "3.1249") + rest, {}, 2, 312, 25000, true},
      {"noise past real digits is no noise",
       Line("1", "A", "3.1239999999999999999") + rest,
       {},
       2,
       312,
       25000,
       true},
      {"a column of three decimals",
       Line("1", "A", "5.125") + Line("2", "B", "12.300", "1", "2"),
       {},
       3,
       5125,
       25000,
       false},
      {"U+2212 in UTF-8",
       Line("1", "A", minus + "1.5", "1", "1", minus + "4") + rest,
       {},
       2,
       -150,
       -4000,
       false},
      {"the en dash of a code page",
       Line("1", "A",
            "\x96"
            "1.50",
            "1", "1",
            "\x96"
            "3.250") +
           rest,
       {},
       2,
       -150,
       -3250,
       false},
      {"comma decimals quoted between commas",
       "1,A,\"3,12\",0,0,1,0,1,1,1,0,8,2,0,1,-4\r\n" + commaRest,
       {},
       2,
       312,
       -4000,
       false},
      {"the same with a minus sign",
       "1,A,\"\x96"
       "3,12\",0,0,1,0,1,1,1,0,8,2,0,1,\"\x96"
       "3,25\"\r\n" +
           commaRest,
       {},
       2,
       -312,
       -3250,
       false},
      {"one price of three decimals among prices of two",
       Line("1", "A", "0.125") + Line("2", "B", "1.17", "1", "08590000000022") +
           Line("3", "C", "2.30", "1", "08590000000039") +
           Line("4", "D", "4.05", "1", "08590000000046"),
       {},
       2,
       13,
       25000,
       true},
      {"--decimals 2 rounds noise", Line("1", "A", "3.1199999999999999999") + rest, twoDecimals, 2,
       312, 25000, false},
      {"--decimals 2 rounds a digit more", Line("1", "A", "3.125") + rest, twoDecimals, 2, 313,
       25000, true},
      {"every option given", "1,A,\"3,12\",0,0,1,0,1,1,1,0,8,2,0,1,\"-3,25\"\r\n" + commaRest,
       explicitComma, 2, 312, -3250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SourceAnalysis analysis =
        AnalyseImage(BuiltinCountryRules(), Bytes(c.text), c.given ? *c.given : NoneGiven());
    ASSERT_TRUE(analysis.Recognises(9));
    EXPECT_EQ(analysis.options.DecimalCount(), c.decimals);
    const std::vector<PLURecord> records = testing::ReadImage(
        9, Bytes(c.text), BuiltinCountryRules(), TextOptions::ForSource(analysis.options));
    ASSERT_FALSE(records.empty());
    // Packed members are copied out before a reference can bind to them.
    const std::int64_t price = records[0].price;
    const std::int64_t stock = records[0].stock;
    EXPECT_EQ(price, c.price);
    EXPECT_EQ(stock, c.stock);
    CMemoryTarget memory;
    LossReport report;
    testing::ConvertAnalysis(BuiltinCountryRules(), analysis, 9, 13, memory, report);
    bool unclear = false;
    for (const LossEvent& event : report.events) {
      EXPECT_EQ(event.kind, LossEvent::kNumberForm) << event.line;
      EXPECT_EQ(event.record, 1u);
      unclear = unclear || event.kind == LossEvent::kNumberForm;
    }
    EXPECT_EQ(unclear, c.reported);
  }
}

// A table under titles is a spreadsheet's: its whole amounts are whole
// prices and stocks, not minor units, as a column of numbers shows them.
TEST(SourceReadingTest, WholeAmountsUnderTitlesAreWholePrices) {
  const std::string text = "PLU;Name;Price;Stock\r\n1;Bread;3;2\r\n2;Milk;6;4\r\n";
  const SourceAnalysis analysis = AnalyseImage(BuiltinCountryRules(), Bytes(text), NoneGiven());
  ASSERT_TRUE(analysis.Recognises(9));
  EXPECT_FALSE(analysis.options.ignoreDecimalSeparator);
  const std::vector<std::uint8_t> image(analysis.Image().begin(), analysis.Image().end());
  const std::vector<PLURecord> records =
      testing::ReadImage(9, image, BuiltinCountryRules(), TextOptions::ForSource(analysis.options));
  ASSERT_EQ(records.size(), 2u);  // the title line left empty, which CSV skips
  const std::int64_t price = records[0].price;
  const std::int64_t stock = records[0].stock;
  EXPECT_EQ(price, 300);
  EXPECT_EQ(stock, 2000);
  // Without titles the digits stay minor units, as files of registers write them.
  const SourceAnalysis untitled = AnalyseImage(
      BuiltinCountryRules(), Bytes("1;Bread;3;0;0;1;0;1;1;1;0;8;2;0;1;2\r\n"), NoneGiven());
  EXPECT_TRUE(untitled.options.ignoreDecimalSeparator);
}

// One source with one fault for each kind of reading event: the event, on
// its record and field, after converting as the command line does.
TEST(SourceReadingTest, EveryKindOfReadingFaultIsReported) {
  struct Case {
    const char* what;
    int type;
    std::string source;
    std::optional<CsvOptions> given;  // none: the options the file shows
    int destination;
    LossEvent::Kind kind;
    std::uint32_t record;
    const char* field;  // null: the whole line
  };
  CsvOptions ignore = NoneGiven();
  ignore.given = CsvOptions::kDecimalSeparatorGiven;
  CsvOptions noQuotes = NoneGiven();
  noQuotes.given = CsvOptions::kStringSeparatorGiven;
  CsvOptions codePage = NoneGiven();
  codePage.given = CsvOptions::kEncodingGiven;
  const Case cases[] = {
      {"an item its field did not take whole",
       9,
       Line() + Line("2", "B", "12a"),
       {},
       13,
       LossEvent::kUnread,
       2,
       "price"},
      {"a date where a price belongs",
       9,
       Line() + Line("2", "B", "10/03/2026"),
       {},
       13,
       LossEvent::kUnread,
       2,
       "price"},
      {"every digit a minor unit, and one amount without decimals", 9, Line() + Line("2", "B", "5"),
       ignore, 13, LossEvent::kNumberForm, 2, "price"},
      {"every digit a minor unit, and other decimals", 9, Line() + Line("2", "B", "12.3"), ignore,
       13, LossEvent::kNumberForm, 2, "price"},
      {"a bar code longer than its field",
       9,
       Line("1", "A", "1", "1", "12345678901234567890"),
       {},
       13,
       LossEvent::kCutOnReading,
       1,
       "barcode"},
      {"quotes kept in a name", 9, Line() + Line("2", "\"Rozok\""), noQuotes, 13,
       LossEvent::kQuotes, 2, "name"},
      {"a value beyond its field's range",
       9,
       Line() + Line("2", "B", "1", "40"),
       {},
       13,
       LossEvent::kOutOfRange,
       2,
       "department"},
      {"a character the code page lacks",
       9,
       Line() + Line("2", "\xC5\x81osos"),
       {},
       13,
       LossEvent::kEncoding,
       2,
       nullptr},
      {"a byte order mark read as the code page", 9, "\xEF\xBB\xBF" + Line(), codePage, 13,
       LossEvent::kByteOrderMark, 1, nullptr},
      {"a line with more items",
       9,
       Line() + "2;B;1;0;0;1;0;1;1;1;0;8;2;0;1;1;7;8\r\n",
       {},
       13,
       LossEvent::kFieldCount,
       2,
       nullptr},
      {"an empty line in a TxtPlexa file",
       6,
       "1;A;1.00;001011108200;08590000000015;25.000\r\n\r\n"
       "2;B;1.00;001011108200;08590000000015;25.000\r\n",
       {},
       13,
       LossEvent::kEmptyLine,
       2,
       nullptr},
      {"a PLU number beyond the destination's",
       9,
       Line() + Line("1001"),
       {},
       0,
       LossEvent::kPluLimit,
       2,
       "pluNumber"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SourceAnalysis analysis =
        AnalyseImage(BuiltinCountryRules(), Bytes(c.source), c.given ? *c.given : NoneGiven());
    ASSERT_TRUE(analysis.Recognises(c.type));
    CMemoryTarget memory;
    LossReport report;
    ConversionJob job;
    job.sourceImage = analysis.Image();
    job.sourceType = c.type;
    job.destinationType = c.destination;
    job.destinationPath = "out";
    job.sourceOptions = analysis.options;
    job.sourceEvents = analysis.readingEvents;
    job.output = &memory;
    job.report = &report;
    ConversionObserver observer;
    RunConversion(BuiltinCountryRules(), job, observer);
    bool found = false;
    for (const LossEvent& event : report.events) {
      if (event.kind != c.kind) continue;
      found = true;
      EXPECT_TRUE(IsReadingKind(event.kind));
      EXPECT_EQ(event.record, c.record);
      if (c.field) {
        ASSERT_NE(event.member, nullptr);
        EXPECT_EQ(event.member->name, c.field);
      } else {
        EXPECT_EQ(event.member, nullptr);
      }
    }
    EXPECT_TRUE(found) << "kind " << c.kind << " not among " << report.events.size();
    // A strict run publishes nothing.
    job.strict = true;
    CMemoryTarget strictMemory;
    job.output = &strictMemory;
    LossReport strictReport;
    job.report = &strictReport;
    EXPECT_TRUE(RunConversion(BuiltinCountryRules(), job, observer).refusedForLosses);
    EXPECT_TRUE(strictMemory.Files().empty());
  }
}

TEST(SourceReadingTest, TheLineCountNamesBothCounts) {
  const SourceAnalysis analysis =
      AnalyseImage(BuiltinCountryRules(), Bytes(Line() + "2;B;1;0;0;1;0;1;1;1;0;8;2;0;1;1;7;8\r\n"),
                   NoneGiven());
  const std::vector<LineProblem> problems =
      CheckTextLines(BuiltinCountryRules(), 9, analysis.Image(), analysis.options);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].items, 18u);
  EXPECT_EQ(problems[0].expected, 16u);
}

// Quoted items read whole and written so that they read back whole: type 9
// with a string separator; without one, the bytes stay as they always were.
TEST(SourceReadingTest, CsvQuotingRoundTrips) {
  std::vector<PLURecord> records = {
      testing::MakeRecord(1, "Syr; udeny", 310, 4125, "1"),
      testing::MakeRecord(2, "Vino \"Frankovka\"", 649, 12000, "2"),
      testing::MakeRecord(3, "\"", 1, 1, "3"),
      testing::MakeRecord(4, "plain", 1, 1, "4"),
  };
  CsvOptions quotes;
  quotes.stringSeparator = '"';
  CMemoryTarget memory;
  ConversionJob write;
  const std::vector<std::uint8_t> source = testing::WriteImage(13, records);
  write.sourceImage = source;
  write.sourceType = 13;
  write.destinationType = 9;
  write.destinationPath = "q.csv";
  write.options = quotes;
  // A text field of a register image ends at the item separator too.
  write.sourceOptions = CsvOptions{};
  write.sourceOptions->itemSeparator = ',';
  write.output = &memory;
  ConversionObserver observer;
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), write, observer).result, kResultDone);
  const std::vector<std::uint8_t>& csv = memory.Files().at("q.csv");
  const std::string text(csv.begin(), csv.end());
  EXPECT_NE(text.find("1;\"Syr; udeny\";3.10;"), std::string::npos) << text;
  EXPECT_NE(text.find("2;\"Vino \"\"Frankovka\"\"\";"), std::string::npos) << text;
  EXPECT_NE(text.find("3;\"\"\"\";"), std::string::npos) << text;
  EXPECT_NE(text.find("4;plain;"), std::string::npos) << text;

  auto table = CPLUTable::OpenSource(BuiltinCountryRules(), 9, csv, TextOptions::ForSource(quotes));
  PLURecord back;
  for (const PLURecord& expected : records) {
    ASSERT_EQ(table->ReadRecord(back), kRecordMoved);
    EXPECT_EQ(testing::NameOf(back), testing::NameOf(expected));
    EXPECT_EQ(std::int64_t{back.price}, std::int64_t{expected.price});  // packed members
  }
  // Without a string separator the name is written as it is.
  write.options = CsvOptions{};
  write.destinationPath = "plain.csv";
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), write, observer).result, kResultDone);
  const std::vector<std::uint8_t>& plain = memory.Files().at("plain.csv");
  EXPECT_NE(std::string(plain.begin(), plain.end()).find("2;Vino \"Frankovka\";"),
            std::string::npos);
}

// Files written by each TxtPlexa writer are recognised as that type alone.
TEST(SourceReadingTest, TxtPlexaTypesAreToldApart) {
  std::vector<PLURecord> records = testing::NumberedRecords(20);
  for (PLURecord& r : records) r.department = static_cast<std::uint8_t>(1 + r.pluNumber % 8);
  for (const int type : {6, 7, 8}) {
    SCOPED_TRACE(type);
    const SourceAnalysis analysis =
        AnalyseImage(BuiltinCountryRules(), testing::WriteImage(type, records), NoneGiven());
    ASSERT_NE(analysis.Best(), nullptr);
    EXPECT_EQ(analysis.Best()->type, type);
    EXPECT_TRUE(analysis.TiedBest().empty());
  }
}

// A register or fixed-size type bids nothing on printable text, so a text
// that no text type takes is refused rather than read as a register image.
TEST(SourceReadingTest, PrintableTextIsNoRegisterImage) {
  std::string text;
  while (text.size() < 42 * 10) text += "hello world, this is a letter\r\n";
  text.resize(42 * 10);
  const SourceAnalysis analysis = AnalyseImage(BuiltinCountryRules(), Bytes(text), NoneGiven());
  for (const SourceTypeMatch& m : analysis.matches) {
    EXPECT_LT(m.confidence, kConfidentBid) << "type " << m.type;
  }
}

// `text` (ASCII and two-byte UTF-8 only) in UTF-16 with its byte order
// mark, little- or big-endian, worked out here byte by byte.
std::vector<std::uint8_t> Utf16(std::string_view text, bool little) {
  std::vector<std::uint8_t> bytes;
  const auto put = [&](unsigned unit) {
    const auto low = static_cast<std::uint8_t>(unit & 0xFF);
    const auto high = static_cast<std::uint8_t>(unit >> 8);
    bytes.push_back(little ? low : high);
    bytes.push_back(little ? high : low);
  };
  put(0xFEFF);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      put(lead);
    } else {
      put((lead & 0x1Fu) << 6 | (static_cast<unsigned char>(text[++i]) & 0x3Fu));
    }
  }
  return bytes;
}

// A text saved as UTF-16 (Notepad's "Unicode", a spreadsheet's UTF-16 CSV)
// reads as the same text in UTF-8, whatever encoding was given; bytes that
// only start like one are left as they are.
TEST(SourceReadingTest, Utf16TextReadsAsItsUtf8) {
  const std::string utf8 = Line("1", "Ro\xC5\xBEok") + Line("2", "Chlieb tmav\xC3\xBD");
  const SourceAnalysis expected = AnalyseImage(BuiltinCountryRules(), Bytes(utf8), NoneGiven());
  ASSERT_NE(expected.Best(), nullptr);
  CsvOptions codePageGiven = NoneGiven();
  codePageGiven.given = CsvOptions::kEncodingGiven;
  for (const bool little : {true, false}) {
    for (const CsvOptions& given : {NoneGiven(), codePageGiven}) {
      SCOPED_TRACE(std::string(little ? "little" : "big") + "-endian, encoding " +
                   (given.given == 0 ? "not given" : "given as the code page"));
      const SourceAnalysis analysis =
          AnalyseImage(BuiltinCountryRules(), Utf16(utf8, little), given);
      ASSERT_NE(analysis.Best(), nullptr);
      EXPECT_EQ(analysis.Best()->type, expected.Best()->type);
      EXPECT_EQ(analysis.Best()->confidence, expected.Best()->confidence);
      EXPECT_EQ(analysis.options.encoding, TextEncoding::kUtf8);
      ASSERT_FALSE(analysis.optionsFound.empty());
      EXPECT_EQ(analysis.optionsFound.front().what, FoundOption::kEncodingUtf16);
      // The same bytes to read: the names in the code page, as from UTF-8.
      EXPECT_TRUE(std::ranges::equal(analysis.Image(), expected.Image()));
    }
  }

  std::vector<std::uint8_t> oddCount = Utf16(utf8, true);
  oddCount.push_back('x');
  std::vector<std::uint8_t> loneSurrogate = Utf16(utf8, true);
  loneSurrogate[4] = 0x00;
  loneSurrogate[5] = 0xD8;
  // A register image whose first PLU number has the mark's bytes.
  std::vector<std::uint8_t> image = testing::WriteImage(13, testing::NumberedRecords(3));
  image[0] = 0xFF;
  image[1] = 0xFE;
  for (const auto& [what, bytes] : {std::pair{"an odd byte count", oddCount},
                                    {"a lone surrogate", loneSurrogate},
                                    {"a register image", image}}) {
    SCOPED_TRACE(what);
    const SourceAnalysis analysis = AnalyseImage(BuiltinCountryRules(), bytes, NoneGiven());
    EXPECT_TRUE(std::ranges::equal(analysis.Image(), bytes));
    for (const FoundOption& found : analysis.optionsFound) {
      EXPECT_NE(found.what, FoundOption::kEncodingUtf16);
    }
  }
}

}  // namespace
}  // namespace tarvex

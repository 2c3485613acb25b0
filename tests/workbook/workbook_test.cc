// Workbooks: what the writers put in a sheet comes back through the readers
// item for item; the readers take what spreadsheets write; damaged and
// hostile workbooks are refused with a reason, within bounded memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "workbook/format_job.h"
#include "workbook/sheet.h"
#include "workbook/sheet_builder.h"
#include "workbook/sheet_csv.h"
#include "workbook/workbook_format.h"
#include "workbook/workbook_target.h"
#include "workbook/xml_events.h"
#include "workbook/zip_archive.h"

namespace tarvex {
namespace {

// The 2 gives the price its decimals. The tests below count on 16 columns, so a full CSV line
// holds 15 separators.
std::vector<WorkbookColumn> Columns() { return WorkbookColumns(BuiltinCountryRules(), 2); }

// The CSV a workbook of `csv` (as the CSV type writes it) reads back into.
std::string RoundTrip(int type, const std::string& csv) {
  std::vector<std::uint8_t> workbook;
  std::string error;
  EXPECT_TRUE(MakeWorkbook(type, csv, Columns(), &workbook, &error)) << error;
  EXPECT_EQ(RecogniseWorkbook(workbook), type);
  Sheet sheet;
  const bool read = type == kOdsType ? ReadOdsSheet(workbook, &sheet, &error)
                                     : ReadXlsxSheet(workbook, &sheet, &error);
  EXPECT_TRUE(read) << error;
  // The columns give amounts their decimals again, so a stock of 25.000 does not come back as 25.
  return CsvOfSheet(sheet, Columns());
}

TEST(WorkbookTest, ItemsComeBackAsTheCsvTypeWroteThem) {
  // Columns: pluNumber; name; price; 11 small numbers; barcode; stock.
  const std::string cases[] = {
      "1;Rozok;0.15;0;0;1;0;1;1;1;0;8;2;0;08590000000017;25.000\r\n",
      // Texts the CSV quotes: separators, quotes, a line break; spaces kept.
      "2;\"Syr; udeny\";3.10;1;1;0;0;1;3;4;2;3;3;0;400638133393;4.125\r\n"
      "3;\"Vino \"\"Frankovka\"\"\";6.49;0;0;1;0;0;1;2;0;8;0;0;96385074;-12.000\r\n"
      "4;\"two\r\nlines\";1.00;0;0;0;0;0;0;0;0;0;0;0;0;0.000\r\n"
      "5;  two  spaces  ;0.00;0;0;0;0;0;0;0;0;0;0;0;00000000000000;0.000\r\n"
      "6;a_x0041_b;0.00;0;0;0;0;0;0;0;0;0;0;0;0;0.000\r\n",  // what looks like an escape
      // UTF-8 names, empty items, a large PLU number and price.
      "18000;Čokoláda Żubrówka €;99999999.99;;;;;;;;;;;;;\r\n",
      // Amounts of more digits than a spreadsheet's number holds.
      "9;a;1234567890123456.78;0;0;0;0;0;0;0;0;0;0;0;0;9007199254740993.000\r\n",
  };
  for (const int type : kWorkbookTypes) {
    for (const std::string& csv : cases) {
      // A cell's line break comes back as a space (and is reported when read).
      std::string expected = csv;
      if (const std::size_t at = expected.find("\"two\r\nlines\""); at != std::string::npos) {
        expected.replace(at, 12, "two lines");
      }
      EXPECT_EQ(RoundTrip(type, csv), expected) << type << csv;
    }
  }
  // Those are text cells, so that a spreadsheet cannot round them either.
  const Sheet sheet = SheetOfCsv(cases[3], Columns());
  ASSERT_EQ(sheet.rows.size(), 2u);
  EXPECT_EQ(sheet.rows[1][2].kind, SheetCell::Kind::kText);
  EXPECT_EQ(sheet.rows[1][15].kind, SheetCell::Kind::kText);
  EXPECT_EQ(SheetOfCsv(cases[0], Columns()).rows[1][2].kind, SheetCell::Kind::kNumber);
  // A control character: escaped in XLSX; OpenDocument's XML cannot hold
  // one at all (the CSV it came from reports it as a loss already).
  const std::string control =
      "7;a\x01"
      "b;0.00;0;0;0;0;0;0;0;0;0;0;0;0;0.000\r\n";
  EXPECT_EQ(RoundTrip(kXlsxType, control), control);
  EXPECT_EQ(RoundTrip(kOdsType, control),
            "7;a\xEF\xBF\xBD"
            "b;0.00;0;0;0;0;0;0;0;0;0;0;0;0;0.000\r\n");
}

TEST(WorkbookTest, NumbersBecomeItemsAsTheirColumnWantsThem) {
  const WorkbookColumn price{"price", WorkbookColumn::Kind::kAmount, 2};
  const WorkbookColumn stock{"stock", WorkbookColumn::Kind::kAmount, 3};
  const WorkbookColumn whole{"pluNumber", WorkbookColumn::Kind::kInteger, -1};
  const WorkbookColumn text{"barcode", WorkbookColumn::Kind::kText, -1};
  struct Case {
    const char* number;
    const WorkbookColumn& column;
    const char* item;
  };
  const Case cases[] = {
      {"12.5", price, "12.50"},
      {"12", price, "12.00"},
      {"-0.5", price, "-0.50"},
      {"1.2345", price, "1.2345"},            // more decimals than the column: the reader says so
      {"1.3000000000000003", price, "1.30"},  // a formula's binary noise
      // Digits beyond a spreadsheet's number, within the column's decimals: as written.
      {"1234567890123456.78", price, "1234567890123456.78"},
      {"9007199254740993", stock, "9007199254740993.000"},
      {"12345678901234567", whole, "12345678901234567"},
      {"1234567890123456.785", price, "1234567890123460.00"},
      {"7", stock, "7.000"},
      {"1.5E-3", stock, "0.0015"},
      {"42", whole, "42"},
      {"4.2E1", whole, "42"},
      {"-0", whole, "0"},
      {"8590000000017", text, "8590000000017"},  // a bar code a spreadsheet made a number
      {"1.5901234123457E+13", text, "15901234123457"},
      {"1e400", whole, "1e400"},  // no finite number: as it stands
      {"abc", whole, "abc"},
      // What the CSV type does not write takes the long way, or stays as it stands.
      {"05", whole, "5"},
      {"+5", whole, "+5"},
      {"12,5", price, "12,5"},
      {"\xE2\x88\x92"
       "5",
       whole,
       "\xE2\x88\x92"
       "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberItem(c.number, c.column), c.item) << c.number;
}

// A cell is a number where its column holds numbers and its item is one as
// the CSV type writes them: an ASCII minus at most, digits, a full stop in
// an amount; anything else stays text.
TEST(WorkbookTest, ItemsBecomeNumberCellsOnlyAsTheCsvTypeWritesNumbers) {
  struct Case {
    std::string_view item;
    std::size_t column;  // 0: the PLU number, 1: the name, 2: the price
    bool number;
  };
  const Case cases[] = {
      {"12", 0, true},
      {"-12", 0, true},
      {"+12", 0, false},
      {"12.5", 0, false},
      {"12.5", 2, true},
      {"-12.5", 2, true},
      {"12.", 2, true},
      {".5", 2, true},
      {"12,5", 2, false},
      {" 12", 2, false},
      {"12 ", 2, false},
      {"1.2.3", 2, false},
      {".", 2, false},
      {"-", 2, false},
      {"1e5", 2, false},
      {"\xE2\x88\x92"
       "5",
       2, false},
      {"12", 1, false},
      {"\"12\"", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item));
    std::string line = "1;A;1.00";
    const std::size_t at = c.column == 0 ? 0 : c.column == 1 ? 2 : 4;
    const std::size_t size = c.column == 0 ? 1 : c.column == 1 ? 1 : 4;
    line.replace(at, size, c.item);
    const Sheet sheet = SheetOfCsv(line + "\r\n", Columns());
    ASSERT_EQ(sheet.rows.size(), 2u);
    ASSERT_EQ(sheet.rows[1].size(), 3u);
    EXPECT_EQ(sheet.rows[1][c.column].kind,
              c.number ? SheetCell::Kind::kNumber : SheetCell::Kind::kText);
  }
}

// The choice rests on what the first cell says and not on its kind: the row of PLU goes, while the
// row of 7 stays although the 7 is stored as text.
TEST(WorkbookTest, AFirstRowOfTitlesIsLeftOut) {
  const auto row = [](std::vector<SheetCell> cells) { return SheetRow(std::move(cells)); };
  Sheet titled;
  titled.rows = {row({SheetCell::Text("PLU"), SheetCell::Text("Name")}),
                 row({SheetCell::Number("1"), SheetCell::Text("A")})};
  // A short row is filled up with empty items: after the two cells come 14 separators, which makes
  // 16 items.
  EXPECT_EQ(CsvOfSheet(titled, Columns()), "1;A;;;;;;;;;;;;;;\r\n");
  // A first cell that is a number, as text or not, is an item.
  Sheet untitled;
  untitled.rows = {row({SheetCell::Text("7"), SheetCell::Text("B")}),
                   row({SheetCell::Number("8"), SheetCell::Text("C")})};
  EXPECT_EQ(CsvOfSheet(untitled, Columns()), "7;B;;;;;;;;;;;;;;\r\n8;C;;;;;;;;;;;;;;\r\n");
}

// A workbook of the given parts, stored as a spreadsheet program would.
std::vector<std::uint8_t> Zip(std::vector<std::pair<std::string, std::string>> parts) {
  CZipWriter zip;
  // Parts go in in the order given, so a caller with a mimetype part must list it first:
  // OpenDocument wants it as the first entry, uncompressed. The data is moved out of `parts`,
  // which is this function's own copy.
  for (auto& [name, data] : parts) zip.Add(name, std::move(data), name == "mimetype");
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(zip.Finish(&bytes, &error)) << error;
  return bytes;
}

// The sheet is reached only through the relationship rId7, which leads to items.xml and not to the
// usual sheet1.xml, so a reader that guessed the part's name would find nothing.
const std::string kWorkbookXml =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Items" sheetId="1" r:id="rId7"/></sheets></workbook>)";
// The leading slash makes the target count from the root of the package and not from xl/, so it
// names the archive entry xl/worksheets/items.xml.
const std::string kRelationships =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId7" Type="worksheet" Target="/xl/worksheets/items.xml"/>)"
    R"(</Relationships>)";

// `sheetData` goes in as it is, neither checked nor escaped, so a test can also pass rows that
// break the XML. `shared` holds the si elements; when it is empty the shared strings part is left
// out altogether.
std::vector<std::uint8_t> Xlsx(const std::string& sheetData, const std::string& shared = {}) {
  std::vector<std::pair<std::string, std::string>> parts = {
      {"xl/workbook.xml", kWorkbookXml},
      {"xl/_rels/workbook.xml.rels", kRelationships},
      {"xl/worksheets/items.xml",
       R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           sheetData + "</sheetData></worksheet>"}};
  if (!shared.empty()) {
    parts.push_back({"xl/sharedStrings.xml",
                     R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                         shared + "</sst>"});
  }
  return Zip(std::move(parts));
}

// Puts `rows` into table A and adds a table B with one text cell. A reader that went on past the
// first table would bring back a row too many.
std::vector<std::uint8_t> Ods(const std::string& rows) {
  return Zip(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"content.xml",
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body>)"
        R"(<office:spreadsheet><table:table table:name="A">)" +
            rows +
            R"(</table:table><table:table table:name="B"><table:table-row><table:table-cell )"
            R"(office:value-type="string"><text:p>other sheet</text:p></table:table-cell>)"
            R"(</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>)"}});
}

std::string Repeated(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// A refusal is an ordinary outcome here, unlike in RoundTrip: it comes back as the word "refused",
// with the reader's reason left in `error`.
std::string CsvOf(int type, const std::vector<std::uint8_t>& workbook, std::string* error) {
  Sheet sheet;
  const bool read = type == kOdsType ? ReadOdsSheet(workbook, &sheet, error)
                                     : ReadXlsxSheet(workbook, &sheet, error);
  return read ? CsvOfSheet(sheet, Columns()) : "refused";
}

TEST(WorkbookTest, ReadersTakeWhatSpreadsheetsWrite) {
  struct Case {
    const char* what;
    int type;
    std::vector<std::uint8_t> workbook;
    std::string csv;
  };
  const std::string tail = ";;;;;;;;;;;;;;\r\n";  // the 14 columns after two
  const Case cases[] = {
      {"shared strings with runs, phonetic hints left out", kXlsxType,
       Xlsx(
           R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="s"><v>1</v></c></row>)",
           R"(<si><t>x</t></si><si><r><t>Ro</t></r><r><rPr/><t>zok</t></r><rPh><t>hint</t></rPh></si>)"),
       "1;Rozok" + tail},
      {"inline strings, formula texts, booleans, no cell names", kXlsxType,
       Xlsx(
           R"(<row><c><v>2</v></c><c t="inlineStr"><is><t>Chlieb</t></is></c><c t="b"><v>1</v></c></row>)"
           R"(<row><c t="str"><f>A1</f><v>3</v></c><c t="str"><v>a;b</v></c></row>)"),
       "2;Chlieb;1.00;;;;;;;;;;;;;\r\n3;\"a;b\"" + tail},
      {"cells out of order, gaps, empty rows dropped", kXlsxType,
       Xlsx(R"(<row r="3"><c r="C3"><v>1.5</v></c><c r="A3"><v>4</v></c></row><row r="9"/>)"),
       "4;;1.50;;;;;;;;;;;;;\r\n"},
      {"paragraphs, spelled-out spaces, tabs; comments left out", kOdsType,
       Ods(R"(<table:table-row><table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>)"
           R"(<table:table-cell office:value-type="string"><office:annotation><text:p>note</text:p></office:annotation>)"
           R"(<text:p><text:s text:c="2"/>a<text:tab/>b</text:p><text:p>c</text:p></table:table-cell></table:table-row>)"),
       "5;  a\tb c" + tail},  // paragraphs are lines: a space between them
      {"spaces, tabs and breaks outside a paragraph are no text of the cell", kOdsType,
       Ods(R"(<table:table-row><table:table-cell office:value-type="float" office:value="5"/>)"
           R"(<table:table-cell office:value-type="string"><text:s text:c="16777000"/><text:tab/>)"
           R"(<text:line-break/><text:p>a</text:p></table:table-cell></table:table-row>)"),
       "5;a" + tail},
      {"repeated cells and rows; a title row; the first table only", kOdsType,
       Ods(R"(<table:table-row><table:table-cell office:value-type="string"><text:p>PLU</text:p></table:table-cell></table:table-row>)"
           R"(<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" office:value="6" )"
           R"(table:number-columns-repeated="2"/><table:table-cell table:number-columns-repeated="3"/>)"
           R"(<table:covered-table-cell/><table:table-cell office:value-type="boolean" office:boolean-value="true"/>)"
           R"(<table:table-cell table:number-columns-repeated="1000"/></table:table-row>)"
           R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>)"),
       "6;6;;;;;1;;;;;;;;;\r\n6;6;;;;;1;;;;;;;;;\r\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(CsvOf(c.type, c.workbook, &error), c.csv) << c.what << ": " << error;
  }
}

// A count of none places nothing, whatever a reader hands the builder.
TEST(WorkbookTest, TheSheetBuilderPlacesNothingRepeatedNoTimes) {
  Sheet sheet;
  CSheetBuilder builder(&sheet);
  ASSERT_TRUE(builder.Put(0, SheetCell::Number("7"), 0));
  ASSERT_TRUE(builder.Put(builder.Column(), SheetCell::Number("8")));
  ASSERT_TRUE(builder.EndRow());
  ASSERT_TRUE(builder.Put(0, SheetCell::Number("9")));
  ASSERT_TRUE(builder.EndRow(0));
  ASSERT_EQ(sheet.rows.size(), 1u);
  ASSERT_EQ(sheet.rows[0].size(), 1u);
  EXPECT_EQ(sheet.rows[0][0].value, "8");
  // Empty cells repeated past every column never wrap round to the first.
  ASSERT_TRUE(builder.Put(3, SheetCell{}, SIZE_MAX));
  EXPECT_FALSE(builder.Put(builder.Column(), SheetCell::Number("9")));
  EXPECT_EQ(builder.Error(), "a cell beyond column 256");
}

// A workbook source is analysed as the CSV of its items, only as the CSV
// type; a name with a character the code page lacks is a reading event.
TEST(WorkbookTest, AWorkbookSourceIsReadAsTheCsvType) {
  // Character 233, an accented e, is in CP1252, while 26085, a CJK character, is not, so exactly
  // one character of the name is reported below.
  const std::vector<std::uint8_t> book =
      Xlsx(R"(<row><c t="inlineStr"><is><t>pluNumber</t></is></c></row>)"
           R"(<row><c><v>7</v></c><c t="inlineStr"><is><t>Caf&#233; &#26085;</t></is></c>)"
           R"(<c><v>1.5</v></c></row>)");
  const SourceFile file = AnalyseSourceBytes(BuiltinCountryRules(), book, CsvOptions{});
  ASSERT_TRUE(file.IsWorkbook());
  EXPECT_EQ(file.workbookType, kXlsxType);
  ASSERT_EQ(file.analysis.status, SourceStatus::kImage);
  ASSERT_EQ(file.analysis.matches.size(), 1u);
  EXPECT_EQ(file.analysis.matches[0].type, kCsvType);
  // The analysis names the CSV type, while the matches to be shown carry the workbook's own type.
  // ReadingType leads from the shown type back to the one that reads it.
  EXPECT_EQ(file.ShownMatches()[0].type, kXlsxType);
  EXPECT_EQ(file.ReadingType(kXlsxType), kCsvType);
  ASSERT_EQ(file.analysis.readingEvents.size(), 1u);
  EXPECT_EQ(file.analysis.readingEvents[0].kind, LossEvent::kEncoding);
  EXPECT_EQ(file.analysis.readingEvents[0].detail.what, LossDetail::kNotInCodePage);
  EXPECT_EQ(file.analysis.readingEvents[0].detail.values,
            (std::vector<std::string>{"1", "CP1252"}));
}

// Beside its value a number cell carries the text its number format shows,
// as spreadsheets write it: readers that take the text (SheetJS) see the
// number too. Rounded half away from zero, as a spreadsheet shows it.
TEST(WorkbookTest, OdsNumberCellsCarryTheTextTheyShow) {
  const std::pair<SheetCell, const char*> cases[] = {
      {SheetCell::Number("12.5", 2), R"(office:value="12.5"><text:p>12.50</text:p>)"},
      {SheetCell::Number("7", 3), R"(office:value="7"><text:p>7.000</text:p>)"},
      {SheetCell::Number("0.125", 2), R"(office:value="0.125"><text:p>0.13</text:p>)"},
      {SheetCell::Number("-9.995", 2), R"(office:value="-9.995"><text:p>-10.00</text:p>)"},
      {SheetCell::Number("-0.004", 2), R"(office:value="-0.004"><text:p>0.00</text:p>)"},
      {SheetCell::Number("2.5", 0), R"(office:value="2.5"><text:p>3</text:p>)"},
      {SheetCell::Number("18000"), R"(office:value="18000"><text:p>18000</text:p>)"},
      {SheetCell::Number("1.5E-3", 3), R"(office:value="1.5E-3"><text:p>1.5E-3</text:p>)"},
      // What is no number as the CSV type writes one is shown as it stands.
      {SheetCell::Number("12,5", 2), R"(office:value="12,5"><text:p>12,5</text:p>)"},
      {SheetCell::Number("+5", 2), R"(office:value="+5"><text:p>+5</text:p>)"},
      {SheetCell::Number("12.", 2), R"(office:value="12."><text:p>12.00</text:p>)"},
  };
  for (const auto& [cell, written] : cases) {
    Sheet sheet;
    sheet.rows = {{SheetCell::Text("price")}, {cell}};
    std::vector<std::uint8_t> ods;
    std::string error;
    ASSERT_TRUE(WriteOds(sheet, "Items", &ods, &error)) << error;
    const std::unique_ptr<CZipReader> zip = CZipReader::Open(ods, &error);
    ASSERT_TRUE(zip) << error;
    std::string content;
    ASSERT_TRUE(zip->Read("content.xml", kMaxWorkbookPartBytes, &content, &error)) << error;
    EXPECT_NE(content.find(written), std::string::npos) << cell.value << ": " << content;
  }
}

// The events of converting an ODS source into the CSV type but those of
// the small fields a short row leaves empty: record, kind and member ("" for
// a whole line).
std::vector<std::tuple<std::uint32_t, LossEvent::Kind, std::string>> EventsOf(
    const std::vector<std::uint8_t>& ods) {
  const SourceFile file = AnalyseSourceBytes(BuiltinCountryRules(), ods, CsvOptions{});
  EXPECT_EQ(file.analysis.status, SourceStatus::kImage) << file.analysis.reason;
  CMemoryTarget memory;
  FormatJob format = PrepareFormatJob(BuiltinCountryRules(), file, "", kOdsType, kCsvType, "out",
                                      CsvOptions{}, &memory);
  LossReport report;
  format.prepared.job.report = &report;
  ConversionObserver observer;
  RunConversion(BuiltinCountryRules(), format.prepared.job, observer);
  std::vector<std::tuple<std::uint32_t, LossEvent::Kind, std::string>> events;
  for (const LossEvent& event : report.events) {
    if (event.kind == LossEvent::kOutOfRange) continue;
    events.emplace_back(event.record, event.kind,
                        event.member ? std::string(event.member->name) : "");
  }
  return events;
}

std::string OdsRow(std::initializer_list<std::string_view> cells) {
  std::string row = "<table:table-row>";
  for (const std::string_view cell : cells) {
    if (cell.empty()) {
      row += "<table:table-cell/>";
    } else if (cell.find_first_not_of("0123456789.") == std::string_view::npos) {
      row += R"(<table:table-cell office:value-type="float" office:value=")" + std::string(cell) +
             R"("/>)";
    } else {
      row += R"(<table:table-cell office:value-type="string"><text:p>)" + std::string(cell) +
             "</text:p></table:table-cell>";
    }
  }
  return row + "</table:table-row>";
}

// A PLU-number or price cell that is empty or no number is an event; a
// sheet without a price column leaves every price to its default quietly.
TEST(WorkbookTest, EmptyAndTextNumberCellsAreReported) {
  using Events = std::vector<std::tuple<std::uint32_t, LossEvent::Kind, std::string>>;
  const std::string titles = OdsRow({"pluNumber", "name", "price"});
  EXPECT_EQ(
      EventsOf(Ods(titles + OdsRow({"1", "A", "1.5"}) + OdsRow({"", "B", "2"}) +
                   OdsRow({"3", "C", ""}))),
      (Events{{2, LossEvent::kNotANumber, "pluNumber"}, {3, LossEvent::kNotANumber, "price"}}));
  // A text where a number belongs: its line, and the field that read it.
  const Events text = EventsOf(
      Ods(titles + OdsRow({"1", "A", "1.5"}) + OdsRow({"x", "B", "2"}) + OdsRow({"3", "C", "y"})));
  EXPECT_NE(std::find(text.begin(), text.end(), Events::value_type{2, LossEvent::kNotANumber, ""}),
            text.end());
  EXPECT_NE(std::find(text.begin(), text.end(), Events::value_type{3, LossEvent::kNotANumber, ""}),
            text.end());
  EXPECT_EQ(EventsOf(Ods(OdsRow({"pluNumber", "name"}) + OdsRow({"1", "A"}) + OdsRow({"2", "B"}))),
            Events{});
}

// A sheet whose PLU numbers all read as 0 would become items that all
// share PLU 0 (a reader that dropped every number saved it): refused.
TEST(WorkbookTest, ASheetWithoutPluNumbersIsRefused) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", OdsRow({"", "A", "1.5"}) + OdsRow({"", "B", "2"})},
      {"zero", OdsRow({"0", "A", "1.5"}) + OdsRow({"0", "B", "2"})},
      {"texts", OdsRow({"x", "A", "1.5"}) + OdsRow({"", "B", "2"})},
  };
  for (const auto& [what, rows] : cases) {
    const SourceFile file = AnalyseSourceBytes(
        BuiltinCountryRules(), Ods(OdsRow({"pluNumber", "name", "price"}) + rows), CsvOptions{});
    // Refused as a workbook no type reads, with the reason.
    EXPECT_TRUE(file.analysis.matches.empty()) << what;
    const UnreadReason why = file.Unread(BuiltinCountryRules());
    EXPECT_EQ(why.kind, UnreadReason::kWorkbook) << what;
    EXPECT_EQ(why.detail, kReasonNoPluNumbers) << what;
  }
  // One PLU number is enough; the others are events.
  const SourceFile one = AnalyseSourceBytes(
      BuiltinCountryRules(), Ods(OdsRow({"", "A", "1.5"}) + OdsRow({"2", "B", "2"})), CsvOptions{});
  EXPECT_EQ(one.analysis.status, SourceStatus::kImage);
}

// A cell is one item of one line whatever it holds: its line breaks are
// spaces, named for the loss report; its separators and quotes are quoted,
// a number cell's text too.
TEST(WorkbookTest, CellsStayCells) {
  const auto row = [](std::vector<SheetCell> cells) { return SheetRow(std::move(cells)); };
  Sheet sheet;
  sheet.rows = {
      row({SheetCell::Number("1"), SheetCell::Text("a\n\n\n777;INJECTED;1"),
           SheetCell::Number("2")}),
      row({}),
      row({SheetCell::Number("2"), SheetCell::Text("B"),
           SheetCell::Number("0.50\r\n777;INJECTED;0.01")}),
  };
  std::vector<CellLineBreak> breaks;
  EXPECT_EQ(CsvOfSheet(sheet, Columns(), {}, &breaks),
            "1;\"a 777;INJECTED;1\";2.00;;;;;;;;;;;;;\r\n"
            ";;;;;;;;;;;;;;;\r\n"
            "2;B;\"0.50 777;INJECTED;0.01\";;;;;;;;;;;;;\r\n");
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_EQ(breaks[0].record, 1u);
  EXPECT_EQ(breaks[0].item, 1u);
  EXPECT_EQ(breaks[0].text, "a\n\n\n777;INJECTED;1");
  EXPECT_EQ(breaks[1].record, 2u);  // the empty row is no record
  EXPECT_EQ(breaks[1].item, 2u);
  // Read from a workbook, the cell makes one record and a loss of its own.
  const SourceFile file = AnalyseSourceBytes(
      BuiltinCountryRules(),
      Xlsx(R"(<row><c><v>1</v></c><c t="inlineStr"><is><t>a&#10;&#10;777;X;1</t></is></c></row>)"),
      CsvOptions{});
  ASSERT_TRUE(file.analysis.Recognises(kCsvType)) << file.analysis.reason;
  EXPECT_EQ(file.analysis.MatchOf(kCsvType)->records, 1);
  const auto broken =
      std::find_if(file.analysis.readingEvents.begin(), file.analysis.readingEvents.end(),
                   [](const LossEvent& event) { return event.kind == LossEvent::kLineBreak; });
  ASSERT_NE(broken, file.analysis.readingEvents.end());
  EXPECT_EQ(broken->record, 1u);
  EXPECT_EQ(std::string(broken->member->name), "name");
}

// A zip archive that is no workbook, or a workbook without items, is
// refused saying why, not as a file no type knows.
TEST(WorkbookTest, AZipArchiveThatIsNoWorkbookOrHoldsNoItemsIsRefusedWithAReason) {
  std::vector<std::uint8_t> endAlone = {'P', 'K', 5, 6};
  endAlone.resize(22);
  // A truncated workbook is told by its parts' names, in its reader's words
  // (AWorkbookNoReaderTakesIsExplainedInItsReadersWords).
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {endAlone, "a zip archive that is no workbook: it holds neither"},
      {Zip({{"word/document.xml", "<a/>"}}), "a zip archive that is no workbook: it holds neither"},
      {Zip({{"a.txt", "a"}}), "a zip archive that is no workbook: it holds neither"},
      {Zip({{"mimetype", std::string(300, 'x')}}),
       "a zip archive that is no workbook: the part mimetype unpacks to more than 256 bytes"},
  };
  for (const auto& [bytes, reason] : cases) {
    // A file no type reads, for the zip's reason.
    const SourceFile file = AnalyseSourceBytes(BuiltinCountryRules(), bytes, CsvOptions{});
    EXPECT_TRUE(file.analysis.matches.empty()) << reason;
    const UnreadReason why = file.Unread(BuiltinCountryRules());
    EXPECT_EQ(why.kind, UnreadReason::kZip) << reason;
    EXPECT_EQ(why.detail.find(reason), 0u) << why.detail;
  }
  // A workbook without items is one no type reads, for that reason.
  const SourceFile empty = AnalyseSourceBytes(
      BuiltinCountryRules(), Xlsx(R"(<row><c t="inlineStr"><is><t>pluNumber</t></is></c></row>)"),
      CsvOptions{});
  const UnreadReason why = empty.Unread(BuiltinCountryRules());
  EXPECT_EQ(why.kind, UnreadReason::kWorkbook);
  EXPECT_EQ(why.detail, "the workbook's first sheet holds no items");
}

TEST(WorkbookTest, DamagedAndHostileWorkbooksAreRefusedWithAReason) {
  struct Case {
    const char* what;
    int type;
    std::vector<std::uint8_t> workbook;
    const char* reason;
  };
  const std::string text = "not a zip at all";
  const std::string laughs =
      R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;">]>)"
      R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>)";
  // A workbook whose parts say they are packed with bzip2 (method 12), in
  // the local headers and the central directory alike.
  std::vector<std::uint8_t> bzip2 = Xlsx("<row/>");
  for (std::size_t i = 0; i + 12 < bzip2.size(); ++i) {
    if (bzip2[i] != 'P' || bzip2[i + 1] != 'K') continue;
    if (bzip2[i + 2] == 3 && bzip2[i + 3] == 4) bzip2[i + 8] = 12;
    if (bzip2[i + 2] == 1 && bzip2[i + 3] == 2) bzip2[i + 10] = 12;
  }
  const Case cases[] = {
      {"not a zip", kXlsxType, std::vector<std::uint8_t>(text.begin(), text.end()),
       "not a zip archive"},
      {"parts packed as no spreadsheet packs them", kXlsxType, bzip2,
       "the part xl/workbook.xml is packed in a way spreadsheets do not write (method 12)"},
      {"a zip without the sheet", kXlsxType,
       Zip({{"xl/workbook.xml", kWorkbookXml}, {"xl/_rels/workbook.xml.rels", kRelationships}}),
       "the part xl/worksheets/items.xml is missing"},
      {"a zip without a workbook", kXlsxType, Zip({{"a.txt", "a"}}),
       "the part xl/workbook.xml is missing"},
      {"a cell far beyond the columns", kXlsxType, Xlsx(R"(<row><c r="ZZZ1"><v>1</v></c></row>)"),
       "a cell beyond column 256"},
      {"a cell repeated 100,000 times", kOdsType,
       Ods(R"(<table:table-row><table:table-cell table:number-columns-repeated="100000" office:value-type="float" office:value="1"/></table:table-row>)"),
       "a cell beyond column 256"},
      {"a cell repeated no times, its element empty", kOdsType,
       Ods(R"(<table:table-row><table:table-cell office:value-type="float" office:value="7" )"
           R"(table:number-columns-repeated="0"/></table:table-row>)"),
       "a cell repeated an unreadable number of times"},
      {"a row repeated no times", kOdsType,
       Ods(R"(<table:table-row table:number-rows-repeated="0"><table:table-cell )"
           R"(office:value-type="float" office:value="7"/></table:table-row>)"),
       "a row repeated an unreadable number of times"},
      {"a row repeated a billion times", kOdsType,
       Ods(R"(<table:table-row table:number-rows-repeated="1000000000"><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)"),
       "more than 100000 rows"},
      {"a far cell in every row", kOdsType,
       Ods(R"(<table:table-row table:number-rows-repeated="20000"><table:table-cell table:number-columns-repeated="200"/>)"
           R"(<table:table-cell office:value-type="float" office:value="1"/></table:table-row>)"),
       "more than 1048576 cells"},
      {"nesting without end in a sheet", kXlsxType, Xlsx(Repeated("<a>", 200'000)),
       "the XML nests more than 64 elements deep"},
      {"nesting without end in the shared strings", kXlsxType,
       Xlsx("<row/>", Repeated("<si>", 200'000)), "the XML nests more than 64 elements deep"},
      {"nesting without end in a spreadsheet", kOdsType, Ods(Repeated("<a>", 200'000)),
       "the XML nests more than 64 elements deep"},
      {"a cell's tag of megabytes", kXlsxType,
       Xlsx(R"(<row><c r="A1" x=")" + std::string(3 << 20, 'y') + R"("><v>1</v></c></row>)"),
       "the XML has markup longer than 1 MiB"},
      {"a comment of megabytes", kOdsType, Ods("<!--" + std::string(3 << 20, 'y') + "-->"),
       "the XML has markup longer than 1 MiB"},
      {"elements without end, the sheet's and the shared strings' together", kXlsxType,
       Xlsx(Repeated("<a/>", kMaxXmlElements / 2), "<si/>" + Repeated("<a/>", kMaxXmlElements / 2)),
       "more than 4194304 XML elements"},
      {"more shared strings than a sheet has cells", kXlsxType,
       Xlsx("<row/>", Repeated("<si/>", kMaxSheetCells + 1)), "more than 1048576 shared strings"},
      {"a row of 256 cells 4096 times", kOdsType,
       Ods(R"(<table:table-row table:number-rows-repeated="4096"><table:table-cell )"
           R"(office:value-type="float" office:value="1" table:number-columns-repeated="256"/>)"
           R"(</table:table-row>)"),
       "the sheet's items pass the 2 MiB a source may hold"},
      {"spaces in a cell beyond its limit", kOdsType,
       Ods(R"(<table:table-row><table:table-cell office:value-type="string"><text:p>)" +
           Repeated(R"(<text:s text:c="30000"/>)", 3) +
           "</text:p></table:table-cell></table:table-row>"),
       "a cell too large (more than 64 KiB of text)"},
      {"an inline string beyond a cell's limit", kXlsxType,
       Xlsx(R"(<row><c t="inlineStr"><is><t>)" + std::string(kMaxCellTextBytes + 1, 'x') +
            "</t></is></c></row>"),
       "a cell too large (more than 64 KiB of text)"},
      {"a shared string beyond a cell's limit", kXlsxType,
       Xlsx(R"(<row><c t="s"><v>0</v></c></row>)",
            "<si><t>" + std::string(kMaxCellTextBytes + 1, 'x') + "</t></si>"),
       "a cell too large (more than 64 KiB of text)"},
      {"an escaped zero character", kXlsxType,
       Xlsx(R"(<row><c t="inlineStr"><is><t>a_x0000_b</t></is></c></row>)"),
       "a cell holds the character U+0000"},
      {"a mimetype part beyond its limit", kOdsType,
       Zip({{"mimetype", std::string(kOdsMimeType) + std::string(300, ' ')},
            {"content.xml", "<a/>"}}),
       "the part mimetype unpacks to more than 256 bytes"},
      {"spaces without end", kOdsType,
       Ods(R"(<table:table-row><table:table-cell office:value-type="string"><text:p><text:s text:c="99999999999"/></text:p></table:table-cell></table:table-row>)"),
       "a cell too large"},
      {"a shared string the workbook lacks", kXlsxType,
       Xlsx(R"(<row><c t="s"><v>5</v></c></row>)", "<si><t>a</t></si>"),
       "a cell names shared string 5, which the workbook lacks"},
      {"entity expansion", kXlsxType,
       Zip({{"xl/workbook.xml", kWorkbookXml},
            {"xl/_rels/workbook.xml.rels", kRelationships},
            {"xl/worksheets/items.xml", laughs}}),
       "the XML declares a document type"},
      {"malformed XML", kXlsxType, Xlsx("<row><c>"), "malformed XML"},
      {"a zip bomb", kXlsxType,
       Zip({{"xl/workbook.xml", kWorkbookXml},
            {"xl/_rels/workbook.xml.rels", kRelationships},
            {"xl/worksheets/items.xml", std::string(kMaxWorkbookPartBytes + 1, ' ')}}),
       "the part xl/worksheets/items.xml unpacks to more than 64 MiB"},
      {"another OpenDocument kind", kOdsType,
       Zip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<a/>"}}),
       "an OpenDocument file of another kind"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(CsvOf(c.type, c.workbook, &error), "refused") << c.what;
    EXPECT_EQ(error.find(c.reason), 0u) << c.what << ": " << error;
  }
}

// A workbook found by its content that its reader refuses is a file no
// type reads, for the reader's own reason; named by the user (--from), it
// is refused as a file that cannot be opened, as before.
TEST(WorkbookTest, AWorkbookNoReaderTakesIsExplainedInItsReadersWords) {
  std::vector<std::uint8_t> xlsx;
  std::vector<std::uint8_t> ods;
  std::string error;
  ASSERT_TRUE(MakeWorkbook(kXlsxType, "1;A;1.00\r\n", Columns(), &xlsx, &error)) << error;
  ASSERT_TRUE(MakeWorkbook(kOdsType, "1;A;1.00\r\n", Columns(), &ods, &error)) << error;
  const auto half = [](const std::vector<std::uint8_t>& book) {
    return std::vector<std::uint8_t>(book.begin(), book.begin() + book.size() / 2);
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string fileName;
    UnreadReason::Kind kind;
    int type;
    std::string detail;
  } cases[] = {
      {"a truncated XLSX", half(xlsx), "items.bin", UnreadReason::kWorkbook, kXlsxType,
       "not a zip archive"},
      {"a truncated ODS", half(ods), "items.bin", UnreadReason::kWorkbook, kOdsType,
       "not a zip archive"},
      {"a zip whose parts name nothing, named as a workbook",
       std::vector<std::uint8_t>(xlsx.begin(), xlsx.begin() + 40), "items.XLSX",
       UnreadReason::kWorkbook, kXlsxType, "not a zip archive"},
      {"a workbook without its sheet",
       Zip({{"xl/workbook.xml", kWorkbookXml}, {"xl/_rels/workbook.xml.rels", kRelationships}}),
       "items.xlsx", UnreadReason::kWorkbook, kXlsxType,
       "the part xl/worksheets/items.xml is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SourceFile file =
        AnalyseSourceBytes(BuiltinCountryRules(), c.bytes, CsvOptions{}, -1, c.fileName);
    EXPECT_EQ(file.analysis.status, SourceStatus::kImage);
    const UnreadReason why = file.Unread(BuiltinCountryRules());
    EXPECT_EQ(why.kind, c.kind);
    EXPECT_EQ(why.type, c.type);
    EXPECT_EQ(why.detail.rfind(c.detail, 0), 0u) << why.detail;
  }
  const SourceFile named =
      AnalyseSourceBytes(BuiltinCountryRules(), half(xlsx), CsvOptions{}, kXlsxType, "a.bin");
  EXPECT_EQ(named.analysis.status, SourceStatus::kCannotOpen);
  // A text named as a workbook is read as the text it is.
  const std::string csv = "1;A;1.00;0;0;1;0;1;1;1;0;8;2;0;17;3\r\n";
  const SourceFile text =
      AnalyseSourceBytes(BuiltinCountryRules(), std::vector<std::uint8_t>(csv.begin(), csv.end()),
                         CsvOptions{}, -1, "items.xlsx");
  EXPECT_EQ(text.damagedWorkbookType, -1);
}

}  // namespace
}  // namespace tarvex

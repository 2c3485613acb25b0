// The five delivered country modules, bound in-process from a folder of
// their own, seen through the program's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/orvikb_format.h"
#include "engine/plu_table.h"
#include "engine/source_analysis.h"
#include "modules/loader/module_binding.h"
#include "tests/support/iconv_text.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"
#include "text/localized_strings.h"
#include "text/text_encoding.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::MakeRecord;
using testing::NameOf;
using testing::ReadFileBytes;
using testing::ReadImage;
using testing::TempDir;
using testing::WriteImage;

// The folder is fixed at compile time by the TARVEX_MODULE_DIR macro; "PL" gives that folder plus
// /nomu_PL.dll. Bind relies on the same file name when it copies the module.
std::string ModulePath(const std::string& code) {
  return std::string(TARVEX_MODULE_DIR) + "/nomu_" + code + ".dll";
}

// GoogleTest builds a new fixture for each test, so each one starts with unbound rules and a
// folder of its own. Bind has to come first in a test: the other helpers pass m_rules on, and
// before Bind it holds no module.
class CountryModuleTest : public ::testing::Test {
 protected:
  // Copies a single module into the test's folder and lets the loader find it there, so the folder
  // and not the file is handed over. A failed ASSERT leaves only this function; the test body goes
  // on after it.
  void Bind(const std::string& code) {
    fs::copy_file(ModulePath(code), m_dir.Path("nomu_" + code + ".dll"));
    m_rules = LoadCountryModule(m_dir.path().string());
    ASSERT_TRUE(m_rules.IsModuleBound()) << code;
  }

  // Keeps the order in which the scan reports its matches. Tests compare the whole vector, so an
  // additional match or a changed order fails them as well.
  std::vector<int> SourceTypes(const std::vector<std::uint8_t>& image) const {
    std::vector<int> types;
    for (const SourceTypeMatch& m : ScanSourceTypes(m_rules, image, CsvOptions{})) {
      types.push_back(m.type);
    }
    return types;
  }
  // Gives the record count of the first match for the type. 0 stands for a type the scan did not
  // match, which is how the tests check that an image length is refused.
  int RecordsAs(int type, const std::vector<std::uint8_t>& image) const {
    for (const SourceTypeMatch& m : ScanSourceTypes(m_rules, image, CsvOptions{})) {
      if (m.type == type) return m.records;
    }
    return 0;
  }
  std::vector<int> DestinationTypes() const { return WritableTypes(m_rules); }
  // Converts `records` written as `from` into `to` with the bound module's rules.
  // With `report`, what the conversion lost goes there.
  std::vector<std::uint8_t> Convert(int from, const std::vector<PLURecord>& records, int to,
                                    LossReport* report = nullptr) {
    // The source image is written with the bound module's rules too, so it has the national layout
    // and not only the result has it.
    const std::vector<std::uint8_t> source = WriteImage(from, records, m_rules);
    ConversionJob job;
    job.sourceImage = source;
    job.sourceType = from;
    job.destinationType = to;
    // Each conversion of a test writes to this same path, so a result must be read before the next
    // one runs. Files that a conversion leaves beside its output land in m_dir as well.
    job.destinationPath = m_dir.Path("out");
    job.report = report;
    ConversionObserver observer;
    // An ASSERT cannot stand here, since GoogleTest's fatal checks need a function that returns
    // void. After a failure the file is therefore still read and returned.
    EXPECT_EQ(RunConversion(m_rules, job, observer).result, kResultDone);
    return ReadFileBytes(job.destinationPath);
  }

  // Members are destroyed in reverse order, so the rules outlive m_dir.
  CountryRules m_rules;
  TempDir m_dir;
};

// The names the module's dynamic symbol table defines.
std::set<std::string> Exports(const std::string& path) {
  std::set<std::string> names;
  // --defined-only leaves out the symbols the module merely imports; with them in the set, no
  // comparison with an exact list could hold.
  const std::string command = "nm -D --defined-only '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // An empty set makes the caller's comparison fail, because each expected list has entries; a
  // missing pipe cannot pass as success.
  if (!pipe) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // A line of nm ends in the symbol name, as in "0000000000001139 T ImportCountryCode", so the
    // text after the last space is taken. Without a space, rfind gives npos, and npos + 1 wraps to
    // 0, which keeps the whole line.
    names.insert(text.substr(text.rfind(' ') + 1));
  }
  pclose(pipe);
  return names;
}

// Sets are compared for equality, so a helper that becomes visible by accident fails the test just
// as a missing function does. The files are examined where they were built, without binding them.
TEST(DeliveredModulesTest, EachExportsItsFunctionsAndNothingElse) {
  const std::pair<const char*, std::set<std::string>> modules[] = {
      {"MK", {"ImportCountryCode", "ImportSupportedConversion", "ImportStringTable"}},
      {"PL",
       {"ImportCountryCode", "ImportSupportedConversion", "ImportGetPLUlen", "ImportTestPLUs",
        "ImportGetProtocol", "ImportGetNextFinalPLUCount", "ImportStringTable"}},
      {"GR",
       {"ImportCountryCode", "ImportSupportedConversion", "ImportTestPLUs",
        "ImportGetNextFinalPLUCount", "ImportStringTable"}},
      {"RO",
       {"ImportCountryCode", "ImportSupportedConversion", "ImportGetPLUlen", "ImportTestPLUs",
        "ImportGetProtocol", "ImportGetNextFinalPLUCount", "ImportStringTable"}},
      {"SK",
       {"ImportCountryCode", "ImportFinalizeMethod", "ImportStringTable", "ImportLoadString"}},
  };
  for (const auto& [code, exports] : modules) {
    EXPECT_EQ(Exports(ModulePath(code)), exports) << code;
  }
}

// --- MK ---------------------------------------------------------------------

TEST_F(CountryModuleTest, MacedonianNarrowsTheTypesAndMapsCyrillic) {
  Bind("MK");
  EXPECT_EQ(m_rules.caption, "Tarvex ver.2.00 MK");
  EXPECT_EQ(DestinationTypes(), (std::vector<int>{5, 9, 12, 14}));
  EXPECT_EQ(RecordsAs(0, std::vector<std::uint8_t>(63000, ' ')), 0);  // type 0 is gone
  EXPECT_FALSE(SupportedConversion(m_rules, 19, kAsDestination));
  EXPECT_FALSE(SupportedConversion(m_rules, 4, kAsSource));
  EXPECT_FALSE(SupportedConversion(m_rules, 15, kAsSource));
  EXPECT_TRUE(SupportedConversion(m_rules, 14, kAsSource));

  // Module code 0x63 (Latin c) in a type-5 name is CP1251 small es in CSV.
  PLURecord national = MakeRecord(1,
                                  "c\x81\xB0"
                                  "b",
                                  100, 0, "");
  national.nameFromKind3 = 1;  // already in the module's set: written to type 5 as it is
  const std::vector<std::uint8_t> csv = Convert(5, {national}, 9);
  const std::string text(csv.begin(), csv.end());
  // Seven bytes cover "1;", the four name bytes and the closing ";". Code 0x63 became 0xF1 and
  // 0x81 became 0xE1, 0xB0 has no Windows character and became '?', and the Latin b stayed.
  EXPECT_EQ(text.substr(0, 7), "1;\xF1\xE1?b;");
  EXPECT_EQ(ModuleTextCodePage(m_rules), "CP1251");
}

TEST_F(CountryModuleTest, MacedonianMapHoldsTheWholeAlphabet) {
  Bind("MK");
  const std::string alphabet = "абвгдѓежзѕијклљмнњопрстќуфхцчџшАБВГДЃЕЖЗЅИЈКЛЉМНЊОПРСТЌУФХЦЧЏШ";
  // The alphabet in CP1251, by the system's converter.
  const std::string windows = testing::ConvertText(alphabet, "UTF-8", "CP1251").value_or("");
  // 31 letters in two cases make 62 single bytes. A failed conversion gives an empty string and
  // stops here, before the loop could pass without checking a letter.
  ASSERT_EQ(windows.size(), 62u);
  std::set<std::uint8_t> moduleCodes;
  for (char w : windows) {
    // The map has two halves: entries 0 to 255 lead from module code to Windows code, entries from
    // 256 on lead back. Small es, 0xF1, is looked up at 256 + 241 = 497. The cast matters because
    // a plain char may be signed, and Cyrillic bytes would then give an index below 256.
    const std::uint8_t code = m_rules.charMap.Bytes()[256 + static_cast<std::uint8_t>(w)];
    moduleCodes.insert(code);
    EXPECT_EQ(m_rules.charMap.Bytes()[code], static_cast<std::uint8_t>(w));  // and back
  }
  EXPECT_EQ(moduleCodes.size(), 62u);  // all distinct
  EXPECT_EQ(m_rules.charMap.Bytes()['b'], 'b');
  // 0 marks a module code without a Windows character. The opposite half still passes 0xB0
  // unchanged, so the two halves are inverse for the listed letters but not for every byte.
  EXPECT_EQ(m_rules.charMap.Bytes()[0xB0], 0);
  EXPECT_EQ(m_rules.charMap.Bytes()[256 + 0xB0], 0xB0);  // unlisted Windows codes pass

  // A new item's name written into type 5: a Latin letter on the national
  // set's look-alike as ever, while an ellipsis (which would land on the
  // code of д) and a degree sign (on a code the set has not) become '?', reported.
  LossReport report;
  const std::vector<std::uint8_t> type5 =
      Convert(9, {MakeRecord(1, "a\x85\xB0", 100, 0, "")}, 5, &report);
  const std::vector<PLURecord> back = ReadImage(5, type5, m_rules);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(NameOf(back[0]), "a??");
  // Two characters of the name were lost, yet one event is expected: the report counts the name
  // once and not each character.
  ASSERT_EQ(report.events.size(), 1u);
  EXPECT_EQ(report.events[0].kind, LossEvent::kUnmappable);
}

// --- PL ---------------------------------------------------------------------

TEST_F(CountryModuleTest, PolishLayoutsAndSizeClasses) {
  Bind("PL");
  EXPECT_EQ(m_rules.caption, "Tarvex ver.2.00 PL");
  EXPECT_EQ(DestinationTypes(), (std::vector<int>{2, 9, 14, 15}));
  // Type 2 has 63 bytes a record here: 94500 / 63 = 1500 and 151200 / 63 = 2400.
  EXPECT_EQ(RecordsAs(2, std::vector<std::uint8_t>(94500, ' ')), 1500);
  EXPECT_EQ(RecordsAs(2, std::vector<std::uint8_t>(151200, ' ')), 2400);
  // 340 bytes are ten records of 34. 360 is no multiple of 34, so the next check expects no match.
  EXPECT_EQ(RecordsAs(14, std::vector<std::uint8_t>(340, 0)), 10);
  EXPECT_EQ(RecordsAs(14, std::vector<std::uint8_t>(360, 0)), 0);

  ProtocolEntry buffer[kProtocolBufferEntries] = {};
  EXPECT_EQ(GetProtocol(m_rules, 2, buffer, kProtocolBufferEntries), 17);
  // Entry 16 is the last of the 17, and its width equals the record length of 63 used above.
  EXPECT_EQ(buffer[16].width, 63);
  std::memset(buffer, 0x5A, sizeof buffer);
  // The hook is called directly with room for 16 entries, one fewer than the layout needs. It has
  // to refuse with -1 before writing, which the 0x5A filling makes visible.
  EXPECT_EQ(m_rules.hooks.ImportGetProtocol(2, buffer, 16), -1);
  EXPECT_EQ(buffer[0].kind, 0x5A);

  // 1501 records are one too many for the class of 1500, so the image grows to the class of 2000
  // and has 126000 bytes.
  const std::vector<std::uint8_t> type2 = Convert(9, testing::NumberedRecords(1501), 2);
  EXPECT_EQ(type2.size(), 63u * 2000);
  const std::vector<PLURecord> back = ReadImage(2, type2, m_rules);
  ASSERT_EQ(back.size(), 2000u);
  // Only 1501 records went in, so this name belongs to a place that was filled up: such places get
  // a numbered name of their own and are not left blank.
  EXPECT_EQ(NameOf(back[1999]), "PLU 2000");
}

TEST_F(CountryModuleTest, PolishNamesUseCodePagePairOne) {
  Bind("PL");
  const std::string name =
      "\x8A"
      "ab";  // S caron in CP1250
  const std::vector<std::uint8_t> type2 = Convert(9, {MakeRecord(1, name, 100, 0, "")}, 2);
  // The name begins at offset 4 of a type-2 record, so this is its first byte.
  EXPECT_EQ(type2[4], 0xE6);  // CP1250 S caron in CP852
  EXPECT_EQ(ModuleTextCodePage(m_rules), "CP1250");
}

// --- GR ---------------------------------------------------------------------

TEST_F(CountryModuleTest, GreekTypeTwoSizeClasses) {
  Bind("GR");
  EXPECT_EQ(m_rules.caption, "Tarvex ver.2.00 GR");
  EXPECT_EQ(DestinationTypes(), (std::vector<int>{2, 9}));
  // 138600 bytes are 2200 records of 63.
  EXPECT_EQ(RecordsAs(2, std::vector<std::uint8_t>(138600, ' ')), 2200);
  // One byte more is no type-2 image, only a line of text.
  EXPECT_EQ(SourceTypes(std::vector<std::uint8_t>(138601, ' ')), std::vector<int>{9});
  EXPECT_FALSE(SupportedConversion(m_rules, 0, kAsSource));
  // The smallest class that holds the records decides the length, not their number: 1 and 2200
  // records both give 138600 bytes, and 2201 move up to 2400 records, 151200 bytes.
  EXPECT_EQ(Convert(9, testing::NumberedRecords(1), 2).size(), 63u * 2200);
  EXPECT_EQ(Convert(9, testing::NumberedRecords(2200), 2).size(), 63u * 2200);
  EXPECT_EQ(Convert(9, testing::NumberedRecords(2201), 2).size(), 63u * 2400);
}

TEST_F(CountryModuleTest, GreekMapsOnlyTheTenCapitals) {
  Bind("GR");
  const std::string name =
      "\x80\x81\x82"
      "A";  // CP737 Alpha, Beta, Gamma, then Latin A
  PLURecord record = MakeRecord(1, name, 100, 0, "");
  record.nameFromKind3 = 1;  // the image holds these very bytes
  const std::vector<std::uint8_t> csv = Convert(2, {record}, 9);
  // Alpha and Beta come out as '?' because the register set writes them with the Latin A and B,
  // leaving their CP737 codes unmapped. Gamma has no Latin look-alike and becomes 0xC3 in CP1253.
  EXPECT_EQ(std::string(csv.begin(), csv.begin() + 7),
            "1;??\xC3"
            "A;");
  EXPECT_EQ(ModuleTextCodePage(m_rules), "CP1253");
}

// Every Greek letter of a new item, written into each type the module
// writes: kept, or written as the Latin look-alike the registers' set gives
// the capitals that have one (as the master's own names hold them), or
// reported as a character the type cannot store; never a '?' unsaid.
TEST_F(CountryModuleTest, GreekLettersAreKeptWrittenAsLookAlikesOrReported) {
  Bind("GR");
  // The capitals with a Latin look-alike (escaped: they look like it here too).
  const std::pair<const char*, const char*> lookAlikes[] = {
      {"\u0391", "A"}, {"\u0392", "B"}, {"\u0395", "E"}, {"\u0396", "Z"}, {"\u0397", "H"},
      {"\u0399", "I"}, {"\u039A", "K"}, {"\u039C", "M"}, {"\u039D", "N"}, {"\u039F", "O"},
      {"\u03A1", "P"}, {"\u03A4", "T"}, {"\u03A5", "Y"}, {"\u03A7", "X"},
  };
  const std::string national = "ΓΔΘΛΞΠΣΦΨΩ";  // in the registers' own set
  const std::string others = "αβγδεζηθικλμνξοπρσςτυφχψωΆΈΉΊΌΎΏάέήίόύώϊϋΪΫΐΰ";
  struct Letter {
    std::string windows;  // CP1253
    std::string latin;    // its look-alike, or empty
    bool inRegisterSet;
  };
  std::vector<Letter> letters;
  // A letter that cannot be converted becomes an empty string here and is caught by the length
  // check in the loop below.
  const auto cp1253 = [](const std::string& utf8) {
    return testing::ConvertText(utf8, "UTF-8", "CP1253").value_or("");
  };
  for (const auto& [letter, latin] : lookAlikes) letters.push_back({cp1253(letter), latin, true});
  // Each of these Greek letters takes two bytes in UTF-8, so a step of 2 cuts out one letter. A
  // character of another length added to either string would shift all the cuts after it.
  for (std::size_t i = 0; i < national.size(); i += 2) {
    letters.push_back({cp1253(national.substr(i, 2)), "", true});
  }
  for (std::size_t i = 0; i < others.size(); i += 2) {
    letters.push_back({cp1253(others.substr(i, 2)), "", false});
  }
  ASSERT_EQ(letters.size(), 14u + 10u + 45u);
  for (const int type : DestinationTypes()) {
    for (const Letter& letter : letters) {
      ASSERT_EQ(letter.windows.size(), 1u);
      SCOPED_TRACE("type " + std::to_string(type) + ", CP1253 code " +
                   std::to_string(static_cast<unsigned char>(letter.windows[0])));
      // The x and y on both sides show that a replaced letter leaves its neighbours and the length
      // of the name alone.
      const std::string name = "x" + letter.windows + "y";
      const std::vector<std::uint8_t> source =
          WriteImage(9, {MakeRecord(1, name, 100, 0, "")}, m_rules);
      ConversionJob job;
      job.sourceImage = source;
      job.sourceType = 9;
      job.destinationType = type;
      job.destinationPath = m_dir.Path("out");
      // A new report for each letter, so that a loss reported for an earlier one cannot count for
      // this one.
      LossReport report;
      job.report = &report;
      ConversionObserver observer;
      ASSERT_EQ(RunConversion(m_rules, job, observer).result, kResultDone);
      // The name as a reader of the file gets it, on the Windows side.
      const std::vector<PLURecord> back =
          ReadImage(type, ReadFileBytes(job.destinationPath), m_rules);
      ASSERT_FALSE(back.empty());
      std::string got = NameOf(back[0]);
      // A name read from a register type is flagged and still in register codes. It is translated
      // in place, byte for byte, so that all types can be compared in CP1253.
      if (back[0].nameFromKind3 != 0) {
        m_rules.charMap.Translate({reinterpret_cast<std::uint8_t*>(got.data()), got.size()}, true);
      }
      // Only an unmappable character in the name field counts; losses in other fields do not
      // satisfy the check.
      const bool reported =
          std::any_of(report.events.begin(), report.events.end(), [](const LossEvent& e) {
            return e.kind == LossEvent::kUnmappable && e.member == MemberOfField(kFieldName);
          });
      // Type 9 keeps every letter. In type 2, Gamma is kept, capital Alpha gives "xAy" without a
      // report, and small alpha gives "x?y" with one.
      if (type == 9 || (letter.inRegisterSet && letter.latin.empty())) {
        EXPECT_EQ(got, name);
        EXPECT_FALSE(reported);
      } else if (!letter.latin.empty()) {
        EXPECT_EQ(got, "x" + letter.latin + "y");
        EXPECT_FALSE(reported);
      } else {
        EXPECT_EQ(got, "x?y");
        EXPECT_TRUE(reported);
      }
    }
  }
}

// --- RO ---------------------------------------------------------------------

TEST_F(CountryModuleTest, RomanianOwnAndAmendedLayouts) {
  Bind("RO");
  EXPECT_EQ(m_rules.caption, "Tarvex ver.2.00 RO");
  EXPECT_EQ(DestinationTypes(), (std::vector<int>{0, 3, 5, 6, 8, 9, 11, 12, 14, 15, 18, 19}));
  EXPECT_EQ(RecordsAs(0, std::vector<std::uint8_t>(63000, ' ')), 0);
  // The national type-0 record has 64 bytes, so 64000 bytes are 1000 records, while 63000 is no
  // multiple of 64 and is refused.
  EXPECT_EQ(RecordsAs(0, std::vector<std::uint8_t>(64000, ' ')), 1000);
  // Ten records of 42 bytes; 360 is no multiple of 42.
  EXPECT_EQ(RecordsAs(15, std::vector<std::uint8_t>(420, 0)), 10);
  EXPECT_EQ(RecordsAs(15, std::vector<std::uint8_t>(360, 0)), 0);
  EXPECT_FALSE(SupportedConversion(m_rules, 19, kAsSource));
  EXPECT_TRUE(SupportedConversion(m_rules, 19, kAsDestination));

  // The amendment: -2 on a cleared buffer, then the built-in entries patched.
  ProtocolEntry buffer[kProtocolBufferEntries] = {};
  // The hook itself is asked first, then GetProtocol, which turns the -2 into a complete layout of
  // 18 entries.
  EXPECT_EQ(m_rules.hooks.ImportGetProtocol(5, buffer, kProtocolBufferEntries), -2);
  EXPECT_EQ(GetProtocol(m_rules, 5, buffer, kProtocolBufferEntries), 18);
  for (int i = 0; i < 17; ++i) {
    if (buffer[i].fieldId == kFieldVatLevel) {
      EXPECT_EQ(buffer[i].maximum, 4);
    }
    if (buffer[i].fieldId == kFieldPriceRegulation) {
      EXPECT_EQ(buffer[i].maximum, 9);
      EXPECT_EQ(buffer[i].defaultValue, 9);
    }
  }
  // Tables always pass a cleared buffer.
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(GetProtocol(m_rules, 8, buffer, kProtocolBufferEntries), 17);
  EXPECT_EQ(MaxPluNumber(buffer[0]), 2100u);
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(GetProtocol(m_rules, 11, buffer, kProtocolBufferEntries), 17);
  EXPECT_EQ(buffer[16].width, 34);
}

TEST_F(CountryModuleTest, RomanianVatLevelsAboveFourAreWrittenAsTheDefault) {
  Bind("RO");
  PLURecord record = MakeRecord(1, "x", 100, 0, "");
  record.vatLevel = 5;
  // Converting type 9 to itself still applies the module's limits: level 5 exceeds the maximum of
  // 4 and is replaced by 0.
  const std::vector<std::uint8_t> csv = Convert(9, {record}, 9);
  const std::string text(csv.begin(), csv.end());
  // Fields: plu, name, price, 5 flags, unit, dept, mode, regulation, VAT.
  std::size_t field = 0;
  // Each round moves just past the next ';', so after twelve of them this is the start of the VAT
  // field, the thirteenth. The count holds only while the name contains no ';' itself.
  std::size_t at = 0;
  while (field < 12) at = text.find(';', at) + 1, ++field;
  EXPECT_EQ(text.substr(at, 2), "0;");
}

// --- SK ---------------------------------------------------------------------

struct SlovakText {
  std::uint32_t id;
  const char* utf8;
};

// Expected texts are kept in UTF-8 and compared whole with the module's CP1250 texts after
// conversion, so a changed spelling has to change in both places.
constexpr SlovakText kSlovakTexts[] = {
    {5000, "Chyba"},
    {5001, "Nemožem otvoriť vstupný súbor!!"},
    {5002, "Nemožem otvoriť výstupný súbor!!"},
    {5003, "Chybý, nepodporovaný, alebo nesprávne zadaný vstupný súbor!!"},
    {5004, "Chybný vstupný súbor\n(súbor prekročil maximálnu podporovanú veľkosť)"},
    {5005, "Nemôžem zapisovať do súboru!!!"},
    {5006, "Nepodporovaný typ konverzie."},
    {5007, "Bol prekročený maximálny možný počet dát pre výstypný typ."},
    {5008, "Neznáma chyba pri konverzii dát!!!"},
    {5009, "Nemôžem čítať zo súboru."},
    {5010, "Chybné dáta alebo poškodený súbor."},
    {5011, "Chyba pri otváraní súboru!!"},
    {5012, "Kritická chyba pri konverzii dát!!"},
    {5100, "Konfigurácia CSV súboru"},
    {5101, "Oddeľovač položiek"},
    {5102, "čiarka"},
    {5103, "bodkočiarka"},
    {5104, "Oddeľovač textu"},
    {5105, "žiadny"},
    {5106, "úvodzovky"},
    {5107, "apostrof"},
    {5108, "Počet desatinnych miest"},
    {5109, "Ignoruj desatinnú čiarku"},
    {6000, "OK"},
    {6001, "Storno"},
    {6002, "Vlastnosti"},
    {6010, "&O programe Tarveks..."},
    {6011, "O programe..."},
    {6012, "Univerálny Tarveks"},
    {6020, "Stav konverzie:"},
    {6021, "Vstupný súbor:"},
    {6022, "Výstupný súbor:"},
    {7000, "položiek"},
};

TEST_F(CountryModuleTest, SlovakTextsCaptionAndDefinitionFile) {
  Bind("SK");
  EXPECT_EQ(m_rules.caption, "Tarveks ver.2.00 SK");
  EXPECT_EQ(ModuleTextCodePage(m_rules), "CP1250");
  for (const SlovakText& t : kSlovakTexts) {
    EXPECT_EQ(WindowsTextToUtf8(m_rules, LoadLocalizedString(m_rules, t.id)), t.utf8) << t.id;
  }
  EXPECT_EQ(LoadLocalizedString(m_rules, 2005), "Ledvik Plexa (rev 4+)");
  EXPECT_EQ(FinalizeMethod(m_rules, 18), 6);
  EXPECT_EQ(FinalizeMethod(m_rules, 17), 5);

  // The returned image is not needed; what matters is head.out, which a conversion to type 18
  // leaves in the folder of its output.
  Convert(9, testing::NumberedRecords(2), 18);
  EXPECT_EQ(ReadFileBytes(m_dir.Path("head.out")).size(), 689u);
}

// Every text the program shows has its Slovak, with the same places for
// the values the program puts in ("%1 converted to %2").
TEST_F(CountryModuleTest, SlovakSaysEveryTextOfTheProgram) {
  Bind("SK");
  // Collects the digits of the places as a set: "%1 converted to %2" gives 1 and 2. A translation
  // may therefore change their order or repeat one, but not drop or add one. The bound i + 1 keeps
  // a '%' at the very end from reading past the text.
  const auto places = [](std::string_view text) {
    std::set<char> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1]);
    }
    return found;
  };
  for (std::uint32_t id = 5000; id < 8000; ++id) {
    const std::string_view english = ProgramString(id);
    // Ids without an English text are gaps in the numbering and need no Slovak.
    if (english.empty()) continue;
    char text[512] = {};
    // The hook is called directly, so a text missing from the module shows as a result of 0 or
    // below and cannot be covered by a text from elsewhere.
    ASSERT_GT(m_rules.hooks.ImportLoadString(nullptr, id, text, sizeof text), 0) << id;
    EXPECT_EQ(places(text), places(english)) << id << ": " << text;
  }
}

TEST_F(CountryModuleTest, SlovakLoadStringEdges) {
  Bind("SK");
  const ImportLoadStringFn load = m_rules.hooks.ImportLoadString;
  char buffer[16] = {};
  // The three results differ: -1 for an id below the module's range, -2 for a buffer size of 65536
  // even though 5001 has a text, and 0 for 5013, an id in the range without a text.
  EXPECT_EQ(load(nullptr, 4999, buffer, 512), -1);
  EXPECT_EQ(load(nullptr, 5001, buffer, 65536), -2);
  EXPECT_EQ(load(nullptr, 5013, buffer, 512), 0);
  // A size of 3 leaves room for two characters and the terminating zero, so "Chyba" is cut to
  // "Ch". The result counts the characters without the zero.
  EXPECT_EQ(load(nullptr, 5000, buffer, 3), 2);
  EXPECT_STREQ(buffer, "Ch");
}

}  // namespace
}  // namespace tarvex

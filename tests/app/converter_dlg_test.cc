#include "app/converter_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/mnemonics.h"
#include "engine/catalogue.h"
#include "modules/loader/module_binding.h"
#include "tests/app/fake_platform.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"
#include "text/code_page_hint.h"

namespace tarvex {
namespace {

using testing::FakeMainPlatform;
using testing::MakeRecord;
using testing::ReadFileText;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteFileText;
using testing::WriteImage;

class ConverterDlgTest : public ::testing::Test {
 protected:
  ConverterDlgTest() {
    // Each look at the clock is 20 ms later, and it is looked at after every
    // record: every record is shown.
    m_dialog.SetClock([this] { return m_now += std::chrono::milliseconds(m_tick); });
    m_dialog.SetRecordsPerClockLook(1);
    // The settings of the test's own, never the user's.
    m_dialog.SetCountryPlaces(m_dir.Path("modules"), m_dir.Path("config/tarvex/country"));
    m_dialog.OnInitDialog();
  }

  // Chooses `path` in the file dialog.
  void Choose(const std::string& path) {
    m_platform.fileAnswers.push_back(path);
    m_dialog.OnBrowseSource();
  }
  std::string WriteSource(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    WriteFileBytes(m_dir.Path(name), bytes);
    return m_dir.Path(name);
  }
  int DestIndexOf(int type) const {
    for (int i = 0; i < CConverterDlg::kListCapacity; ++i) {
      if (m_dialog.DestTypeAt(i) == type) return i;
    }
    return -1;
  }
  void ExpectConvertEnabled(bool enabled) { EXPECT_EQ(m_platform.Enabled(kCtlConvert), enabled); }

  TempDir m_dir;
  std::chrono::steady_clock::time_point m_now;
  int m_tick = 20;
  FakeMainPlatform m_platform;
  CCsvConfigDlg m_options;
  CConverterDlg m_dialog{m_platform, BuiltinCountryRules(), m_options};
};

TEST_F(ConverterDlgTest, StartsWithNothingChosen) {
  EXPECT_EQ(m_platform.texts[kCtlWindow], "Tarvex ver.2.00 EN");
  EXPECT_EQ(m_platform.texts[kCtlStatusLabel], "Conversion Status:");
  EXPECT_EQ(m_platform.texts[kCtlInputGroup], "&Input File:");
  EXPECT_EQ(m_platform.texts[kCtlOutputGroup], "&Output File:");
  EXPECT_EQ(m_platform.aboutEntries, std::vector<std::string>{"&About Tarvex..."});
  EXPECT_EQ(m_platform.icons[kCtlExit], kIconExit);
  EXPECT_EQ(m_platform.icons[kCtlConvert], kIconConvert);
  EXPECT_EQ(m_platform.icons[kCtlBrowseSource], kIconFolder);
  EXPECT_EQ(m_platform.icons[kCtlConfig], kIconConfig);
  EXPECT_EQ(m_platform.icons[kCtlHelp], kIconHelp);
  ExpectConvertEnabled(false);
  EXPECT_FALSE(m_platform.Enabled(kCtlSourceTypes));
  EXPECT_FALSE(m_platform.Enabled(kCtlDestTypes));
  EXPECT_TRUE(m_platform.lists[kCtlSourceTypes].empty());
  EXPECT_EQ(m_dialog.DestPath(), "");
}

TEST(MnemonicsTest, OwnMarksStayAndTheOthersGetFreeLetters) {
  struct Case {
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {{"Convert", "CSV options", "Compare with...", "Columns..."},
       {"&Convert", "CSV &options", "Compare &with...", "Co&lumns..."}},
      // A translator's mark wins over the first letter; a taken one is moved.
      {{"Save", "&Send", "&Sort"}, {"S&ave", "&Send", "S&ort"}},
      // "&&" is an ampersand; a caption without a free letter stays unmarked.
      {{"A && B", "a", "b", "ab"}, {"&A && B", "a", "&b", "ab"}},
      // Letters of the code page beyond ASCII are never taken.
      {{"È"
        "o",
        "o"},
       {"È"
        "&o",
        "o"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> captions = c.in;
    AssignMnemonics(captions);
    EXPECT_EQ(captions, c.out);
  }
}

// The main dialog's captions, in the module's language: each has a letter of its own.
void ExpectUniqueMnemonics(const CountryRules& rules) {
  FakeMainPlatform platform;
  CCsvConfigDlg options(rules);
  CConverterDlg dialog(platform, rules, options);
  dialog.OnInitDialog();
  std::vector<char> letters;
  for (const int control :
       {kCtlInputGroup, kCtlOutputGroup, kCtlBrowseSource, kCtlBrowseDest, kCtlHelp, kCtlConfig,
        kCtlConvert, kCtlCompare, kCtlExit, kCtlMenu, kCtlColumnsButton, kCtlLossDetails}) {
    const char letter = MnemonicOf(platform.texts[control]);
    EXPECT_NE(letter, '\0') << rules.caption << ": " << platform.texts[control];
    EXPECT_EQ(std::count(letters.begin(), letters.end(), letter), 0)
        << rules.caption << ": " << platform.texts[control];
    letters.push_back(letter);
  }
  // The Menu button's menu is a window of its own.
  letters.clear();
  const std::vector<std::string> entries = dialog.MenuCaptions();
  EXPECT_EQ(entries.size(), 3u) << rules.caption;
  for (const std::string& entry : entries) {
    const char letter = MnemonicOf(entry);
    EXPECT_NE(letter, '\0') << rules.caption << ": " << entry;
    EXPECT_EQ(std::count(letters.begin(), letters.end(), letter), 0)
        << rules.caption << ": " << entry;
    letters.push_back(letter);
  }
}

TEST_F(ConverterDlgTest, EveryCaptionHasAMnemonicOfItsOwnInEveryLanguage) {
  ExpectUniqueMnemonics(BuiltinCountryRules());
  std::filesystem::create_directory(m_dir.Path("sk"));
  std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_SK.dll",
                             m_dir.Path("sk/nomu_SK.dll"));
  const CountryRules slovak = LoadCountryModule(m_dir.Path("sk"));
  ASSERT_EQ(slovak.caption, "Tarveks ver.2.00 SK");
  ExpectUniqueMnemonics(slovak);
}

TEST(CodePageHintTest, NamesFitTheCodePageTheyWereWrittenIn) {
  struct Case {
    std::vector<std::string> names;  // bytes
    std::string bound, fits;
    std::vector<std::string> modules;
  };
  const Case cases[] = {
      // Polish in CP1250 read as CP1252: "P¹czek", "£osoœ wêdzony".
      {{"P\xB9"
        "czek",
        "\xA3oso\x9C w\xEA"
        "dzony"},
       "CP1252",
       "CP1250",
       {"SK", "PL", "RO"}},
      // A sign that is one in every code page (the degree) is no mojibake.
      {{"P\xB9"
        "czek",
        "Pivo 10\xB0 0,5l"},
       "CP1252",
       "CP1250",
       {"SK", "PL", "RO"}},
      // Letters in both (Slovak "Rožok" is the same bytes): nothing to say.
      {{"Ro\x9Eok", "Caf\xE9"}, "CP1252", "", {}},
      {{"Item 1", ""}, "CP1252", "", {}},
      // Cyrillic "чай" read as Central European: "÷ŕé".
      {{"\xF7\xE0\xE9"}, "CP1250", "CP1251", {"MK"}},
      // A French town under a Central European module: no module reads it.
      {{"L'Ha\xFF-les-Roses"}, "CP1250", "CP1252", {}},
  };
  for (const Case& c : cases) {
    const CodePageFit fit = FitNames(c.names, c.bound);
    EXPECT_EQ(fit.codePage, c.fits) << c.names[0];
    EXPECT_EQ(fit.modules, c.modules) << c.names[0];
  }
}

TEST_F(ConverterDlgTest, NamesInAnotherCodePageNameTheModulesThatReadThem) {
  Choose(WriteSource("pl.csv", WriteImage(9, {MakeRecord(1,
                                                         "P\xB9"
                                                         "czek",
                                                         100, 0, ""),
                                              MakeRecord(2, "\xA3oso\x9C", 200, 0, "")})));
  EXPECT_NE(m_platform.texts[kCtlStatusLabel].find(
                "Names look Central European (CP1250): choose the SK, PL or RO module"),
            std::string::npos)
      << m_platform.texts[kCtlStatusLabel];
  // A file that reads well says nothing of it.
  Choose(WriteSource("en.csv", WriteImage(9, testing::NumberedRecords(2))));
  EXPECT_EQ(m_platform.texts[kCtlStatusLabel].find("Names look"), std::string::npos);
}

TEST_F(ConverterDlgTest, TheOpenDialogStartsInTheLastSourcesFolder) {
  std::filesystem::create_directory(m_dir.Path("shop"));
  const std::string source = m_dir.Path("shop/items.csv");
  WriteFileBytes(source, WriteImage(9, testing::NumberedRecords(2)));
  Choose(source);
  EXPECT_EQ(ReadFileText(m_dir.Path("config/tarvex/open-folder")), m_dir.Path("shop") + "\n");
  // Kept across starts: another dialog reads it.
  FakeMainPlatform platform;
  CConverterDlg next(platform, BuiltinCountryRules(), m_options);
  next.SetCountryPlaces(m_dir.Path("modules"), m_dir.Path("config/tarvex/country"));
  next.OnBrowseSource();
  EXPECT_EQ(platform.startFolders, std::vector<std::string>{m_dir.Path("shop")});
  // A folder gone since is not offered; the country setting beside it stays whole.
  std::filesystem::remove_all(m_dir.Path("shop"));
  next.OnBrowseSource();
  EXPECT_EQ(platform.startFolders.back(), "");
  EXPECT_FALSE(std::filesystem::exists(m_dir.Path("config/tarvex/country")));
}

TEST_F(ConverterDlgTest, TabGoesInReadingOrderTheCommandsAfterTheGroups) {
  EXPECT_EQ(m_platform.tabOrder,
            (std::vector<int>{kCtlSourcePath, kCtlBrowseSource, kCtlSourceTypes, kCtlColumnsButton,
                              kCtlPreview, kCtlDestPath, kCtlBrowseDest, kCtlDestTypes,
                              kCtlKeepBackup, kCtlHelp, kCtlConfig, kCtlConvert, kCtlCompare,
                              kCtlCheck, kCtlApplyChanges, kCtlExit, kCtlMenu, kCtlLossDetails}));
}

TEST_F(ConverterDlgTest, TypedPathsAreTakenAsChosenOnes) {
  const std::string source =
      WriteSource("items.csv", WriteImage(9, {MakeRecord(1, "A", 100, 0, "")}));
  // Enter with nothing chosen opens the Open dialog.
  m_dialog.OnEnter(kCtlPreview);
  EXPECT_EQ(m_platform.fileDialogs, 1);
  // A source typed is analysed as if chosen; Enter there converts nothing.
  m_platform.texts[kCtlSourcePath] = source;
  m_dialog.OnEnter(kCtlSourcePath);
  ASSERT_GE(m_dialog.SourceSel(), 0);
  EXPECT_EQ(m_platform.preview.rows.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(m_dialog.DestPath()));
  // Destinations that cannot be: a folder, a missing folder; the field shows
  // the proposal again.
  const std::string proposed = m_dialog.DestPath();
  for (const std::string& bad : {m_dir.path().string(), m_dir.Path("none/out.csv")}) {
    m_platform.texts[kCtlDestPath] = bad;
    EXPECT_FALSE(m_dialog.OnPathEdited(kCtlDestPath)) << bad;
    EXPECT_EQ(m_dialog.DestPath(), proposed);
    EXPECT_EQ(m_platform.texts[kCtlDestPath], proposed);
    ASSERT_FALSE(m_platform.messages.empty());
    EXPECT_NE(m_platform.messages.back().text.find(bad), std::string::npos);
  }
  const std::size_t refusals = m_platform.messages.size();
  // A relative name is beside the source; Enter converts into it.
  m_platform.texts[kCtlDestPath] = "typed.csv";
  m_dialog.OnEnter(kCtlDestPath);
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("typed.csv"));
  EXPECT_EQ(m_platform.messages.size(), refusals);
  EXPECT_TRUE(std::filesystem::exists(m_dir.Path("typed.csv")));
  // Enter elsewhere converts as well, once a destination is set.
  std::filesystem::remove(m_dir.Path("typed.csv"));
  m_dialog.OnEnter(kCtlDestTypes);
  EXPECT_TRUE(std::filesystem::exists(m_dir.Path("typed.csv")));
  // An emptied source field keeps the file chosen.
  m_platform.texts[kCtlSourcePath] = "";
  EXPECT_FALSE(m_dialog.OnPathEdited(kCtlSourcePath));
  EXPECT_EQ(m_platform.texts[kCtlSourcePath], source);
}

int EmptyAboutText(void*, std::uint32_t id, char* buffer, std::int32_t) {
  if (id != 6010) return -1;
  buffer[0] = '\0';
  return -3;  // "the text is in the buffer": empty
}

TEST(ConverterDlgAboutTest, NoAboutEntryWhenItsTextIsEmpty) {
  ModuleHooks hooks;
  hooks.ImportLoadString = EmptyAboutText;
  const CountryRules module = CountryRules::FromHooks(hooks);
  FakeMainPlatform platform;
  CCsvConfigDlg options(module);
  CConverterDlg dialog(platform, module, options);
  dialog.OnInitDialog();
  EXPECT_TRUE(platform.aboutEntries.empty());
}

TEST_F(ConverterDlgTest, TypesFoundListsSourcesWithCountsAndEveryDestination) {
  const std::string source = WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2)));
  Choose(source);
  const std::vector<std::string> expected = {
      "TxtPlexa (Orvik-K3 & Orvik-K5 Plexa)   (2 PLUs)", "TxtPlexa (Orvik-K7a)   (2 PLUs)",
      "TxtPlexa (Orvik-K2 Pokko)   (2 PLUs)", "CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)   (2 PLUs)"};
  EXPECT_EQ(m_platform.lists[kCtlSourceTypes], expected);
  EXPECT_EQ(m_dialog.SourceTypeAt(3), 9);
  EXPECT_EQ(m_dialog.SourceTypeAt(4), -1);
  // Every recognising type is listed in scan order; the best bid is chosen.
  EXPECT_EQ(m_platform.selection[kCtlSourceTypes], 3);
  EXPECT_TRUE(m_platform.Enabled(kCtlSourceTypes));
  EXPECT_EQ(m_platform.texts[kCtlStatusLabel], "Conversion Status:");

  std::vector<std::string> writable;
  for (int type = 0; type < kConversionTypeCount; ++type) {
    if (SupportedConversion(BuiltinCountryRules(), type, kAsDestination))
      writable.push_back(std::string(BuiltinTypeInfo(type)->displayName));
  }
  writable.push_back("Office Open XML workbook (XLSX)");
  writable.push_back("OpenDocument spreadsheet (ODS)");
  EXPECT_EQ(m_platform.lists[kCtlDestTypes], writable);
  EXPECT_EQ(m_platform.selection[kCtlDestTypes], 0);
  EXPECT_TRUE(m_platform.Enabled(kCtlDestTypes));
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("items.plu"));
  EXPECT_EQ(m_platform.texts[kCtlDestPath], m_dir.Path("items.plu"));
  EXPECT_EQ(m_platform.texts[kCtlSourcePath], source);
  ExpectConvertEnabled(true);
}

// A table into a workbook and the workbook back as a source: the dialog
// lists the workbook as its own type, previews its records, and Compare
// with... shows what differs from another table in the Details window.
TEST_F(ConverterDlgTest, WorkbooksAreSourcesDestinationsAndCompared) {
  const std::vector<PLURecord> records = testing::NumberedRecords(3);
  Choose(WriteSource("items.csv", WriteImage(9, records)));
  EXPECT_TRUE(m_platform.Enabled(kCtlCompare));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(20);
  m_dialog.OnDestTypeChanged();
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("items.xlsx"));
  m_dialog.OnConvert();
  ASSERT_TRUE(std::filesystem::exists(m_dir.Path("items.xlsx"))) << m_platform.runStatus;

  Choose(m_dir.Path("items.xlsx"));
  EXPECT_EQ(m_platform.lists[kCtlSourceTypes],
            std::vector<std::string>{"Office Open XML workbook (XLSX)   (3 PLUs)"});
  EXPECT_EQ(m_dialog.SourceTypeAt(0), 20);
  EXPECT_EQ(m_platform.selection[kCtlSourceTypes], 0);
  ASSERT_EQ(m_platform.preview.rows.size(), 3u);
  EXPECT_EQ(m_platform.preview.rows[1][1], "Item 2");
  EXPECT_TRUE(m_platform.Enabled(kCtlCompare));

  // The same records in CSV: nothing to show but the status.
  m_platform.fileAnswers.push_back(m_dir.Path("items.csv"));
  m_dialog.OnCompare();
  EXPECT_EQ(m_platform.runStatus, "The same records: items.xlsx and items.csv");
  EXPECT_TRUE(m_platform.lossTable.rows.empty());
  // And in an OrvikB file, read as type 19 is.
  m_platform.fileAnswers.push_back(WriteSource("items.orv", WriteImage(19, records)));
  m_dialog.OnCompare();
  EXPECT_EQ(m_platform.runStatus, "The same records: items.xlsx and items.orv");

  std::vector<PLURecord> edited = records;
  edited[1].price += 100;
  edited.pop_back();
  m_platform.fileAnswers.push_back(WriteSource("edited.csv", WriteImage(9, edited)));
  m_dialog.OnCompare();
  EXPECT_EQ(m_platform.runStatus, "1 changed, 1 only in A, 0 only in B");
  EXPECT_EQ(m_platform.detailsTitle, "Differences: A items.xlsx, B edited.csv");
  const std::vector<std::vector<std::string>> rows = {{"2", "Price", "2.00", "3.00"},
                                                      {"3", "(only in A)", "Item 3", ""}};
  EXPECT_EQ(m_platform.lossTable.rows, rows);
  EXPECT_NE(m_platform.lossJson.find("\"same\": false"), std::string::npos);
  EXPECT_EQ(m_platform.detailsHelp, "compare");
}

// The master of the apply tests: two items with bar codes, one without.
std::vector<PLURecord> ApplyMaster() {
  return {MakeRecord(1, "Rozok", 15, 25000, "8590000000015"),
          MakeRecord(42, "Chlieb", 1234, 7500, "8590000000022"),
          MakeRecord(999, "Mlieko", 9999, 0, "")};
}

// Apply changes from...: the changes chosen, the key and what becomes of
// unmatched records asked, the update's changes in the Details window, and
// the result written into the destination as a conversion writes it. A
// fixed and a text type, by PLU number and by bar code; the source itself
// as the destination, replaced when the user says so.
TEST_F(ConverterDlgTest, ApplyChangesWritesTheUpdatedSourceIntoTheDestination) {
  WriteFileText(m_dir.Path("prices.csv"), "PLU;Price\n42;13.50\n7;2.00\n");
  WriteFileText(m_dir.Path("supplier.csv"), "EAN;Price\n8590000000022;13.50\n");
  std::vector<PLURecord> expected = ApplyMaster();
  expected[1].price = 1350;
  for (const int type : {0, 6}) {
    for (const int by : {0, 1}) {
      SCOPED_TRACE(std::to_string(type) + (by == 0 ? " by PLU number" : " by bar code"));
      const std::string master = WriteSource("master.plu", WriteImage(type, ApplyMaster()));
      Choose(master);
      EXPECT_TRUE(m_platform.Enabled(kCtlApplyChanges));
      m_platform.selection[kCtlDestTypes] = DestIndexOf(type);
      m_dialog.OnDestTypeChanged();
      m_platform.destinationAnswers.push_back(master);
      m_dialog.OnBrowseDestination();
      m_platform.questions.clear();
      m_platform.listLabels.clear();
      m_platform.fileAnswers.push_back(m_dir.Path(by == 0 ? "prices.csv" : "supplier.csv"));
      m_platform.listAnswers = {by, 0};
      m_platform.replaceAnswers = {true};
      m_dialog.OnApplyChanges();
      EXPECT_EQ(
          m_platform.listLabels,
          (std::vector<std::string>{"Match the records of the changes by:",
                                    "Records of the changes that match no record of the source:"}));
      EXPECT_EQ(m_platform.listChoices.back(),
                (std::vector<std::string>{"leave them out", "add them"}));
      EXPECT_EQ(m_platform.detailsTitle, std::string("Changes: ") +
                                             (by == 0 ? "prices.csv" : "supplier.csv") +
                                             " applied to master.plu");
      EXPECT_EQ(m_platform.lossTable.rows,
                (std::vector<std::vector<std::string>>{{"42", "Price", "12.34", "13.50"}}));
      EXPECT_EQ(m_platform.detailsHelp, "apply");
      // The source replaced is asked about as any destination that exists,
      // saying what changes, and kept as a backup.
      ASSERT_EQ(m_platform.questions.size(), 1u);
      EXPECT_EQ(m_platform.questions[0],
                master +
                    " exists already: 0 items added, 0 removed, 1 changed: Price 1.\n"
                    "Do you want to replace it?");
      EXPECT_EQ(testing::ReadFileBytes(master), WriteImage(type, expected));
      EXPECT_NE(
          m_platform.runStatus.find(" PLUs converted to " + master + "; the old file kept as "),
          std::string::npos)
          << m_platform.runStatus;
    }
  }
}

// A destination that does not exist is written when the user says so;
// records the source lacks are added only when asked; changes that change
// nothing ask nothing.
TEST_F(ConverterDlgTest, ApplyChangesAsksBeforeANewFileAndAddsOnlyWhenAsked) {
  const std::string master = WriteSource("master.csv", WriteImage(9, ApplyMaster()));
  WriteFileText(m_dir.Path("prices.csv"), "PLU;Price\n42;13.50\n7;2.00\n");
  Choose(master);
  m_platform.selection[kCtlDestTypes] = DestIndexOf(6);
  m_dialog.OnDestTypeChanged();
  const std::string dest = m_dialog.DestPath();
  ASSERT_FALSE(std::filesystem::exists(dest));
  struct Case {
    int add;
    bool apply;
    const char* status;
  };
  for (const Case& c : {Case{0, false, "1 changed, 0 added, 1 left out"},
                        Case{1, false, "1 changed, 1 added, 0 left out"}}) {
    m_platform.fileAnswers.push_back(m_dir.Path("prices.csv"));
    m_platform.listAnswers = {0, c.add};
    m_platform.questions.clear();
    m_dialog.OnApplyChanges();
    EXPECT_EQ(m_platform.runStatus, c.status);
    EXPECT_EQ(m_platform.questions,
              std::vector<std::string>{"Write the source with these changes into " + dest + "?"});
    EXPECT_FALSE(std::filesystem::exists(dest));
  }
  EXPECT_EQ(m_platform.lossTable.rows.size(), 2u);  // the price, and record 7 added
  m_platform.fileAnswers.push_back(m_dir.Path("prices.csv"));
  m_platform.listAnswers = {0, 1};
  m_platform.applyAnswers = {true};
  m_dialog.OnApplyChanges();
  // In PLU order, as the source is.
  const std::vector<PLURecord> written = testing::ReadImage(6, testing::ReadFileBytes(dest));
  std::vector<std::uint32_t> numbers;
  for (const PLURecord& record : written) numbers.push_back(record.pluNumber);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 7, 42, 999}));
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(std::int64_t{written[2].price}, 1350);
  EXPECT_EQ(m_platform.runStatus, "4 PLUs converted to " + dest);

  // The source's own records: nothing to change, nothing asked.
  m_platform.fileAnswers.push_back(master);
  m_platform.listAnswers = {0, 0};
  m_platform.questions.clear();
  m_platform.lossTable = {};
  m_dialog.OnApplyChanges();
  EXPECT_EQ(m_platform.runStatus,
            "Nothing to change: master.csv holds what master.csv holds already");
  EXPECT_TRUE(m_platform.questions.empty());
  EXPECT_TRUE(m_platform.lossTable.rows.empty());
}

// A workbook master is updated as the CSV its sheet makes and written back
// into the workbook.
TEST_F(ConverterDlgTest, ApplyChangesUpdatesAWorkbookInPlace) {
  Choose(WriteSource("items.csv", WriteImage(9, ApplyMaster())));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(20);
  m_dialog.OnDestTypeChanged();
  const std::string book = m_dialog.DestPath();
  m_dialog.OnConvert();
  ASSERT_TRUE(std::filesystem::exists(book)) << m_platform.runStatus;
  Choose(book);
  m_platform.destinationAnswers.push_back(book);
  m_dialog.OnBrowseDestination();
  WriteFileText(m_dir.Path("prices.csv"), "PLU;Price\n42;13.50\n");
  m_platform.fileAnswers.push_back(m_dir.Path("prices.csv"));
  m_platform.listAnswers = {0, 0};
  m_platform.replaceAnswers = {true};
  m_dialog.OnApplyChanges();
  EXPECT_EQ(m_platform.runStatus,
            "3 PLUs converted to " + book + "; the old file kept as " + book + ".~1~");
  Choose(book);
  ASSERT_EQ(m_platform.preview.rows.size(), 3u);
  EXPECT_EQ(m_platform.preview.rows[1][0], "42");
  EXPECT_EQ(m_platform.preview.rows[1][3], "13.50");
  EXPECT_EQ(m_platform.preview.rows[0][3], "0.15");
}

// Changes that cannot apply say why, naming the records, and write nothing;
// a list cancelled ends the flow.
TEST_F(ConverterDlgTest, ApplyChangesRefusesKeysTwiceAndKeysNotHeld) {
  const std::vector<std::uint8_t> image = WriteImage(9, ApplyMaster());
  const std::string master = WriteSource("master.csv", image);
  WriteFileText(m_dir.Path("twice.csv"), "PLU;Price\n42;13.50\n42;1.00\n");
  WriteFileText(m_dir.Path("prices.csv"), "PLU;Price\n42;13.50\n");
  WriteFileText(m_dir.Path("supplier.csv"), "EAN;Price\n8590000000099;1.00\n");
  WriteFileText(m_dir.Path("taken.csv"), "PLU;EAN;Price\n42;8590000000099;1.00\n");
  Choose(master);
  m_platform.selection[kCtlDestTypes] = DestIndexOf(9);
  m_dialog.OnDestTypeChanged();
  m_platform.destinationAnswers.push_back(master);
  m_dialog.OnBrowseDestination();
  struct Case {
    const char* changes;
    std::deque<std::optional<int>> answers;
    std::string message;  // after the path of the changes; empty: none
  };
  const Case cases[] = {
      {"twice.csv", {0, 0}, ": record 1 (PLU 42) and record 2 (PLU 42) both have PLU number 42"},
      {"prices.csv", {1, 0}, " holds no bar code to match the records by"},
      {"prices.csv", {1, 1}, " holds no bar code to match the records by"},
      {"supplier.csv", {1, 1}, " holds no PLU numbers for the records it would add"},
      {"taken.csv",
       {1, 1},
       ": record 1 (PLU 42) would be added with PLU number 42, which record 2 (PLU 42, Chlieb) "
       "of the source has"},
      {"prices.csv", {0, std::nullopt}, ""},
      {"prices.csv", {std::nullopt}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes + c.message);
    m_platform.messages.clear();
    m_platform.detailsTitle.clear();
    m_platform.fileAnswers.push_back(m_dir.Path(c.changes));
    m_platform.listAnswers = c.answers;
    m_platform.replaceAnswers = {true};
    m_dialog.OnApplyChanges();
    if (c.message.empty()) {
      EXPECT_TRUE(m_platform.messages.empty());
    } else {
      ASSERT_EQ(m_platform.messages.size(), 1u);
      EXPECT_EQ(m_platform.messages[0].text, m_dir.Path(c.changes) + c.message);
      EXPECT_TRUE(m_platform.messages[0].errorIcon);
    }
    EXPECT_TRUE(m_platform.detailsTitle.empty());
    EXPECT_EQ(testing::ReadFileBytes(master), image);
  }
}

// An OrvikB file is read as type 19 alone; the export to type 17 is
// preselected among every type that can be written, and its records are
// previewed like any source's.
TEST_F(ConverterDlgTest, OrvikBSourceOffersTheExportAndEveryWritableType) {
  Choose(WriteSource("b.plu", WriteImage(19, testing::NumberedRecords(3))));
  EXPECT_EQ(m_platform.lists[kCtlSourceTypes], std::vector<std::string>{"OrvikB   (3 PLUs)"});
  EXPECT_FALSE(m_platform.Enabled(kCtlSourceTypes));
  EXPECT_EQ(m_platform.selection[kCtlSourceTypes], 0);

  std::vector<std::string> destinations;
  for (int type = 0; type < kConversionTypeCount; ++type) {
    if (type == kOrvikBExportType ||
        SupportedConversion(BuiltinCountryRules(), type, kAsDestination))
      destinations.push_back(std::string(BuiltinTypeInfo(type)->displayName));
  }
  destinations.push_back("Office Open XML workbook (XLSX)");
  destinations.push_back("OpenDocument spreadsheet (ODS)");
  EXPECT_EQ(m_platform.lists[kCtlDestTypes], destinations);
  EXPECT_TRUE(m_platform.Enabled(kCtlDestTypes));
  EXPECT_EQ(m_platform.selection[kCtlDestTypes], DestIndexOf(kOrvikBExportType));
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("b.csv"));
  ExpectConvertEnabled(true);

  ASSERT_EQ(m_platform.preview.rows.size(), 3u);
  EXPECT_EQ(m_platform.preview.columns[0], "PLU");
  EXPECT_EQ(m_platform.preview.columns[1], "Name");
  EXPECT_EQ(m_platform.preview.columns[3], "Price");
  EXPECT_EQ(m_platform.preview.rows[2][1], "Item 3");
  EXPECT_EQ(m_platform.preview.rows[2][3], "3.00");

  m_dialog.OnConvert();
  EXPECT_TRUE(m_platform.messages.empty());
  const std::string csv = testing::ReadFileText(m_dir.Path("b.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  EXPECT_NE(csv.find(";Item 3;3.0000;"), std::string::npos);

  // Into a register image, read back as one.
  m_platform.selection[kCtlDestTypes] = DestIndexOf(13);
  m_dialog.OnDestTypeChanged();
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("PLU___PR.000"));
  m_dialog.OnConvert();
  EXPECT_TRUE(m_platform.messages.empty());
  EXPECT_EQ(m_platform.runStatus, "3 PLUs converted to " + m_dir.Path("PLU___PR.000"));
  const std::vector<PLURecord> back =
      testing::ReadImage(13, testing::ReadFileBytes(m_dir.Path("PLU___PR.000")));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(testing::NameOf(back[2]), "Item 3");
  EXPECT_EQ(std::int64_t{back[2].price}, 300);

  // Options stored anew read the file anew; the chosen destination stays.
  m_platform.csvDialogAction = [] {};
  m_dialog.OnConfig();
  EXPECT_EQ(m_platform.selection[kCtlDestTypes], DestIndexOf(13));
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("PLU___PR.000"));
  // Another OrvikB file chosen: the export again.
  Choose(WriteSource("c.plu", WriteImage(19, testing::NumberedRecords(2))));
  EXPECT_EQ(m_platform.selection[kCtlDestTypes], DestIndexOf(kOrvikBExportType));
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("c.csv"));
}

// A field of the header that the record has no member for is a row of the
// loss table, named once.
TEST_F(ConverterDlgTest, OrvikBFieldsWithoutAMemberAreInTheLossTable) {
  Choose(
      WriteSource("b.plu", testing::OrvikBWithField(testing::NumberedRecords(2), 6, 3, 1, {1, 1})));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(9);
  m_dialog.OnDestTypeChanged();
  m_dialog.OnConvert();
  EXPECT_EQ(m_platform.runStatus, "2 PLUs converted to " + m_dir.Path("b.csv") + "; 1 loss");
  m_dialog.OnLossDetails();
  const std::vector<std::vector<std::string>> rows = {
      {"", "", "field 14 of the header (id 6, type code 3, size 1)",
       "not read: no member of the record stands for it", "2 values", "", ""}};
  EXPECT_EQ(m_platform.lossTable.rows, rows);
  // Headed as the preview is; the report is proposed beside the destination.
  EXPECT_EQ(m_platform.lossTable.columns,
            (std::vector<std::string>{"Record", "PLU", "Field", "Kind", "Before", "After", "Why"}));
  EXPECT_EQ(m_platform.detailsProposal, m_dir.Path("b.csv") + ".report.json");
}

TEST_F(ConverterDlgTest, UnrecognisedFileDisablesEverything) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2))));
  Choose(WriteSource("noise", {1, 2, 3}));
  EXPECT_TRUE(m_platform.lists[kCtlSourceTypes].empty());
  EXPECT_FALSE(m_platform.Enabled(kCtlSourceTypes));
  EXPECT_FALSE(m_platform.Enabled(kCtlDestTypes));
  EXPECT_EQ(m_platform.selection[kCtlDestTypes], -1);
  ExpectConvertEnabled(false);
  EXPECT_EQ(m_dialog.DestPath(), "");
  ASSERT_EQ(m_platform.messages.size(), 1u);  // why, below
}

// A file no type reads is explained when it is chosen, in a message and on
// the status line, in the command line's words; the next file that a type
// reads clears the status line again.
TEST_F(ConverterDlgTest, FilesNoTypeReadsAreExplained) {
  const std::vector<PLURecord> records = testing::NumberedRecords(3);
  Choose(WriteSource("items.csv", WriteImage(9, records)));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(20);
  m_dialog.OnDestTypeChanged();
  m_dialog.OnConvert();
  const std::vector<std::uint8_t> book = testing::ReadFileBytes(m_dir.Path("items.xlsx"));
  ASSERT_FALSE(book.empty()) << m_platform.runStatus;
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {WriteSource("picture.png", testing::PngStart()), "not a table: PNG image"},
      {WriteSource("cut.plu", testing::CutShort(WriteImage(0, records), 1'000)),
       "62,000 bytes, a size no type has; nearest: type 0 \"Ledvik K3\", 63,000 bytes (1,000 x "
       "63 bytes)"},
      {WriteSource("half.xlsx", std::vector<std::uint8_t>(book.begin(), book.begin() + 100)),
       "not a readable Office Open XML workbook (XLSX): not a zip archive"},
      {WriteSource("empty", {}), "the file is empty"},
  };
  const std::string bad =
      "Bad or unsuported source file, or bad selected source type for input file!!\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    m_platform.messages.clear();
    Choose(c.path);
    ASSERT_EQ(m_platform.messages.size(), 1u);
    EXPECT_EQ(m_platform.messages[0].text.rfind(bad + c.path + ": " + c.reason, 0), 0u)
        << m_platform.messages[0].text;
    EXPECT_TRUE(m_platform.messages[0].errorIcon);
    EXPECT_EQ(m_platform.texts[kCtlStatusLabel].rfind("Conversion Status:  " + c.reason, 0), 0u)
        << m_platform.texts[kCtlStatusLabel];
    ExpectConvertEnabled(false);
  }
  m_platform.messages.clear();
  Choose(m_dir.Path("items.csv"));
  EXPECT_TRUE(m_platform.messages.empty());
  EXPECT_EQ(m_platform.texts[kCtlStatusLabel], "Conversion Status:");
  // Compared with a file no type reads: the same reason.
  for (const auto& c : cases) {
    m_platform.messages.clear();
    m_platform.fileAnswers.push_back(c.path);
    m_dialog.OnCompare();
    ASSERT_EQ(m_platform.messages.size(), 1u) << c.path;
    EXPECT_EQ(m_platform.messages[0].text.rfind(bad + c.path + ": " + c.reason, 0), 0u)
        << m_platform.messages[0].text;
  }
}

TEST_F(ConverterDlgTest, RejectedFilesShowTheirMessageAndKeepOldEntries) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2))));
  Choose(WriteSource("big", std::vector<std::uint8_t>(2'097'153, ' ')));
  ASSERT_EQ(m_platform.messages.size(), 1u);
  EXPECT_EQ(m_platform.messages[0].text, "Bad source file\n(file too long)\n" + m_dir.Path("big") +
                                             ": larger than the 2 MiB a source may have");
  EXPECT_EQ(m_platform.messages[0].caption, "Error");
  EXPECT_TRUE(m_platform.messages[0].errorIcon);
  EXPECT_EQ(m_platform.lists[kCtlSourceTypes].size(), 4u);  // previous entries stay
  EXPECT_EQ(m_platform.selection[kCtlSourceTypes], -1);
  EXPECT_FALSE(m_platform.Enabled(kCtlSourceTypes));
  ExpectConvertEnabled(false);
  EXPECT_EQ(m_dialog.SourceSize(), 0u);

  // The message names the file and the system's reason on a line of its own.
  Choose(m_dir.Path("missing"));
  ASSERT_EQ(m_platform.messages.size(), 2u);
  EXPECT_EQ(m_platform.messages[1].text,
            "Can not open source file!!\n" + m_dir.Path("missing") + ": No such file or directory");
  std::filesystem::create_directory(m_dir.Path("folder"));
  Choose(m_dir.Path("folder"));
  ASSERT_EQ(m_platform.messages.size(), 3u);
  EXPECT_EQ(m_platform.messages[2].text,
            "Can not open source file!!\n" + m_dir.Path("folder") + ": Is a directory");
  m_platform.messages.pop_back();

  Choose(WriteSource("empty", {}));
  ASSERT_EQ(m_platform.messages.size(), 3u);
  EXPECT_EQ(m_platform.messages[2].text,
            "Bad or unsuported source file, or bad selected source type for input file!!\n" +
                m_dir.Path("empty") + ": the file is empty");
  ExpectConvertEnabled(false);

  // Exactly 2 MiB is loaded; a line of spaces fits no type well.
  Choose(WriteSource("max", std::vector<std::uint8_t>(2'097'152, ' ')));
  ASSERT_EQ(m_platform.messages.size(), 4u);
  EXPECT_NE(m_platform.messages[3].text.find("Bad or unsuported source file"), std::string::npos);
  EXPECT_EQ(m_dialog.SourceSize(), 2'097'152u);
}

TEST_F(ConverterDlgTest, CancelledFileDialogChangesNothing) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2))));
  const std::string proposal = m_dialog.DestPath();
  m_platform.fileAnswers.push_back(std::nullopt);
  m_dialog.OnBrowseSource();
  EXPECT_EQ(m_dialog.DestPath(), proposal);
  EXPECT_EQ(m_platform.lists[kCtlSourceTypes].size(), 4u);
  ExpectConvertEnabled(true);
}

TEST_F(ConverterDlgTest, DestinationChangesStartFromTheCurrentProposal) {
  Choose(WriteSource("plu.plu", WriteImage(0, testing::NumberedRecords(3))));
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("plu.new.plu"));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(11);  // mask "PLU___PR.000"
  m_dialog.OnDestTypeChanged();
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("PLU___PR.000"));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(0);
  m_dialog.OnDestTypeChanged();
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("PLU___PR.plu"));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(9);
  m_dialog.OnDestTypeChanged();
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("PLU___PR.csv"));
  EXPECT_EQ(m_platform.texts[kCtlDestPath], m_dir.Path("PLU___PR.csv"));
}

TEST_F(ConverterDlgTest, ConvertRunsAndReturnsToIdle) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(3))));
  int stopIconsSeen = 0;
  m_platform.onPump = [&] { stopIconsSeen += m_platform.icons[kCtlExit] == kIconStop; };
  m_dialog.OnConvert();
  EXPECT_TRUE(m_platform.messages.empty());
  EXPECT_EQ(m_platform.progressMaximum, 3);
  EXPECT_EQ(m_platform.progressPositions, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(stopIconsSeen, 3);
  EXPECT_EQ(m_platform.icons[kCtlExit], kIconExit);
  EXPECT_EQ(m_dialog.RunStateValue(), CConverterDlg::kIdle);
  EXPECT_EQ(testing::ReadFileBytes(m_dir.Path("items.plu")).size(), 63000u);
}

TEST_F(ConverterDlgTest, ProgressIsShownAtMostEverySixteenMilliseconds) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(10))));
  m_tick = 5;  // records come every 5 ms
  m_dialog.OnConvert();
  // Every fourth record, the last one at the end, then the bar goes back to 0.
  EXPECT_EQ(m_platform.progressPositions, (std::vector<int>{0, 4, 8, 10}));
}

TEST_F(ConverterDlgTest, TheClockIsLookedAtEveryFewRecords) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(100))));
  m_dialog.SetRecordsPerClockLook(CConverterDlg::kRecordsPerClockLook);
  m_dialog.OnConvert();
  // 20 ms pass per look, one look per 32 records; the end shows the rest.
  EXPECT_EQ(m_platform.progressPositions, (std::vector<int>{0, 32, 64, 96, 100}));
  EXPECT_EQ(m_dialog.RunStateValue(), CConverterDlg::kIdle);
}

TEST_F(ConverterDlgTest, CommandsDuringARun) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(5))));
  const std::string proposal = m_dialog.DestPath();
  int pump = 0;
  m_platform.onPump = [&] {
    if (++pump != 2) return;
    m_dialog.OnConvert();  // ignored
    m_platform.fileAnswers.push_back(m_dir.Path("items.csv"));
    m_dialog.OnBrowseSource();  // ignored: the image is in use
    m_dialog.OnConfig();        // ignored
    m_platform.selection[kCtlDestTypes] = 3;
    m_dialog.OnDestTypeChanged();  // put back
    m_dialog.OnExitOrStop();       // a stop request, not an exit
    EXPECT_EQ(m_dialog.RunStateValue(), CConverterDlg::kStopRequested);
    m_dialog.OnExitOrStop();
    EXPECT_EQ(m_dialog.RunStateValue(), CConverterDlg::kStopRequested);
  };
  m_dialog.OnConvert();
  EXPECT_EQ(m_platform.ended, 0);
  EXPECT_EQ(m_platform.fileDialogs, 1);
  EXPECT_EQ(m_platform.csvDialogs, 0);
  EXPECT_EQ(m_platform.selection[kCtlDestTypes], 0);
  EXPECT_EQ(m_dialog.DestPath(), proposal);
  EXPECT_TRUE(m_platform.messages.empty());  // a stop shows nothing
  // The bar ends full, as the records before the stop were written.
  EXPECT_EQ(m_platform.progressPositions, (std::vector<int>{0, 1, 2, 5}));
  EXPECT_EQ(m_platform.icons[kCtlExit], kIconExit);
  // The stopped destination was finalized: padded to its size class.
  EXPECT_EQ(testing::ReadFileBytes(proposal).size(), 63000u);

  m_platform.onPump = nullptr;
  m_dialog.OnConfig();
  EXPECT_EQ(m_platform.csvDialogs, 1);
  m_dialog.OnExitOrStop();
  EXPECT_EQ(m_platform.ended, 1);
}

TEST_F(ConverterDlgTest, FailedRunsShowTheirMessage) {
  std::vector<PLURecord> records = testing::NumberedRecords(3);
  records[1].pluNumber = 1001;
  Choose(WriteSource("high.csv", WriteImage(9, records)));
  m_dialog.OnConvert();
  ASSERT_EQ(m_platform.messages.size(), 1u);
  // The second line names the PLU, the limit and the records not written.
  EXPECT_EQ(m_platform.messages[0].text,
            "Maximal PLU count for selected destination type reached.\n"
            "PLU 1001 is above 1,000, the largest PLU number type 0 holds: 2 records from it on "
            "were not written, those before it were.");
  EXPECT_EQ(m_platform.messages[0].caption, "Error");
  EXPECT_FALSE(m_platform.messages[0].errorIcon);
  // The bar ends full, as after a normal run: the records before it were written.
  EXPECT_EQ(m_platform.progressPositions, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(m_platform.icons[kCtlExit], kIconExit);

  std::filesystem::create_directory(m_dir.Path("blocked.plu"));  // the proposal is a folder
  Choose(WriteSource("blocked.csv", WriteImage(9, testing::NumberedRecords(1))));
  m_dialog.OnConvert();
  ASSERT_EQ(m_platform.messages.size(), 2u);
  EXPECT_EQ(m_platform.messages[1].text,
            "File open error!!\n" + m_dir.Path("blocked.plu") + ": not a regular file");
  EXPECT_TRUE(m_platform.messages[1].errorIcon);
  EXPECT_EQ(m_dialog.RunStateValue(), CConverterDlg::kIdle);
  // The status line names the file and the system's reason.
  EXPECT_EQ(m_platform.runStatus,
            "File open error!! " + m_dir.Path("blocked.plu") + ": not a regular file");
}

TEST_F(ConverterDlgTest, ThePreviewShowsTheChosenTypesFirstRecords) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(30))));
  // The best bid, CSV, is chosen: its records read as they should.
  ASSERT_EQ(m_platform.preview.rows.size(), CConverterDlg::kPreviewRecords);
  // Its columns titled as people name the fields.
  EXPECT_EQ(m_platform.preview.columns[0], "PLU");
  EXPECT_EQ(m_platform.preview.columns[1], "Name");
  EXPECT_EQ(m_platform.preview.columns[3], "Price");
  EXPECT_EQ(m_platform.preview.rows[2][1], "Item 3");
  EXPECT_EQ(m_platform.preview.rows[2][3], "3.00");  // price
  // It says that it shows a part of the file; a file shown whole says nothing.
  EXPECT_EQ(m_platform.texts[kCtlPreviewCount], "20 of 30 records shown");
  Choose(WriteSource("few.csv", WriteImage(9, testing::NumberedRecords(3))));
  EXPECT_EQ(m_platform.texts[kCtlPreviewCount], "");
  Choose(m_dir.Path("items.csv"));

  // Read as TxtPlexa the same file shows garbage before anything is written.
  const PlatformTable csv = m_platform.preview;
  m_platform.selection[kCtlSourceTypes] = 0;
  m_dialog.OnSourceTypeChanged();
  EXPECT_NE(m_platform.preview.rows[2], csv.rows[2]);

  // An unreadable choice clears it.
  Choose(WriteSource("noise.bin", {1, 2, 3}));
  EXPECT_TRUE(m_platform.preview.rows.empty());
}

TEST_F(ConverterDlgTest, TheStatusLineSaysWhatTheRunDidAndWhatItLost) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(1234))));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(9);
  m_dialog.OnDestTypeChanged();
  m_dialog.OnConvert();
  EXPECT_EQ(m_platform.runStatus, "1,234 PLUs converted to " + m_dir.Path("items.new.csv"));
  EXPECT_FALSE(m_platform.detailsShown);

  // Type 13 holds names of 20 characters: a longer one is cut.
  Choose(WriteSource("long.csv",
                     WriteImage(9, {MakeRecord(5, "A name of thirty characters...", 1, 0, "")})));
  EXPECT_EQ(m_platform.runStatus, "");  // the last run was about another file
  m_platform.selection[kCtlDestTypes] = DestIndexOf(13);
  m_dialog.OnDestTypeChanged();
  m_dialog.OnConvert();
  EXPECT_EQ(m_platform.runStatus, "1 PLU converted to " + m_dir.Path("PLU___PR.000") + "; 1 loss");
  EXPECT_TRUE(m_platform.detailsShown);
  m_dialog.OnLossDetails();
  ASSERT_EQ(m_platform.lossTable.rows.size(), 1u);
  EXPECT_EQ(m_platform.lossTable.rows[0],
            (std::vector<std::string>{"1", "5", "Name", "cut", "A name of thirty characters...",
                                      "A name of thirty cha", "type 13 keeps 20 characters"}));
  EXPECT_EQ(m_platform.detailsHelp, "details");
  EXPECT_NE(m_platform.lossJson.find("\"kind\": \"cut\""), std::string::npos);
}

// A chosen file shows the CSV options it was written with; options the user
// stores read it anew: the lists, the choice of type and the preview always
// show what a run would read, and the run reads it so.
TEST_F(ConverterDlgTest, TheFileShowsItsOptionsAndNewOptionsReadItAnew) {
  const std::string line = "7,A,1.00,0,0,1,1,1,1,1,1,8,2,0,8590000000017,25.000\r\n";
  const std::string source =
      WriteSource("c.csv", std::vector<std::uint8_t>(line.begin(), line.end()));
  Choose(source);
  // The CSV dialog shows what the file is read with; what the user stored stays.
  EXPECT_EQ(m_options.ShownOptions().itemSeparator, ',');
  EXPECT_EQ(m_options.GetItemSeparator(), ';');
  EXPECT_EQ(m_platform.texts[kCtlStatusLabel],
            "Conversion Status:  CSV options from the file: item separator comma");
  ASSERT_GE(m_dialog.SourceSel(), 0);
  EXPECT_EQ(m_dialog.SourceTypeAt(m_dialog.SourceSel()), 9);
  ASSERT_EQ(m_platform.preview.rows.size(), 1u);
  EXPECT_EQ(m_platform.preview.rows[0][1], "A");

  // The user stores semicolon: nothing fits well, so nothing is chosen, and
  // the dialog says so in the words of the command line.
  testing::FakeCsvPlatform csvDialog;
  auto store = [&](int itemSeparator) {
    m_platform.csvDialogAction = [&, itemSeparator] {
      m_options.OnInitDialog(csvDialog);
      csvDialog.radios[CCsvConfigDlg::kItemGroup] = itemSeparator;
      m_options.OnOK(csvDialog);
    };
  };
  store(1);
  m_dialog.OnConfig();
  EXPECT_EQ(m_dialog.SourceSel(), -1);
  EXPECT_TRUE(m_platform.preview.rows.empty());
  ExpectConvertEnabled(false);
  ASSERT_FALSE(m_platform.messages.empty());
  EXPECT_EQ(m_platform.messages.back().text,
            "Bad or unsuported source file, or bad selected source type for input file!!\n"
            "closest fit: type 9 \"CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)\", confidence 10 of 100; "
            "line 1 has 1 item, type 9 has 16");
  EXPECT_EQ(m_platform.texts[kCtlStatusLabel],
            "Conversion Status:  the file looks comma-separated  closest fit: type 9 \"CSV "
            "(Orvik-K5 Plexa, K7a, K2a/b Pokko)\", confidence 10 of 100; line 1 has 1 item, type 9 "
            "has 16");

  // Back to comma: chosen again, and the run reads what the preview shows.
  store(0);
  m_dialog.OnConfig();
  ASSERT_GE(m_dialog.SourceSel(), 0);
  EXPECT_EQ(m_platform.preview.rows[0][1], "A");
  m_dialog.OnConvert();
  const std::vector<PLURecord> written =
      testing::ReadImage(0, testing::ReadFileBytes(m_dir.Path("c.plu")));
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(std::uint32_t{written[0].pluNumber}, 7u);
  EXPECT_EQ(testing::NameOf(written[0]), "A");

  // Cancelled: nothing is read anew.
  m_platform.csvDialogAction = nullptr;
  const std::size_t messages = m_platform.messages.size();
  m_dialog.OnConfig();
  EXPECT_EQ(m_platform.messages.size(), messages);
  EXPECT_GE(m_dialog.SourceSel(), 0);
}

// What a dialog shows of a source and writes from it into CSV.
struct SourceSeen {
  std::vector<std::vector<std::string>> preview;
  std::string written;
  std::uint64_t losses = 0;
};

SourceSeen SeeSource(FakeMainPlatform& platform, CConverterDlg& dialog, const std::string& source,
                     const std::string& destination) {
  platform.fileAnswers.push_back(source);
  dialog.OnBrowseSource();
  SourceSeen seen;
  seen.preview = platform.preview.rows;
  for (int i = 0; i < CConverterDlg::kListCapacity && dialog.DestTypeAt(i) >= 0; ++i) {
    if (dialog.DestTypeAt(i) == kCsvType) platform.selection[kCtlDestTypes] = i;
  }
  dialog.OnDestTypeChanged();
  platform.destinationAnswers.push_back(destination);
  dialog.OnBrowseDestination();
  dialog.OnConvert();
  seen.written = ReadFileText(destination);
  seen.losses = dialog.LastReport().EventCount();
  return seen;
}

// The options a file shows are that file's: a register image chosen after a
// UTF-8, comma-separated CSV with quotes, whose options the user may even
// have confirmed with OK, reads exactly as in a fresh dialog. An option the
// user stored that means nothing for the image's type (an encoding) is not
// applied to it, while the CSV still reads with it.
TEST_F(ConverterDlgTest, AFilesOptionsStayWithThatFile) {
  const std::string image =
      WriteSource("items.plu", WriteImage(5, {MakeRecord(1, "Chlieb tmav\xFD", 120, 5000, "17"),
                                              MakeRecord(2,
                                                         "Syr, \xFA"
                                                         "den\xFD",
                                                         250, 3000, "24")}));
  const std::string csv = m_dir.Path("sheet.csv");
  WriteFileText(csv,
                "1,Chlieb tmav\xC3\xBD,1.2,0,0,0,0,0,1,1,0,8,0,0,17,5\r\n"
                "2,\"Syr, \xC3\xBA"
                "den\xC3\xBD\",2.5,0,0,0,0,0,1,1,0,8,0,0,24,3\r\n");
  FakeMainPlatform freshPlatform;
  CCsvConfigDlg freshOptions;
  CConverterDlg fresh(freshPlatform, BuiltinCountryRules(), freshOptions);
  fresh.SetCountryPlaces(m_dir.Path("modules"), m_dir.Path("config/tarvex/country"));
  fresh.OnInitDialog();
  const SourceSeen expected = SeeSource(freshPlatform, fresh, image, m_dir.Path("fresh.csv"));
  ASSERT_GE(expected.preview.size(), 2u);
  EXPECT_EQ(expected.preview[1][1],
            "Syr, \xC3\xBA"
            "den\xC3\xBD");
  EXPECT_EQ(expected.losses, 0u);

  testing::FakeCsvPlatform csvDialog;
  auto leave = [&] {
    m_platform.csvDialogAction = [&] {
      m_options.OnInitDialog(csvDialog);
      m_options.OnOK(csvDialog);
    };
  };
  struct Case {
    const char* what;
    bool confirmed;  // OK pressed in the CSV dialog with what the CSV showed
  };
  for (const Case& c : {Case{"chosen after the CSV", false}, Case{"after OK", true}}) {
    SCOPED_TRACE(c.what);
    Choose(csv);
    EXPECT_EQ(m_platform.texts[kCtlStatusLabel],
              "Conversion Status:  CSV options from the file: encoding UTF-8, item separator "
              "comma, string separator quotes, 1 decimals, decimal separator used");
    ASSERT_EQ(m_platform.preview.rows.size(), 2u);
    EXPECT_EQ(m_platform.preview.rows[1][1],
              "Syr, \xC3\xBA"
              "den\xC3\xBD");
    if (c.confirmed) {
      leave();
      m_dialog.OnConfig();
      EXPECT_EQ(m_platform.preview.rows[1][1],
                "Syr, \xC3\xBA"
                "den\xC3\xBD");
    }
    const SourceSeen seen = SeeSource(m_platform, m_dialog, image, m_dir.Path("after.csv"));
    EXPECT_EQ(seen.preview, expected.preview);
    EXPECT_EQ(seen.written, expected.written);
    EXPECT_EQ(seen.losses, 0u);
    EXPECT_EQ(m_platform.texts[kCtlStatusLabel], "Conversion Status:");
  }

  // The user stores UTF-8 and a comma: the comma ends the names of the
  // image as it ends every text field, the encoding means nothing there.
  m_platform.csvDialogAction = [&] {
    m_options.OnInitDialog(csvDialog);
    csvDialog.radios[CCsvConfigDlg::kEncodingGroup] = 1;
    csvDialog.radios[CCsvConfigDlg::kItemGroup] = 0;
    m_options.OnOK(csvDialog);
  };
  m_dialog.OnConfig();
  EXPECT_EQ(m_options.Options().encoding, TextEncoding::kUtf8);
  Choose(image);
  ASSERT_GE(m_platform.preview.rows.size(), 2u);
  EXPECT_EQ(m_platform.preview.rows[0][1], "Chlieb tmav\xC3\xBD");
  EXPECT_EQ(m_platform.preview.rows[1][1], "Syr");
  Choose(csv);
  ASSERT_EQ(m_platform.preview.rows.size(), 2u);
  EXPECT_EQ(m_platform.preview.rows[0][1], "Chlieb tmav\xC3\xBD");
}

TEST_F(ConverterDlgTest, HelpConfigAndAboutReachTheirDialogs) {
  m_dialog.OnHelp();
  m_dialog.OnConfig();
  m_dialog.OnAbout();
  m_dialog.OnAbout();
  EXPECT_EQ(m_platform.helpRequests, 1);
  EXPECT_EQ(m_platform.csvDialogs, 1);
  EXPECT_EQ(m_platform.aboutDialogs, 2);
}

TEST_F(ConverterDlgTest, TheCountryChosenAppliesAtOnce) {
  const std::string modules = m_dir.Path("modules");
  const std::string setting = m_dir.Path("config/tarvex/country");
  std::filesystem::create_directory(modules);
  for (const char* name : {"nomu_SK.dll", "nomu_PL.dll", "nomu_S.dll", "readme"}) {
    WriteFileText(modules + "/" + name, "");
  }
  m_dialog.SetCountryPlaces(modules, setting);
  const std::string source = WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2)));
  Choose(source);

  // Cancelled: nothing is written. The countries by name.
  m_dialog.OnChooseCountry();
  ASSERT_EQ(m_platform.listChoices.size(), 1u);
  EXPECT_EQ(m_platform.listChoices[0],
            (std::vector<std::string>{"None: the built-in rules", "Poland (PL)", "Slovakia (SK)"}));
  EXPECT_EQ(m_platform.listCurrent[0], 0);
  EXPECT_FALSE(std::filesystem::exists(setting));
  EXPECT_TRUE(m_platform.messages.empty());
  EXPECT_TRUE(m_platform.restarts.empty());

  // Chosen: saved, and the program starts again with the source chosen.
  m_platform.listAnswer = 2;
  m_dialog.OnChooseCountry();
  EXPECT_EQ(ReadFileText(setting), "SK\n");
  EXPECT_EQ(m_platform.listCurrent.back(), 0);
  EXPECT_EQ(m_platform.restarts, std::vector<std::string>{source});
  // Had the start failed, the next start takes it.
  ASSERT_EQ(m_platform.messages.size(), 1u);
  EXPECT_EQ(m_platform.messages[0].text, "From its next start Tarvex uses the module of SK.");

  // The current choice is preselected; None clears it, and the built-in
  // rules in use are already none: no new start.
  m_platform.listAnswer = 0;
  m_dialog.OnChooseCountry();
  EXPECT_EQ(m_platform.listCurrent.back(), 2);
  EXPECT_EQ(ReadFileText(setting), "");
  EXPECT_EQ(m_platform.restarts.size(), 1u);

  // A setting that cannot be written says where and why.
  WriteFileText(m_dir.Path("blocked"), "");
  m_dialog.SetCountryPlaces(modules, m_dir.Path("blocked/tarvex/country"));
  m_platform.listAnswer = 1;
  m_dialog.OnChooseCountry();
  EXPECT_TRUE(m_platform.messages.back().errorIcon);
  EXPECT_NE(m_platform.messages.back().text.find(m_dir.Path("blocked")), std::string::npos)
      << m_platform.messages.back().text;
}

// Types that fit a file equally well: none is chosen, and the status line
// says which and why.
TEST_F(ConverterDlgTest, TiedTypesAreLeftToTheUser) {
  // A TxtPlexa line that types 6 and 7 read alike: the extra number's item
  // is as wide as neither writer makes it.
  const std::string line = "1;A;1.00;0010111082;08590000000017;25.000\r\n";
  Choose(WriteSource("t.prs", std::vector<std::uint8_t>(line.begin(), line.end())));
  EXPECT_EQ(m_dialog.SourceSel(), -1);
  ExpectConvertEnabled(false);
  EXPECT_NE(m_platform.texts[kCtlStatusLabel].find(
                "the file fits types 6 and 7 equally well (confidence 100); choose one"),
            std::string::npos)
      << m_platform.texts[kCtlStatusLabel];
  // Choosing one is the user's --from.
  m_platform.selection[kCtlSourceTypes] = 0;
  m_dialog.OnSourceTypeChanged();
  ExpectConvertEnabled(true);
  EXPECT_GE(m_dialog.DestSel(), 0);
}

TEST_F(ConverterDlgTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2))));
  const std::string proposal = m_dialog.DestPath();
  testing::WriteFileText(proposal, "PRECIOUS\n");
  m_dialog.OnConvert();  // No is the default answer
  ASSERT_EQ(m_platform.questions.size(), 1u);
  EXPECT_EQ(m_platform.questions[0], proposal + " exists already.\nDo you want to replace it?");
  EXPECT_EQ(testing::ReadFileText(proposal), "PRECIOUS\n");
  EXPECT_EQ(m_dialog.RunStateValue(), CConverterDlg::kIdle);

  m_platform.replaceAnswers.push_back(true);
  m_dialog.OnConvert();
  EXPECT_EQ(testing::ReadFileBytes(proposal).size(), 63000u);
}

// A table is replaced only when the user says so, asked once the new one is
// made: the question says what changes and warns of what looks like damage,
// Cancel the default. A replaced table is kept as a numbered backup, named
// in the status line.
TEST_F(ConverterDlgTest, TheReplaceQuestionSaysWhatChangesAndWarnsOfDamage) {
  std::vector<PLURecord> records;
  for (std::uint32_t n = 1; n <= 5; ++n) {
    records.push_back(MakeRecord(n, "Item " + std::to_string(n), 100 * n, 2500 * n, ""));
  }
  Choose(WriteSource("new.csv", WriteImage(9, records)));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(9);
  m_dialog.OnDestTypeChanged();
  const std::string master = m_dir.Path("master.csv");
  m_platform.destinationAnswers.push_back(master);
  m_dialog.OnBrowseDestination();
  for (PLURecord& r : records) r.stock /= 1000;  // the master before a German spreadsheet
  WriteFileBytes(master, WriteImage(9, records));
  const std::vector<std::uint8_t> before = testing::ReadFileBytes(master);

  m_dialog.OnConvert();  // Cancel
  ASSERT_EQ(m_platform.questions.size(), 1u);
  EXPECT_EQ(m_platform.questions[0],
            master +
                " exists already: 0 items added, 0 removed, 5 changed: Stock 5.\n"
                "This looks like damage: Stock 1000x in 5 of 5 items: a spreadsheet that reads '.' "
                "as a thousands separator?\nDo you want to replace it all the same?");
  EXPECT_EQ(testing::ReadFileBytes(master), before);
  EXPECT_TRUE(m_platform.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(master + ".~1~"));
  EXPECT_EQ(m_dialog.RunStateValue(), CConverterDlg::kIdle);

  m_platform.replaceAnswers.push_back(true);
  m_dialog.OnConvert();
  EXPECT_EQ(testing::ReadFileBytes(master + ".~1~"), before);
  EXPECT_NE(testing::ReadFileBytes(master), before);
  EXPECT_NE(m_platform.runStatus.find("; the old file kept as " + master + ".~1~"),
            std::string::npos)
      << m_platform.runStatus;

  // The same table again: nothing that looks like damage.
  m_platform.replaceAnswers.push_back(true);
  m_dialog.OnConvert();
  ASSERT_EQ(m_platform.questions.size(), 3u);
  EXPECT_EQ(m_platform.questions[2], master +
                                         " exists already: 0 items added, 0 removed, 0 changed.\n"
                                         "Do you want to replace it?");
  EXPECT_TRUE(std::filesystem::exists(master + ".~2~"));
}

// The check box beside the destination keeps its state with the country
// setting; without it, a replaced file is kept nowhere.
TEST_F(ConverterDlgTest, TheBackupCheckBoxIsRememberedAndObeyed) {
  const std::string setting = m_dir.Path("config/tarvex/country");
  m_dialog.SetCountryPlaces(m_dir.Path("modules"), setting);
  m_dialog.OnInitDialog();
  EXPECT_TRUE(m_platform.checked[kCtlKeepBackup]);  // kept by default
  m_platform.checked[kCtlKeepBackup] = false;
  m_dialog.OnKeepBackupChanged();
  EXPECT_EQ(ReadFileText(m_dir.Path("config/tarvex/backup")), "none\n");

  testing::FakeMainPlatform platform;
  CConverterDlg fresh(platform, BuiltinCountryRules(), m_options);
  fresh.SetCountryPlaces(m_dir.Path("modules"), setting);
  fresh.OnInitDialog();
  EXPECT_FALSE(platform.checked[kCtlKeepBackup]);

  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2))));
  const std::string proposal = m_dialog.DestPath();
  WriteFileText(proposal, "PRECIOUS\n");
  m_platform.replaceAnswers.push_back(true);
  m_dialog.OnConvert();
  EXPECT_EQ(m_platform.questions.back(), proposal + " exists already.\nDo you want to replace it?");
  EXPECT_NE(ReadFileText(proposal), "PRECIOUS\n");
  EXPECT_FALSE(std::filesystem::exists(proposal + ".~1~"));
}

TEST_F(ConverterDlgTest, ANewSourceKeepsTheDestinationTypeAndClearsTheRunsStatus) {
  Choose(WriteSource("a.plu", WriteImage(0, testing::NumberedRecords(3))));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(13);
  m_dialog.OnDestTypeChanged();
  m_dialog.OnConvert();
  EXPECT_FALSE(m_platform.runStatus.empty());
  // Another file: the type chosen stays, its name is proposed for the new
  // file's folder, and what the run said is gone.
  const std::string other = m_dir.Path("other");
  std::filesystem::create_directory(other);
  Choose(WriteSource("other/b.plu", WriteImage(0, testing::NumberedRecords(2))));
  EXPECT_EQ(m_dialog.DestTypeAt(m_platform.selection[kCtlDestTypes]), 13);
  EXPECT_EQ(m_dialog.DestPath(), other + "/PLU___PR.000");
  EXPECT_EQ(m_platform.runStatus, "");
  EXPECT_FALSE(m_platform.detailsShown);
  // After an OrvikB file, whose export locks the destination to type 17,
  // which no other source is written as: the first type again.
  Choose(WriteSource("b.dat", WriteImage(19, testing::NumberedRecords(3))));
  Choose(m_dir.Path("a.plu"));
  EXPECT_EQ(m_platform.selection[kCtlDestTypes], 0);
}

TEST_F(ConverterDlgTest, TheDestinationCanBeChosen) {
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2))));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(9);
  m_dialog.OnDestTypeChanged();
  m_platform.destinationAnswers.push_back(m_dir.Path("elsewhere.csv"));
  m_dialog.OnBrowseDestination();
  ASSERT_EQ(m_platform.saveDialogs.size(), 1u);
  EXPECT_EQ(m_platform.saveDialogs[0].second, "*.csv");  // the type's mask
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("elsewhere.csv"));
  m_dialog.OnConvert();
  EXPECT_TRUE(m_platform.questions.empty());  // a new file: nothing to ask
  EXPECT_EQ(testing::ReadFileBytes(m_dir.Path("elsewhere.csv")),
            testing::ReadFileBytes(m_dir.Path("items.csv")));

  m_dialog.OnBrowseDestination();  // cancelled: the path stays
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("elsewhere.csv"));
}

// The cells of the preview's first row under the column `title`.
std::string PreviewCell(const PlatformTable& preview, const std::string& title) {
  const auto column = std::find(preview.columns.begin(), preview.columns.end(), title);
  if (column == preview.columns.end() || preview.rows.empty()) return "(none)";
  return preview.rows[0][static_cast<std::size_t>(column - preview.columns.begin())];
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A titled source shows above the preview what each column holds; the user
// changes a column's match as in a spreadsheet's import, for that file only.
TEST_F(ConverterDlgTest, ColumnsOfATitledSourceAreShownAndMatchedByHand) {
  const std::string source =
      WriteSource("prices.csv", Bytes("Price;PLU;Name;Supplier\r\n1.20;7;Bread;Mill\r\n"));
  Choose(source);
  const std::string line = m_platform.texts[kCtlColumns];
  EXPECT_EQ(
      line.substr(0, line.find(';')),
      "Columns: Price \u2192 Price, PLU \u2192 PLU, Name \u2192 Name, Supplier \u2192 ignored");
  EXPECT_NE(line.find("; not in the file (as a new record has them): Flag 6, Flag 7,"),
            std::string::npos)
      << line;
  EXPECT_TRUE(m_platform.Enabled(kCtlColumnsButton));
  EXPECT_EQ(PreviewCell(m_platform.preview, "PLU"), "7");
  EXPECT_EQ(PreviewCell(m_platform.preview, "Price"), "1.20");
  ExpectConvertEnabled(true);

  // The supplier's column holds the name; the name's column then none.
  m_platform.listAnswers = {3, 1};
  m_dialog.OnColumns();
  ASSERT_EQ(m_platform.listChoices.size(), 2u);
  EXPECT_EQ(m_platform.listChoices[0],
            (std::vector<std::string>{"Price", "PLU", "Name", "Supplier"}));
  EXPECT_EQ(m_platform.listChoices[1][1], "Name");
  EXPECT_EQ(m_platform.listChoices[1].back(), "ignored");
  EXPECT_EQ(m_platform.listCurrent[1], 16);  // Supplier holds nothing yet
  EXPECT_NE(m_platform.texts[kCtlColumns].find("Name \u2192 ignored, Supplier \u2192 Name"),
            std::string::npos)
      << m_platform.texts[kCtlColumns];
  EXPECT_EQ(PreviewCell(m_platform.preview, "Name"), "Mill");
  EXPECT_EQ(m_dialog.DestPath(), m_dir.Path("prices.plu"));

  // Chosen anew, the file shows its columns as its titles say.
  Choose(source);
  EXPECT_EQ(PreviewCell(m_platform.preview, "Name"), "Bread");

  // A file without titles has no columns line.
  Choose(WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(2))));
  EXPECT_EQ(m_platform.texts[kCtlColumns], "");
  EXPECT_FALSE(m_platform.Enabled(kCtlColumnsButton));
}

// A sheet without PLU numbers is no master: the run is refused, naming update.
TEST_F(ConverterDlgTest, ASheetWithoutPluNumbersIsNotConverted) {
  Choose(WriteSource("prices.csv", Bytes("Name;Price\r\nBread;1.20\r\n")));
  m_platform.messages.clear();
  m_dialog.OnConvert();
  ASSERT_EQ(m_platform.messages.size(), 1u);
  EXPECT_NE(m_platform.messages[0].text.find("to apply these columns to a master, use update"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(m_dialog.DestPath()));
}

// Items that are not what they claim: the preview marks the rows, Check
// shows every finding (and, with a destination chosen, what converting into
// it would lose) in the Details window without writing anything, and the
// status line counts them after a check and after a conversion.
TEST_F(ConverterDlgTest, DuplicatesAndCheckDigitsAreMarkedCheckedAndCounted) {
  const std::string source = WriteSource(
      "items.csv",
      WriteImage(9, {MakeRecord(1, "Rozok", 15, 0, "5901234123457"),
                     MakeRecord(2, "A name of thirty characters...", 15, 0, "5901234123458"),
                     MakeRecord(1, "Syr", 15, 0, "")}));
  Choose(source);
  ASSERT_EQ(m_platform.preview.rows.size(), 3u);
  ASSERT_EQ(m_platform.preview.columns.back(), "Check");
  EXPECT_EQ(m_platform.preview.rows[0].back(), "");
  EXPECT_EQ(m_platform.preview.rows[1].back(), "check digit");
  EXPECT_EQ(m_platform.preview.rows[2].back(), "duplicate PLU number");
  EXPECT_TRUE(m_platform.Enabled(kCtlCheck));
  EXPECT_EQ(m_platform.texts[kCtlCheck], "C&heck");

  // Into CSV nothing more is lost; into type 13 the long name is cut too.
  m_platform.selection[kCtlDestTypes] = DestIndexOf(9);
  m_dialog.OnDestTypeChanged();
  m_dialog.OnCheck();
  EXPECT_EQ(m_platform.runStatus,
            "items.csv checked; 2 losses; 2 duplicates or wrong check digits");
  EXPECT_TRUE(m_platform.detailsShown);
  EXPECT_EQ(m_platform.detailsTitle, "Check of items.csv");
  ASSERT_EQ(m_platform.lossTable.rows.size(), 2u);
  EXPECT_EQ(m_platform.lossTable.rows[0],
            (std::vector<std::string>{"2", "2", "Bar code", "check digit", "05901234123458", "",
                                      "EAN-13: check digit 7 expected"}));
  EXPECT_EQ(m_platform.lossTable.rows[1],
            (std::vector<std::string>{"3", "1", "PLU", "duplicate PLU number", "1", "",
                                      "also record 1"}));
  m_platform.selection[kCtlDestTypes] = DestIndexOf(13);
  m_dialog.OnDestTypeChanged();
  m_dialog.OnCheck();
  EXPECT_EQ(m_platform.runStatus,
            "items.csv checked; 3 losses; 2 duplicates or wrong check digits");
  EXPECT_EQ(m_platform.lossTable.rows.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(m_dialog.DestPath()));
  EXPECT_EQ(m_dialog.RunStateValue(), CConverterDlg::kIdle);

  m_dialog.OnConvert();
  EXPECT_EQ(m_platform.runStatus, "3 PLUs converted to " + m_dialog.DestPath() +
                                      "; 3 losses; 2 duplicates or wrong check digits");

  // A clean table says so, and opens nothing.
  Choose(WriteSource("clean.csv", WriteImage(9, {MakeRecord(1, "Rozok", 15, 0, "96385074")})));
  EXPECT_NE(m_platform.preview.columns.back(), "Check");
  m_platform.lossTable = {};
  m_dialog.OnCheck();
  EXPECT_EQ(m_platform.runStatus, "clean.csv checked: nothing found");
  EXPECT_FALSE(m_platform.detailsShown);
  EXPECT_TRUE(m_platform.lossTable.rows.empty());
}

// A source replaced on disk after it was chosen is read again before any
// command reads it, and that click does nothing else: the user sees the
// new file first.
TEST_F(ConverterDlgTest, ASourceChangedOnDiskIsReadAgainBeforeACommandUsesIt) {
  const std::pair<const char*, void (CConverterDlg::*)()> commands[] = {
      {"Convert", &CConverterDlg::OnConvert},
      {"Check", &CConverterDlg::OnCheck},
      {"Compare", &CConverterDlg::OnCompare},
      {"Apply changes", &CConverterDlg::OnApplyChanges}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    const std::string source = WriteSource("items.csv", WriteImage(9, testing::NumberedRecords(5)));
    Choose(source);
    const std::string destination = m_dialog.DestPath();
    std::filesystem::remove(destination);
    // Replaced as `mv` does: a new file under the old name.
    WriteSource("new.csv", WriteImage(9, testing::NumberedRecords(2)));
    std::filesystem::rename(m_dir.Path("new.csv"), source);
    const int fileDialogs = m_platform.fileDialogs;
    (m_dialog.*command)();
    EXPECT_EQ(m_platform.fileDialogs, fileDialogs);  // no table asked for
    EXPECT_FALSE(std::filesystem::exists(destination));
    ASSERT_GE(m_platform.selection[kCtlSourceTypes], 0);
    EXPECT_EQ(m_platform.lists[kCtlSourceTypes][m_platform.selection[kCtlSourceTypes]],
              "CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)   (2 PLUs)");
    EXPECT_NE(m_platform.texts[kCtlStatusLabel].find(
                  "the source changed since it was chosen: read again"),
              std::string::npos);
    EXPECT_EQ(m_dialog.DestPath(), destination);
  }
  // The next click converts what the file holds now, and says nothing of a change.
  m_dialog.OnConvert();
  EXPECT_EQ(m_dialog.LastReport().recordsWritten, 2u);
  EXPECT_EQ(m_platform.texts[kCtlStatusLabel].find("the source changed"), std::string::npos);
  // Written over in place with the same bytes: its modification time tells.
  const std::string source = m_dir.Path("items.csv");
  std::filesystem::last_write_time(
      source, std::filesystem::last_write_time(source) + std::chrono::seconds(2));
  m_dialog.OnConvert();
  EXPECT_NE(m_platform.texts[kCtlStatusLabel].find("the source changed"), std::string::npos);
}

}  // namespace
}  // namespace tarvex

/*
 * Runs the logic of CCsvConfigDlg without a window. A test opens the dialog with OnInitDialog on a
 * FakeCsvPlatform, changes the fake's radios and check as a user's clicks would, then closes it
 * with OnOK or OnCancel. One CCsvConfigDlg can outlive several openings, so a new fake passed to
 * the same object stands for the dialog opened again. The getters and Options() give what is
 * stored, while ShownOptions() gives what the dialog shows for the current source.
 */
#include "app/csv_config_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/mnemonics.h"
#include "tests/app/fake_platform.h"

namespace tarvex {
namespace {

using testing::FakeCsvPlatform;

TEST(CsvConfigDlgTest, StartsWithTheDefaults) {
  CCsvConfigDlg options;
  FakeCsvPlatform dialog;
  options.OnInitDialog(dialog);
  EXPECT_EQ(dialog.radios[CCsvConfigDlg::kItemGroup], 1);  // semicolon
  EXPECT_EQ(dialog.radios[CCsvConfigDlg::kStringGroup], 0);
  EXPECT_EQ(dialog.radios[CCsvConfigDlg::kDecimalsGroup], 2);
  EXPECT_TRUE(dialog.check);
  EXPECT_EQ(options.GetItemSeparator(), ';');
  EXPECT_EQ(options.GetStringSeparator(), 0);
  EXPECT_EQ(options.GetDecimalCount(), 2);
  EXPECT_EQ(options.GetLineEnd(), 13);
  EXPECT_TRUE(options.IgnoresDecimalSeparator());
  EXPECT_EQ(dialog.texts[kCsvWindow], "Propertis");
  EXPECT_EQ(dialog.texts[kCsvFrame], "CSV file configuration");
  // Every button has a letter of its own for Alt, the groups' titles where one is left.
  EXPECT_EQ(dialog.texts[kCsvCancel], "&Storno");
  EXPECT_EQ(dialog.texts[kCsvIgnoreSeparator], "&Ignore decimal separator");
  // Letters taken so far. The map is walked in ascending control id, so a clash is reported with
  // the text of the later control.
  std::vector<char> letters;
  for (const auto& [control, text] : dialog.texts) {
    // Titles of the window and its frame need no letter.
    if (control == kCsvWindow || control == kCsvFrame) continue;
    const char letter = MnemonicOf(text);
    const bool group = control == kCsvItemGroup || control == kCsvStringGroup ||
                       control == kCsvDecimalGroup || control == kCsvEncodingGroup;
    // A group title may go without a letter, but one that has a letter falls through and must not
    // share it.
    if (group && letter == '\0') continue;
    EXPECT_NE(letter, '\0') << text;
    // Counted before the push below, or each letter would find itself.
    EXPECT_EQ(std::count(letters.begin(), letters.end(), letter), 0) << text;
    letters.push_back(letter);
  }
}

TEST(CsvConfigDlgTest, OkStoresEveryChoice) {
  struct Case {
    int item, string, decimals;
    bool ignore;
    std::uint8_t itemSeparator, stringSeparator;
  };
  // Radio indexes go in, characters come out: item 0 gives a comma and 1 a semicolon; string 0
  // gives none, 1 the double and 2 the single quote. The decimals index is the count itself. The
  // rows take 0, 3 and 1, as 2 is the default tested above.
  const Case cases[] = {
      {0, 1, 0, false, ',', '"'}, {1, 2, 3, true, ';', '\''}, {1, 0, 1, false, ';', 0}};
  for (const Case& c : cases) {
    // New for each case, so that no choice stored by the row before can make this one pass.
    CCsvConfigDlg options;
    FakeCsvPlatform dialog;
    options.OnInitDialog(dialog);
    dialog.radios[CCsvConfigDlg::kItemGroup] = c.item;
    dialog.radios[CCsvConfigDlg::kStringGroup] = c.string;
    dialog.radios[CCsvConfigDlg::kDecimalsGroup] = c.decimals;
    dialog.check = c.ignore;
    options.OnOK(dialog);
    EXPECT_EQ(options.GetItemSeparator(), c.itemSeparator);
    EXPECT_EQ(options.GetStringSeparator(), c.stringSeparator);
    EXPECT_EQ(options.GetDecimalCount(), c.decimals);
    EXPECT_EQ(options.IgnoresDecimalSeparator(), c.ignore);
    const CsvOptions engine = options.Options();
    EXPECT_EQ(engine.itemSeparator, c.itemSeparator);
    EXPECT_EQ(engine.ignoreDecimalSeparator, c.ignore);
  }
}

TEST(CsvConfigDlgTest, CancelKeepsTheStoredChoicesForTheNextOpening) {
  CCsvConfigDlg options;
  FakeCsvPlatform first;
  options.OnInitDialog(first);
  // Each value differs from its default, so a Cancel that stored any of them would show in the
  // getters below.
  first.radios[CCsvConfigDlg::kItemGroup] = 0;
  first.radios[CCsvConfigDlg::kStringGroup] = 2;
  first.radios[CCsvConfigDlg::kDecimalsGroup] = 3;
  first.check = false;
  options.OnCancel(first);
  EXPECT_EQ(options.GetItemSeparator(), ';');
  EXPECT_EQ(options.GetStringSeparator(), 0);
  EXPECT_EQ(options.GetDecimalCount(), 2);
  EXPECT_TRUE(options.IgnoresDecimalSeparator());

  // A new fake starts with no radios set and the check off, so the values below can only come from
  // OnInitDialog.
  FakeCsvPlatform second;
  options.OnInitDialog(second);
  EXPECT_EQ(second.radios[CCsvConfigDlg::kItemGroup], 1);
  EXPECT_EQ(second.radios[CCsvConfigDlg::kDecimalsGroup], 2);
  EXPECT_TRUE(second.check);
}

// The dialog shows the options a source is read with; OK stores only what
// the user changed, so that what the file showed does not reach the next
// file; Cancel puts back what the dialog showed.
TEST(CsvConfigDlgTest, ASourcesOptionsAreShownButNotStored) {
  CCsvConfigDlg options;
  CsvOptions shown;
  shown.itemSeparator = ',';
  shown.stringSeparator = '"';
  shown.decimalCount = 1;
  shown.encoding = TextEncoding::kUtf8;
  // Has to come before OnInitDialog, which copies the options to show into the radios.
  options.ShowSourceOptions(shown);
  FakeCsvPlatform dialog;
  options.OnInitDialog(dialog);
  EXPECT_EQ(dialog.radios[CCsvConfigDlg::kItemGroup], 0);
  EXPECT_EQ(dialog.radios[CCsvConfigDlg::kStringGroup], 1);
  EXPECT_EQ(dialog.radios[CCsvConfigDlg::kDecimalsGroup], 1);
  EXPECT_EQ(dialog.radios[CCsvConfigDlg::kEncodingGroup], 1);

  // The only change: 1 was shown, 3 is chosen. OK therefore stores 3, while the comma, quote and
  // UTF-8 that were merely shown leave the stored semicolon, 0 and code page alone.
  dialog.radios[CCsvConfigDlg::kDecimalsGroup] = 3;
  options.OnOK(dialog);
  EXPECT_EQ(options.GetDecimalCount(), 3);  // changed by the user
  EXPECT_EQ(options.GetItemSeparator(), ';');
  EXPECT_EQ(options.GetStringSeparator(), 0);
  EXPECT_EQ(options.Options().encoding, TextEncoding::kCodePage);
  EXPECT_EQ(options.Options().outputEncoding, TextEncoding::kCodePage);
  // The source is read anew with everything the dialog shows.
  const CsvOptions reread = options.ShownOptions();
  EXPECT_EQ(reread.itemSeparator, ',');
  EXPECT_EQ(reread.stringSeparator, '"');
  EXPECT_EQ(reread.decimalCount, 3);
  EXPECT_EQ(reread.encoding, TextEncoding::kUtf8);
  EXPECT_EQ(reread.given, CsvOptions::kAllGiven);

  FakeCsvPlatform again;
  options.OnInitDialog(again);
  again.radios[CCsvConfigDlg::kItemGroup] = 1;
  again.radios[CCsvConfigDlg::kEncodingGroup] = 0;
  // The fake's radios change only when written to, so the 0 and 1 expected next prove that
  // OnCancel sets the controls back itself.
  options.OnCancel(again);
  EXPECT_EQ(again.radios[CCsvConfigDlg::kItemGroup], 0);
  EXPECT_EQ(again.radios[CCsvConfigDlg::kEncodingGroup], 1);
  EXPECT_EQ(options.ShownOptions().itemSeparator, ',');

  // The user's own UTF-8 is stored, and writes CSV destinations in UTF-8.
  options.ShowSourceOptions(options.Options());
  FakeCsvPlatform third;
  options.OnInitDialog(third);
  third.radios[CCsvConfigDlg::kEncodingGroup] = 1;
  options.OnOK(third);
  // One radio sets both encodings. The UTF-8 that was only shown earlier had changed neither.
  EXPECT_EQ(options.Options().encoding, TextEncoding::kUtf8);
  EXPECT_EQ(options.Options().outputEncoding, TextEncoding::kUtf8);
  // The count stored by the first OK outlasts the Cancel and the second OK.
  EXPECT_EQ(options.GetDecimalCount(), 3);
}

// The same options give opposite results: the ignore choice, on by default, turns the separator
// off for reading but has no effect on writing.
TEST(CsvConfigDlgTest, DestinationsAlwaysUseTheDecimalSeparator) {
  CCsvConfigDlg options;  // decimal separator ignored
  EXPECT_FALSE(TextOptions::ForSource(options.Options()).useDecimalSeparator);
  EXPECT_TRUE(TextOptions::ForDestination(options.Options()).useDecimalSeparator);
}

}  // namespace
}  // namespace tarvex

// The few operations the dialogs' logic needs from a window system.
//
// The logic of the main dialog, the CSV options dialog and the About box
// talks only to these interfaces, so it runs and is tested without a display;
// app/qt/ implements them with Qt Widgets. Control and icon ids are those of
// the program's dialog templates.
//
// Texts come in two forms: localized texts are bytes in the country module's
// Windows code page (the program's own texts are ASCII), which the platform
// decodes for display; paths are UTF-8, as the file system gives them.
#ifndef TARVEX_APP_DIALOG_PLATFORM_H_
#define TARVEX_APP_DIALOG_PLATFORM_H_

#include <optional>
#include <string>
#include <vector>

namespace tarvex {

// Controls of the main dialog (template 102).
enum MainControl : int {
  kCtlWindow = 0,  // the dialog itself: its title
  kCtlExit = 2,
  kCtlConvert = 1000,
  kCtlBrowseSource = 1001,
  kCtlSourcePath = 1003,
  kCtlDestPath = 1006,
  kCtlProgress = 1015,
  kCtlConfig = 1021,
  kCtlHelp = 1024,
  kCtlSourceTypes = 1029,
  kCtlDestTypes = 1031,
  kCtlInputGroup = 1048,
  kCtlOutputGroup = 1049,
  kCtlStatusLabel = 1050,
  // Added here: the record preview, the line that says how the last run
  // ended, and the button that shows its losses.
  kCtlPreview = 1100,
  kCtlRunStatus = 1101,
  kCtlLossDetails = 1102,
  kCtlBrowseDest = 1103,
  kCtlCompare = 1104,  // compares the source with another table
  kCtlMenu = 1105,     // opens the context menu
  // What each column of a titled source holds (a UTF-8 text: the file's own
  // titles), and the button that changes a column's match.
  kCtlColumns = 1106,
  kCtlColumnsButton = 1107,
  kCtlCheck = 1120,  // checks the source, and what converting it would lose, writing nothing
  // Beside the destination: keep a numbered backup of a file replaced.
  kCtlKeepBackup = 1108,
  kCtlApplyChanges = 1121,  // applies a table of changes to the source
  // Under the preview: how many of the source's records it shows, when not all.
  kCtlPreviewCount = 1122,
};

// A table of UTF-8 cells for the platform to show.
struct PlatformTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> numeric;  // per column: right-aligned
};

// Icon resources.
enum IconId : int {
  kIconApplication = 128,
  kIconFolder = 137,
  kIconStop = 156,
  kIconExit = 158,
  kIconConfig = 161,
  kIconHelp = 162,
  kIconConvert = 168,
};

class CMainDialogPlatform {
 public:
  virtual ~CMainDialogPlatform() = default;

  virtual void SetText(int control, const std::string& localText) = 0;
  // A path, or the columns line (kCtlColumns), in UTF-8.
  virtual void SetPath(int control, const std::string& utf8Path) = 0;
  // What the user typed or pasted into a path field (UTF-8).
  virtual std::string GetPath(int control) = 0;
  // The order Tab moves through `controls` in (each one stop).
  virtual void SetTabOrder(const std::vector<int>& controls) = 0;
  virtual void EnableControl(int control, bool enabled) = 0;
  // A check box's state.
  virtual void SetChecked(int control, bool checked) = 0;
  virtual bool IsChecked(int control) = 0;
  virtual void SetButtonIcon(int control, int icon) = 0;

  virtual void ClearList(int list) = 0;
  virtual void AddListEntry(int list, const std::string& localText) = 0;
  virtual int GetListSelection(int list) = 0;  // -1: none
  virtual void SetListSelection(int list, int index) = 0;

  virtual void SetProgressRange(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  // Processes pending window events, for at most 500 ms.
  virtual void PumpMessages() = 0;

  // A modal message box with an OK button; `errorIcon` shows the stop sign.
  // Text and caption are UTF-8: a message may name a file.
  virtual void ShowMessage(const std::string& utf8Text, const std::string& utf8Caption,
                           bool errorIcon) = 0;
  // The full path the user chose, or nothing when the dialog was cancelled;
  // the dialog opens in `startFolder` (empty: where the toolkit likes).
  virtual std::optional<std::string> ChooseSourceFile(const std::string& startFolder) = 0;
  // A save dialog starting at `proposal`, offering the files of `mask`
  // ("*.csv") or that fixed name; the path chosen, or nothing.
  virtual std::optional<std::string> ChooseDestinationFile(const std::string& proposal,
                                                           const std::string& mask) = 0;
  // Whether to replace a file: a question with Replace and Cancel, Cancel the
  // default; true for Replace. UTF-8 texts.
  virtual bool AskToReplace(const std::string& utf8Text, const std::string& utf8Caption) = 0;
  // Whether to write changes: a question with Apply and Cancel, Cancel the
  // default; true for Apply. UTF-8 texts.
  virtual bool AskToApply(const std::string& utf8Text, const std::string& utf8Caption) = 0;
  // A list of `choices` (UTF-8) with `current` selected; the index the user
  // chose, or nothing when the dialog was cancelled.
  virtual std::optional<int> ChooseFromList(const std::string& utf8Caption,
                                            const std::string& utf8Label,
                                            const std::vector<std::string>& choices,
                                            int current) = 0;
  // Adds the About entry (with a separator) to the dialog's window menu.
  virtual void AddAboutEntry(const std::string& localText) = 0;

  // Runs the CSV options dialog; true when the user stored new options.
  virtual bool RunCsvConfigDialog() = 0;
  virtual void RunAboutDialog() = 0;
  virtual void OpenHelp() = 0;
  // Closes the dialog, ending the program.
  virtual void EndDialog() = 0;
  // Starts the program again in its place with `utf8Source` chosen (when
  // not empty), so that a new country module is bound; returns only when
  // that failed.
  virtual void Restart(const std::string& utf8Source) = 0;
  // Shows `table` as the preview of the chosen source (an empty one clears it).
  virtual void ShowPreview(const PlatformTable& table) = 0;
  // Says how the last run ended (UTF-8); `lossDetails` shows the Details button.
  virtual void SetRunStatus(const std::string& utf8Text, bool lossDetails) = 0;
  // A window titled `utf8Title` with `table` (the loss events of a run, or
  // the differences of two tables), sortable and copyable, that can save
  // `json` to a file the user chooses (the save dialog proposes
  // `jsonProposal`); F1 opens the manual at `helpSection`.
  virtual void ShowDetails(const std::string& utf8Title, const PlatformTable& table,
                           const std::string& json, const std::string& helpSection,
                           const std::string& jsonProposal) = 0;
};

// Controls of the CSV options dialog (template 135).
enum CsvControl : int {
  kCsvWindow = 0,
  kCsvOk = 1,
  kCsvCancel = 2,
  kCsvComma = 1016,
  kCsvNoQuotes = 1018,
  kCsvFrame = 1035,
  kCsvItemGroup = 1036,
  kCsvSemicolon = 1037,
  kCsvStringGroup = 1038,
  kCsvQuotes = 1039,
  kCsvApostrophe = 1040,
  kCsvDecimalGroup = 1041,
  kCsvIgnoreSeparator = 1051,
  kCsvEncodingGroup = 1060,
  kCsvCodePage = 1061,
  kCsvUtf8 = 1062,
};

// The CSV options dialog's controls: texts, and the state of its four radio
// groups and its check box.
class CCsvDialogPlatform {
 public:
  virtual ~CCsvDialogPlatform() = default;
  virtual void SetText(int control, const std::string& localText) = 0;
  // Radio groups: 0 item separator, 1 string separator, 2 decimals, 3 encoding.
  virtual void SetRadio(int group, int index) = 0;
  virtual int GetRadio(int group) = 0;  // -1: none checked
  virtual void SetCheck(bool checked) = 0;
  virtual bool GetCheck() = 0;
};

}  // namespace tarvex

#endif  // TARVEX_APP_DIALOG_PLATFORM_H_

// A scripted stand-in for the window system: remembers what the dialog logic
// showed, answers its questions from a script, and lets a test act "during"
// a run from PumpMessages.
#ifndef TARVEX_TESTS_APP_FAKE_PLATFORM_H_
#define TARVEX_TESTS_APP_FAKE_PLATFORM_H_

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_platform.h"

namespace tarvex::testing {

// One call of ShowMessage, kept in the order the calls came.
struct Message {
  std::string text;
  std::string caption;
  bool errorIcon;
};

// The overrides write to the public fields and tests read them directly, with control or list ids
// as map keys. Answers have to be queued before the call that asks for them. A question with
// nothing queued is answered as by a user who cancels or says no, so a run without a script ends
// rather than waits.
class FakeMainPlatform : public CMainDialogPlatform {
 public:
  void SetText(int control, const std::string& localText) override { texts[control] = localText; }
  // Shares texts with SetText, so for one control the later call wins, whichever of the two it
  // was.
  void SetPath(int control, const std::string& utf8Path) override { texts[control] = utf8Path; }
  // A test types a path by writing to texts. A control that was never set gives an empty string.
  std::string GetPath(int control) override { return texts[control]; }
  void SetTabOrder(const std::vector<int>& controls) override { tabOrder = controls; }
  void EnableControl(int control, bool enabled) override { enabledState[control] = enabled; }
  void SetChecked(int control, bool state) override { checked[control] = state; }
  // A box that was never set reads as unchecked.
  bool IsChecked(int control) override { return checked[control]; }
  void SetButtonIcon(int control, int icon) override { icons[control] = icon; }
  // Drops the selection with the entries, so a refilled list has none until SetListSelection is
  // called.
  void ClearList(int list) override {
    lists[list].clear();
    selection[list] = -1;
  }
  void AddListEntry(int list, const std::string& localText) override {
    lists[list].push_back(localText);
  }
  // The count comes first because the map's operator would create a 0 for an unknown list, which
  // would read as its first entry being selected.
  int GetListSelection(int list) override { return selection.count(list) ? selection[list] : -1; }
  void SetListSelection(int list, int index) override {
    // An index past the end selects nothing: with three entries, 2 is kept and 3 becomes -1.
    // Entries must therefore be added before one is selected.
    selection[list] = index < static_cast<int>(lists[list].size()) ? index : -1;
  }
  void SetProgressRange(int maximum) override { progressMaximum = maximum; }
  // Keeps every position, not just the last, so a test can check the whole course of a run.
  void SetProgressPosition(int position) override { progressPositions.push_back(position); }
  void PumpMessages() override {
    // Counted before the callback, which can thus read pumps to act at a chosen step, seeing 1 on
    // the first call.
    ++pumps;
    // Calling an empty std::function throws, hence the test.
    if (onPump) onPump();
  }
  void ShowMessage(const std::string& utf8Text, const std::string& utf8Caption,
                   bool errorIcon) override {
    messages.push_back({utf8Text, utf8Caption, errorIcon});
  }
  std::optional<std::string> ChooseSourceFile(const std::string& startFolder) override {
    ++fileDialogs;
    // Noted even when the dialog is then cancelled.
    startFolders.push_back(startFolder);
    // Taking the front of an empty deque is undefined, so this check must stay ahead of it.
    if (fileAnswers.empty()) return std::nullopt;
    // Copied out before the pop destroys the element. A queued nullopt cancels this one dialog and
    // leaves later answers in place.
    std::optional<std::string> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> ChooseDestinationFile(const std::string& proposal,
                                                   const std::string& mask) override {
    saveDialogs.push_back({proposal, mask});
    if (destinationAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = destinationAnswers.front();
    destinationAnswers.pop_front();
    return answer;
  }
  bool AskToReplace(const std::string& utf8Text, const std::string&) override {
    // Shared with AskToApply, so questions of both kinds stand in the order asked, though each
    // kind has its own answers.
    questions.push_back(utf8Text);
    if (replaceAnswers.empty()) return false;
    const bool yes = replaceAnswers.front();
    replaceAnswers.pop_front();
    return yes;
  }
  bool AskToApply(const std::string& utf8Text, const std::string&) override {
    questions.push_back(utf8Text);
    if (applyAnswers.empty()) return false;
    const bool yes = applyAnswers.front();
    applyAnswers.pop_front();
    return yes;
  }
  std::optional<int> ChooseFromList(const std::string&, const std::string& utf8Label,
                                    const std::vector<std::string>& choices, int current) override {
    listLabels.push_back(utf8Label);
    listChoices.push_back(choices);
    listCurrent.push_back(current);
    // Queued answers go first, then listAnswer serves every later list without being used up. With
    // 0 queued and listAnswer 2, the lists get 0, 2, 2 and so on; with neither set, the list is
    // cancelled.
    if (listAnswers.empty()) return listAnswer;
    const std::optional<int> answer = listAnswers.front();
    listAnswers.pop_front();
    return answer;
  }
  void AddAboutEntry(const std::string& localText) override { aboutEntries.push_back(localText); }
  bool RunCsvConfigDialog() override {
    // Counts cancelled openings too.
    ++csvDialogs;
    if (!csvDialogAction) return false;
    // Runs before the return, so the caller sees OK only after the user's changes are made.
    csvDialogAction();
    return true;
  }
  void RunAboutDialog() override { ++aboutDialogs; }
  void OpenHelp() override { ++helpRequests; }
  void EndDialog() override { ++ended; }
  void Restart(const std::string& utf8Source) override { restarts.push_back(utf8Source); }
  // Only the latest table is kept, as with the run status and the details below.
  void ShowPreview(const PlatformTable& table) override { preview = table; }
  void SetRunStatus(const std::string& utf8Text, bool lossDetails) override {
    runStatus = utf8Text;
    detailsShown = lossDetails;
  }
  void ShowDetails(const std::string& utf8Title, const PlatformTable& table,
                   const std::string& json, const std::string& helpSection,
                   const std::string& jsonProposal) override {
    detailsTitle = utf8Title;
    detailsProposal = jsonProposal;
    detailsHelp = helpSection;
    lossTable = table;
    lossJson = json;
  }

  // A control that was never enabled or disabled counts as enabled. Using find keeps the map
  // unchanged, so looking does not add an entry.
  bool Enabled(int control) const {
    const auto it = enabledState.find(control);
    return it == enabledState.end() || it->second;
  }

  std::string detailsTitle;
  std::string detailsHelp;
  std::string detailsProposal;
  std::map<int, std::string> texts;
  std::vector<int> tabOrder;
  std::map<int, bool> enabledState;
  std::map<int, int> icons;
  std::map<int, std::vector<std::string>> lists;
  std::map<int, int> selection;
  int progressMaximum = 0;
  std::vector<int> progressPositions;
  int pumps = 0;
  std::function<void()> onPump;
  std::vector<Message> messages;
  std::deque<std::optional<std::string>> fileAnswers;
  int fileDialogs = 0;
  std::vector<std::string> startFolders;                         // where each Open dialog started
  std::vector<std::pair<std::string, std::string>> saveDialogs;  // proposal, mask
  std::deque<std::optional<std::string>> destinationAnswers;
  std::vector<std::string> questions;
  std::deque<bool> replaceAnswers;
  std::map<int, bool> checked;
  std::deque<bool> applyAnswers;
  std::vector<std::string> aboutEntries;
  std::vector<std::string> listLabels;
  std::vector<std::vector<std::string>> listChoices;
  std::vector<int> listCurrent;
  std::optional<int> listAnswer;  // every list's answer, once listAnswers are used up
  std::deque<std::optional<int>> listAnswers;
  int csvDialogs = 0;
  // What the user does in the CSV options dialog before pressing OK; none: Cancel.
  std::function<void()> csvDialogAction;
  int aboutDialogs = 0;
  int helpRequests = 0;
  int ended = 0;
  std::vector<std::string> restarts;  // the sources each restart would choose
  PlatformTable preview;
  std::string runStatus;
  bool detailsShown = false;
  PlatformTable lossTable;
  std::string lossJson;
};

// Stands for the controls of the CSV dialog in both directions: the logic sets them through the
// overrides, and a test changes the same fields as the user would. The dialog has a single check
// box, so check needs no id.
class FakeCsvPlatform : public CCsvDialogPlatform {
 public:
  void SetText(int control, const std::string& localText) override { texts[control] = localText; }
  void SetRadio(int group, int index) override { radios[group] = index; }
  // A group that was never set reads as 0, which is also a real choice, so OnInitDialog has to
  // fill the groups before OnOK reads them.
  int GetRadio(int group) override { return radios[group]; }
  void SetCheck(bool checked) override { check = checked; }
  bool GetCheck() override { return check; }

  std::map<int, std::string> texts;
  std::map<int, int> radios;
  bool check = false;
};

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_APP_FAKE_PLATFORM_H_

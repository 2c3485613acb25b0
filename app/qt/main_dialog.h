// CQtMainDialog: the main dialog's window (template 102) in Qt Widgets. It
// implements the platform operations for CConverterDlg and forwards its
// controls' events to it.
#ifndef TARVEX_APP_QT_MAIN_DIALOG_H_
#define TARVEX_APP_QT_MAIN_DIALOG_H_

#include <QDialog>
#include <QIcon>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/converter_dlg.h"
#include "app/dialog_platform.h"
#include "text/localized_strings.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QCheckBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tarvex {

// A message box as a test sees it instead of the modal box.
struct ShownMessage {
  QString text;
  QString caption;
  bool errorIcon;
};

class CQtMainDialog : public QDialog, public CMainDialogPlatform {
  Q_OBJECT

 public:
  // `rules` and `csvConfig` must outlive the dialog.
  CQtMainDialog(const CountryRules& rules, CCsvConfigDlg& csvConfig, QWidget* parent = nullptr);
  ~CQtMainDialog() override;

  CConverterDlg& Logic() { return m_logic; }

  // Test seams: answers for the next file dialogs, message boxes recorded
  // instead of shown, and the CSV dialog run through a callback.
  void QueueSourceFileAnswer(std::optional<std::string> answer) {
    m_fileAnswers.push_back(std::move(answer));
  }
  void RecordMessagesInto(std::vector<ShownMessage>* log) { m_messageLog = log; }
  void SetCsvDialogRunner(std::function<bool()> runner) { m_csvRunner = std::move(runner); }

  QPushButton* Button(int control) const;
  QComboBox* List(int list) const;
  QLineEdit* PathEdit(int control) const;
  QProgressBar* Progress() const { return m_progress; }

  // CMainDialogPlatform
  void SetText(int control, const std::string& localText) override;
  void SetPath(int control, const std::string& utf8Path) override;
  std::string GetPath(int control) override;
  void SetTabOrder(const std::vector<int>& controls) override;
  void EnableControl(int control, bool enabled) override;
  void SetChecked(int control, bool checked) override;
  bool IsChecked(int control) override;
  void SetButtonIcon(int control, int icon) override;
  void ClearList(int list) override;
  void AddListEntry(int list, const std::string& localText) override;
  int GetListSelection(int list) override;
  void SetListSelection(int list, int index) override;
  void SetProgressRange(int maximum) override;
  void SetProgressPosition(int position) override;
  void PumpMessages() override;
  void ShowMessage(const std::string& utf8Text, const std::string& utf8Caption,
                   bool errorIcon) override;
  std::optional<std::string> ChooseSourceFile(const std::string& startFolder) override;
  std::optional<std::string> ChooseDestinationFile(const std::string& proposal,
                                                   const std::string& mask) override;
  bool AskToReplace(const std::string& utf8Text, const std::string& utf8Caption) override;
  // Test seams: answers for the next save dialogs and questions.
  void QueueDestinationFileAnswer(std::optional<std::string> answer) {
    m_destinationAnswers.push_back(std::move(answer));
  }
  void QueueReplaceAnswer(bool yes) { m_replaceAnswers.push_back(yes); }
  bool AskToApply(const std::string& utf8Text, const std::string& utf8Caption) override;
  void QueueApplyAnswer(bool yes) { m_applyAnswers.push_back(yes); }
  // The next lists are answered with these choices (nothing: Cancel).
  void QueueListAnswer(std::optional<int> answer) { m_listAnswers.push_back(answer); }
  std::optional<int> ChooseFromList(const std::string& utf8Caption, const std::string& utf8Label,
                                    const std::vector<std::string>& choices, int current) override;
  void AddAboutEntry(const std::string& localText) override;
  bool RunCsvConfigDialog() override;
  void RunAboutDialog() override;
  void OpenHelp() override;
  void EndDialog() override;
  void Restart(const std::string& utf8Source) override;
  // Test seam: a restart calls this instead of starting the program again.
  void SetRestarter(std::function<void(const std::string&)> restarter) {
    m_restarter = std::move(restarter);
  }
  void ShowPreview(const PlatformTable& table) override;
  void SetRunStatus(const std::string& utf8Text, bool lossDetails) override;
  void ShowDetails(const std::string& utf8Title, const PlatformTable& table,
                   const std::string& json, const std::string& helpSection,
                   const std::string& jsonProposal) override;

  QTableWidget* Preview() const { return m_preview; }
  QLabel* ColumnsLine() const { return m_columnsLine; }
  QLabel* RunStatus() const { return m_runStatus; }
  // Test seam: loss details are recorded instead of shown.
  void RecordLossDetailsInto(PlatformTable* table) { m_lossLog = table; }
  // Test seam: called with the context menu just before it opens.
  void OnContextMenu(std::function<void(QMenu&)> shown) { m_menuShown = std::move(shown); }

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void ShowContextMenu(const QPoint& where);
  // A file dropped on the dialog is chosen as the source.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* Control(int control) const;
  // The constructor's parts: the controls, in the template's tab order;
  // their layout; what each does.
  void CreateControls();
  void LayOutControls();
  void ConnectControls();

  QString Text(std::uint32_t id) const { return QString::fromStdString(m_texts(id)); }

  CCsvConfigDlg& m_csvConfig;
  CTextSource m_texts;  // the country's words for what the toolkit shows
  CConverterDlg m_logic;
  bool m_ending = false;
  QString m_aboutText;
  std::map<int, QIcon> m_icons;  // by icon id, made on first use

  QPushButton* m_help;
  QPushButton* m_config;
  QPushButton* m_convert;
  QPushButton* m_compare;
  QPushButton* m_check;
  QPushButton* m_apply;
  QPushButton* m_menu;  // the context menu, for those who do not look for one
  QPushButton* m_exit;
  QProgressBar* m_progress;
  QLabel* m_status;
  QGroupBox* m_inputGroup;
  QPushButton* m_browse;
  QPushButton* m_browseDest;
  QLineEdit* m_sourcePath;
  QComboBox* m_sourceTypes;
  QGroupBox* m_outputGroup;
  QLineEdit* m_destPath;
  QCheckBox* m_keepBackup;
  QComboBox* m_destTypes;
  QTableWidget* m_preview;
  QLabel* m_columnsLine;  // what each column of a titled source holds
  QPushButton* m_columnsButton;
  QLabel* m_previewCount;  // "20 of 18,000 records shown"
  QLabel* m_runStatus;
  QPushButton* m_lossDetails;
  PlatformTable* m_lossLog = nullptr;

  std::deque<std::optional<std::string>> m_fileAnswers;
  std::deque<std::optional<std::string>> m_destinationAnswers;
  std::deque<bool> m_replaceAnswers;
  std::deque<bool> m_applyAnswers;
  std::deque<std::optional<int>> m_listAnswers;
  std::vector<ShownMessage>* m_messageLog = nullptr;
  std::function<bool()> m_csvRunner;
  std::function<void(QMenu&)> m_menuShown;
  std::function<void(const std::string&)> m_restarter;
};

}  // namespace tarvex

#endif  // TARVEX_APP_QT_MAIN_DIALOG_H_

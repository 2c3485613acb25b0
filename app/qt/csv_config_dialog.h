// CQtCsvConfigDialog: the CSV options dialog's window (template 135).
#ifndef TARVEX_APP_QT_CSV_CONFIG_DIALOG_H_
#define TARVEX_APP_QT_CSV_CONFIG_DIALOG_H_

#include <QDialog>

#include "app/csv_config_dlg.h"
#include "app/dialog_platform.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tarvex {

// QDialog has to stay the first base: Qt's meta-object compiler expects the QObject side there.
class CQtCsvConfigDialog : public QDialog, public CCsvDialogPlatform {
  Q_OBJECT

 public:
  explicit CQtCsvConfigDialog(CCsvConfigDlg& options, QWidget* parent = nullptr);

  // CCsvDialogPlatform
  void SetText(int control, const std::string& localText) override;
  void SetRadio(int group, int index) override;
  int GetRadio(int group) override;
  void SetCheck(bool checked) override;
  bool GetCheck() override;

  // `group` is one of CCsvConfigDlg's group constants, 0 to 3; it is not range-checked.
  QButtonGroup* Group(int group) const { return m_groups[group]; }
  QCheckBox* IgnoreBox() const { return m_ignore; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

 public slots:
  // Virtual in QDialog, so each way Qt closes the dialog passes through the logic.
  void accept() override;
  void reject() override;

 private:
  // Null for an id that has no button.
  QAbstractButton* TextControl(int control) const;

  // Held by reference, so it must outlive the window; the F1 handler uses it too.
  CCsvConfigDlg& m_options;
  // The widgets belong to Qt's parent tree, which deletes them with the dialog; these pointers
  // only refer to them.
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QGroupBox* m_itemGroup;
  QRadioButton* m_comma;
  QRadioButton* m_semicolon;
  QGroupBox* m_stringGroup;
  QRadioButton* m_none;
  QRadioButton* m_quotes;
  QRadioButton* m_apostrophe;
  QGroupBox* m_frame;
  QRadioButton* m_decimals[4];
  QCheckBox* m_ignore;
  QGroupBox* m_decimalGroup;
  QGroupBox* m_encodingGroup;
  QRadioButton* m_codePage;
  QRadioButton* m_utf8;
  // In the order of CCsvConfigDlg's group constants, which index it directly.
  QButtonGroup* m_groups[4];
};

}  // namespace tarvex

#endif  // TARVEX_APP_QT_CSV_CONFIG_DIALOG_H_

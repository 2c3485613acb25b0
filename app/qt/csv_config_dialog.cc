#include "app/qt/csv_config_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "app/qt/dialog_units.h"
#include "app/qt/help_window.h"
#include "app/qt/qt_text.h"

namespace tarvex {

CQtCsvConfigDialog::CQtCsvConfigDialog(CCsvConfigDlg& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // Tab order of the template.
  m_ok = new QPushButton(this);
  m_cancel = new QPushButton(this);
  m_itemGroup = new QGroupBox(this);
  m_comma = new QRadioButton(this);
  m_semicolon = new QRadioButton(this);
  m_stringGroup = new QGroupBox(this);
  m_none = new QRadioButton(this);
  m_quotes = new QRadioButton(this);
  m_apostrophe = new QRadioButton(this);
  m_frame = new QGroupBox(this);
  for (int d = 0; d < 4; ++d) m_decimals[d] = new QRadioButton(QString::number(d), this);
  m_ignore = new QCheckBox(this);
  m_decimalGroup = new QGroupBox(this);

  const DialogUnits du(*this);
  setFixedSize(du.X(268), du.Y(110));
  du.Place(m_ok, 7, 89, 50, 14);
  du.Place(m_cancel, 211, 89, 50, 14);
  du.Place(m_itemGroup, 12, 17, 76, 60);
  du.Place(m_comma, 17, 34, 67, 8);
  du.Place(m_semicolon, 17, 55, 67, 9);
  du.Place(m_stringGroup, 93, 17, 69, 60);
  du.Place(m_none, 99, 30, 56, 10);
  du.Place(m_quotes, 99, 45, 56, 10);
  du.Place(m_apostrophe, 99, 59, 56, 10);
  du.Place(m_frame, 7, 3, 160, 82);
  du.Place(m_decimals[0], 180, 17, 70, 10);
  du.Place(m_decimals[1], 180, 28, 70, 10);
  du.Place(m_decimals[2], 180, 40, 70, 10);
  du.Place(m_decimals[3], 180, 51, 70, 10);
  du.Place(m_ignore, 180, 60, 78, 22);
  du.Place(m_decimalGroup, 171, 3, 90, 81);
  for (QGroupBox* g : {m_itemGroup, m_stringGroup, m_decimalGroup}) g->lower();
  m_frame->lower();
  m_ok->setDefault(true);

  for (QButtonGroup*& group : m_groups) group = new QButtonGroup(this);
  m_groups[CCsvConfigDlg::kItemGroup]->addButton(m_comma, 0);
  m_groups[CCsvConfigDlg::kItemGroup]->addButton(m_semicolon, 1);
  m_groups[CCsvConfigDlg::kStringGroup]->addButton(m_none, 0);
  m_groups[CCsvConfigDlg::kStringGroup]->addButton(m_quotes, 1);
  m_groups[CCsvConfigDlg::kStringGroup]->addButton(m_apostrophe, 2);
  for (int d = 0; d < 4; ++d) m_groups[CCsvConfigDlg::kDecimalsGroup]->addButton(m_decimals[d], d);

  connect(m_ok, &QPushButton::clicked, this, &CQtCsvConfigDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CQtCsvConfigDialog::reject);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { ShowHelp(m_options.Rules().caption); });

  m_options.OnInitDialog(*this);
}

QAbstractButton* CQtCsvConfigDialog::TextControl(int control) const {
  switch (control) {
    case kCsvOk: return m_ok;
    case kCsvCancel: return m_cancel;
    case kCsvComma: return m_comma;
    case kCsvSemicolon: return m_semicolon;
    case kCsvNoQuotes: return m_none;
    case kCsvQuotes: return m_quotes;
    case kCsvApostrophe: return m_apostrophe;
    case kCsvIgnoreSeparator: return m_ignore;
    default: return nullptr;
  }
}

void CQtCsvConfigDialog::SetText(int control, const std::string& localText) {
  const QString text = FromLocal(m_options.Rules(), localText);
  switch (control) {
    case kCsvWindow: setWindowTitle(text); return;
    case kCsvFrame: m_frame->setTitle(text); return;
    case kCsvItemGroup: m_itemGroup->setTitle(text); return;
    case kCsvStringGroup: m_stringGroup->setTitle(text); return;
    case kCsvDecimalGroup: m_decimalGroup->setTitle(text); return;
    default:
      if (QAbstractButton* button = TextControl(control)) button->setText(text);
  }
}

void CQtCsvConfigDialog::SetRadio(int group, int index) {
  QButtonGroup* buttons = m_groups[group];
  if (QAbstractButton* button = buttons->button(index)) {
    button->setChecked(true);
  } else if (QAbstractButton* checked = buttons->checkedButton()) {
    // No valid index: no button checked.
    buttons->setExclusive(false);
    checked->setChecked(false);
    buttons->setExclusive(true);
  }
}

int CQtCsvConfigDialog::GetRadio(int group) { return m_groups[group]->checkedId(); }

void CQtCsvConfigDialog::SetCheck(bool checked) { m_ignore->setChecked(checked); }

bool CQtCsvConfigDialog::GetCheck() { return m_ignore->isChecked(); }

void CQtCsvConfigDialog::accept() {
  m_options.OnOK(*this);
  QDialog::accept();
}

void CQtCsvConfigDialog::reject() {
  m_options.OnCancel(*this);
  QDialog::reject();
}

}  // namespace tarvex

/*
 * Builds the Qt window and lends it to CCsvConfigDlg as its CCsvDialogPlatform: the logic decides
 * what to show and store, the window only sets and reads widgets. The constructor makes widgets,
 * layouts and button groups, then calls OnInitDialog, which fills them through SetText, SetRadio
 * and SetCheck. Closing runs through accept or reject, where the logic stores or restores the
 * choices before QDialog ends the dialog. The result lives in the options object, not in the
 * window.
 */
#include "app/qt/csv_config_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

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
  // The digit is the whole label, so these four get no text from SetText.
  for (int d = 0; d < 4; ++d) m_decimals[d] = new QRadioButton(QString::number(d), this);
  m_ignore = new QCheckBox(this);
  m_decimalGroup = new QGroupBox(this);
  m_encodingGroup = new QGroupBox(this);
  m_codePage = new QRadioButton(this);
  m_utf8 = new QRadioButton(this);

  // Laid out by Qt so that every text fits: the frame with the item and
  // string separator groups, the decimals group beside it, and OK and
  // Cancel in the platform's order. The window takes the size its texts need.
  auto* items = new QVBoxLayout(m_itemGroup);
  items->addWidget(m_comma);
  items->addWidget(m_semicolon);
  items->addStretch(1);
  auto* strings = new QVBoxLayout(m_stringGroup);
  strings->addWidget(m_none);
  strings->addWidget(m_quotes);
  strings->addWidget(m_apostrophe);
  strings->addStretch(1);
  auto* separators = new QHBoxLayout(m_frame);
  separators->addWidget(m_itemGroup);
  separators->addWidget(m_stringGroup);
  auto* decimals = new QVBoxLayout(m_decimalGroup);
  for (QRadioButton* d : m_decimals) decimals->addWidget(d);
  decimals->addWidget(m_ignore);
  decimals->addStretch(1);
  auto* encodings = new QHBoxLayout(m_encodingGroup);
  encodings->addWidget(m_codePage);
  encodings->addWidget(m_utf8);
  encodings->addStretch(1);
  auto* left = new QVBoxLayout;
  left->addWidget(m_frame);
  left->addWidget(m_encodingGroup);
  auto* groups = new QHBoxLayout;
  groups->addLayout(left);
  groups->addWidget(m_decimalGroup);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
  auto* root = new QVBoxLayout(this);
  root->addLayout(groups);
  root->addWidget(buttons);
  // Keeps the window at the layout's size hint, so it grows when OnInitDialog sets the texts
  // further down, and the user cannot resize it.
  root->setSizeConstraint(QLayout::SetFixedSize);
  m_ok->setDefault(true);

  // The template's tab order.
  QWidget* order[] = {m_ok,          m_cancel,     m_comma,       m_semicolon,   m_none,
                      m_quotes,      m_apostrophe, m_decimals[0], m_decimals[1], m_decimals[2],
                      m_decimals[3], m_ignore,     m_codePage,    m_utf8};
  // Each call links one pair, so the pairs must run from front to back for the chain to hold: 14
  // widgets, 13 calls.
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  // The ids given below are the indices that GetRadio returns and StoreChoices interprets, so the
  // two must change together: in the string group, id 2 is the apostrophe there as well.
  for (QButtonGroup*& group : m_groups) group = new QButtonGroup(this);
  m_groups[CCsvConfigDlg::kItemGroup]->addButton(m_comma, 0);
  m_groups[CCsvConfigDlg::kItemGroup]->addButton(m_semicolon, 1);
  m_groups[CCsvConfigDlg::kStringGroup]->addButton(m_none, 0);
  m_groups[CCsvConfigDlg::kStringGroup]->addButton(m_quotes, 1);
  m_groups[CCsvConfigDlg::kStringGroup]->addButton(m_apostrophe, 2);
  // Here the id is the number of decimals itself; StoreChoices saves it without a conversion.
  for (int d = 0; d < 4; ++d) m_groups[CCsvConfigDlg::kDecimalsGroup]->addButton(m_decimals[d], d);
  m_groups[CCsvConfigDlg::kEncodingGroup]->addButton(m_codePage, 0);
  m_groups[CCsvConfigDlg::kEncodingGroup]->addButton(m_utf8, 1);

  connect(buttons, &QDialogButtonBox::accepted, this, &CQtCsvConfigDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CQtCsvConfigDialog::reject);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] {
    // The manual's part on these options.
    ShowHelp(m_options.Rules(), QStringLiteral("csv"));
  });

  // Comes last because it calls back into this object, and those calls use the widgets and groups
  // made above.
  m_options.OnInitDialog(*this);
}

// Maps the ids whose text sits on a button. The window and the group boxes yield null, as they
// take a title instead and SetText handles them before asking here.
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
    case kCsvCodePage: return m_codePage;
    case kCsvUtf8: return m_utf8;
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
    case kCsvEncodingGroup: m_encodingGroup->setTitle(text); return;
    default:
      if (QAbstractButton* button = TextControl(control)) button->setText(text);
  }
}

// An index without a button, such as -1, or 4 in the decimals group, leaves the group empty. An
// exclusive group does not let its checked button be unchecked, so exclusivity is lifted for that
// one step and then restored for the user's next click.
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

// checkedId gives -1 when no button is checked, which is the value the interface promises for that
// case.
int CQtCsvConfigDialog::GetRadio(int group) { return m_groups[group]->checkedId(); }

void CQtCsvConfigDialog::SetCheck(bool checked) { m_ignore->setChecked(checked); }

bool CQtCsvConfigDialog::GetCheck() { return m_ignore->isChecked(); }

// The controls are read and stored before the dialog ends, so a caller returning from exec finds
// the new options in place.
void CQtCsvConfigDialog::accept() {
  m_options.OnOK(*this);
  QDialog::accept();
}

// Qt also comes here for Esc and the title bar's close button, so those restore the stored choices
// just as Cancel does.
void CQtCsvConfigDialog::reject() {
  m_options.OnCancel(*this);
  QDialog::reject();
}

}  // namespace tarvex

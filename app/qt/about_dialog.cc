#include "app/qt/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qt/help_window.h"
#include "app/qt/icons.h"
#include "app/qt/qt_text.h"
#include "modules/loader/module_binding.h"
#include "text/localized_strings.h"
#include "text/text_encoding.h"

namespace tarvex {
namespace {

constexpr std::uint32_t kStrAboutCaption = 6011;
constexpr std::uint32_t kStrSubtitle = 6012;

}  // namespace

CQtAboutDialog::CQtAboutDialog(const CountryRules& rules, QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  m_logo = new QLabel(this);
  m_subtitle = new QLabel(this);
  m_version = new QLabel(QStringLiteral("ver. 2.00"), this);
  m_module = new QLabel(this);
  m_licence = new QLabel(this);
  m_licence->setWordWrap(true);
  m_ok = new QPushButton(this);

  // Laid out by Qt so that the texts fit: the logo beside the subtitle and
  // version, the OK button below in the platform's place.
  m_logo->setPixmap(ProgramLogo());
  m_subtitle->setAlignment(Qt::AlignHCenter);
  m_version->setAlignment(Qt::AlignHCenter);
  auto* texts = new QVBoxLayout;
  texts->addWidget(m_subtitle);
  texts->addWidget(m_version);
  texts->addSpacing(fontMetrics().height() / 2);
  texts->addWidget(m_module);
  texts->addWidget(m_licence);
  auto* top = new QHBoxLayout;
  top->addWidget(m_logo, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
  buttons->setCenterButtons(true);
  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addSpacing(fontMetrics().height());
  root->addWidget(buttons);
  root->setSizeConstraint(QLayout::SetFixedSize);
  m_ok->setDefault(true);

  m_subtitle->setText(FromLocal(rules, LoadLocalizedString(rules, kStrSubtitle)));
  setWindowTitle(FromLocal(rules, LoadLocalizedString(rules, kStrAboutCaption)));
  m_ok->setText(FromLocal(rules, LoadLocalizedString(rules, kStrOk)));
  // Which module the program runs with, and on what terms.
  const CTextSource words = CTextSource::Country(rules);
  m_module->setText(QString::fromStdString(
      rules.IsModuleBound()
          ? FormatText(words(kStrAboutModule),
                       {CountryLetters(rules.code), WindowsTextToUtf8(rules, rules.caption)})
          : words(kStrAboutNoModule)));
  m_licence->setText(QString::fromStdString(words(kStrAboutLicence)));
  // Wide enough for its title beside the title bar's buttons: a small box
  // would cut a longer translation of it.
  const int titleRoom = fontMetrics().horizontalAdvance(windowTitle()) + 8 * fontMetrics().height();
  m_subtitle->setMinimumWidth(std::max(0, titleRoom - m_logo->sizeHint().width()));

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [&rules] { ShowHelp(rules); });
}

}  // namespace tarvex

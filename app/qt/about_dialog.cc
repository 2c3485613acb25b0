#include "app/qt/about_dialog.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "app/qt/dialog_units.h"
#include "app/qt/help_window.h"
#include "app/qt/icons.h"
#include "app/qt/qt_text.h"
#include "text/localized_strings.h"

namespace tarvex {
namespace {

constexpr std::uint32_t kStrOk = 6000;
constexpr std::uint32_t kStrAboutCaption = 6011;
constexpr std::uint32_t kStrSubtitle = 6012;

}  // namespace

CQtAboutDialog::CQtAboutDialog(const CountryRules& rules, QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  m_logo = new QLabel(this);
  m_subtitle = new QLabel(this);
  m_version = new QLabel(QStringLiteral("ver. 2.00"), this);
  m_ok = new QPushButton(this);

  const DialogUnits du(*this);
  setFixedSize(du.X(151), du.Y(74));
  du.Place(m_logo, 7, 8, 33, 17);
  du.Place(m_subtitle, 42, 8, 102, 8);
  du.Place(m_version, 71, 18, 29, 8);
  du.Place(m_ok, 49, 53, 50, 14);
  m_logo->setPixmap(ProgramLogo());
  m_subtitle->setAlignment(Qt::AlignHCenter);
  m_ok->setDefault(true);

  m_subtitle->setText(FromLocal(rules, LoadLocalizedString(rules, kStrSubtitle)));
  setWindowTitle(FromLocal(rules, LoadLocalizedString(rules, kStrAboutCaption)));
  m_ok->setText(FromLocal(rules, LoadLocalizedString(rules, kStrOk)));

  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [caption = rules.caption] { ShowHelp(caption); });
}

}  // namespace tarvex

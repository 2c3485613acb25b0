#include "app/qt/help_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/manual.h"
#include "app/qt/qt_text.h"
#include "text/localized_strings.h"

namespace tarvex {

QString HelpStartPage() { return FromPath(ManualStartPage()); }

QWidget* ShowHelp(const CountryRules& rules, const QString& section) {
  static QPointer<QWidget> window;
  static QPointer<QTextBrowser> pages;
  const QString page = HelpStartPage();
  if (page.isEmpty()) return nullptr;
  if (!window) {
    // A window of the modal dialog that asked for it, so that it takes input
    // while that dialog is open; closing it never ends the program.
    window = new QWidget(QApplication::activeModalWidget(), Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    const CTextSource texts = CTextSource::Country(rules);
    window->setWindowTitle(FromLocal(rules, rules.caption) + QString::fromUtf8(" \u2013 ") +
                           QString::fromStdString(texts(kStrHelpTip)));
    pages = new QTextBrowser(window);
    pages->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    buttons->button(QDialogButtonBox::Close)->setText(QString::fromStdString(texts(kStrClose)));
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    // Closed from the keyboard as a dialog is, and as a document window is.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
      auto* shortcut = new QShortcut(keys, window);
      QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
    window->resize(760, 600);
  }
  QUrl url = QUrl::fromLocalFile(page);
  if (!section.isEmpty()) url.setFragment(section);
  pages->setSource(url);
  window->show();
  window->raise();
  window->activateWindow();
  pages->setFocus();
  return window;
}

}  // namespace tarvex

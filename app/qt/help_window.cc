#include "app/qt/help_window.h"

#include <QApplication>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "app/qt/qt_text.h"
#include "app/manual.h"

namespace tarvex {

QString HelpStartPage() { return FromPath(ManualStartPage()); }

QWidget* ShowHelp(const std::string& caption) {
  static QPointer<QTextBrowser> window;
  const QString page = HelpStartPage();
  if (page.isEmpty()) return nullptr;
  if (!window) {
    // A window of the modal dialog that asked for it, so that it takes input
    // while that dialog is open; closing it never ends the program.
    window = new QTextBrowser(QApplication::activeModalWidget());
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setOpenExternalLinks(true);
    window->setWindowTitle(QString::fromStdString(caption) + QString::fromUtf8(" \u2013 Help"));
    window->resize(760, 600);
  }
  window->setSource(QUrl::fromLocalFile(page));
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace tarvex

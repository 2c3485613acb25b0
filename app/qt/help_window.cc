#include "app/qt/help_window.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "app/qt/qt_text.h"
#include "modules/loader/module_binding.h"

namespace tarvex {

QString HelpStartPage() { return FromPath(ProgramDirectory() + "help/index.html"); }

QWidget* ShowHelp(const std::string& caption) {
  static QPointer<QTextBrowser> window;
  const QString page = HelpStartPage();
  if (!QFileInfo::exists(page)) return nullptr;
  if (!window) {
    window = new QTextBrowser;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOpenExternalLinks(true);
    window->setWindowTitle(QString::fromStdString(caption));
  }
  window->setSource(QUrl::fromLocalFile(page));
  window->showMaximized();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace tarvex

// tarvex: the desktop program. One modal dialog; the program ends with it.
//   tarvex [FILE]      opens with FILE chosen as the source
//   tarvex --help | --version
#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_arguments.h"
#include "app/csv_config_dlg.h"
#include "app/manual.h"
#include "app/qt/icons.h"
#include "app/qt/main_dialog.h"
#include "app/qt/qt_text.h"
#include "modules/loader/module_binding.h"

namespace tarvex {
namespace {

// While the toolkit starts, its messages wait here: a platform that cannot
// start ends the program with one line of its own instead of the toolkit's
// lines and an abort; otherwise they are printed as they would have been.
std::vector<std::string> g_startMessages;

void HoldStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(
        stderr,
        "tarvex: the display could not be opened (%s); tarvex-cli converts without "
        "one\n",
        g_startMessages.empty() ? "no platform could start" : g_startMessages.front().c_str());
    std::_Exit(1);
  }
  g_startMessages.push_back(message.toStdString());
}

}  // namespace

// The application object: binds the country module, owns the CSV options
// and runs the main dialog; the program ends when the dialog closes.
class CConverterApp {
 public:
  int Run(int argc, char** argv) {
    // Answered without a display, before the toolkit starts.
    const AppArguments arguments = ParseAppArguments(argc, argv);
    switch (arguments.action) {
      case AppArguments::kHelp:
        std::printf(
            "Usage: tarvex [FILE]\n"
            "Converts PLU tables of cash registers between file formats.\n"
            "FILE, when given, is chosen as the source. tarvex-cli does the same on the "
            "command line.\n"
            "The manual: %s\n",
            ManualStartPage().empty() ? "(not found)" : ManualStartPage().c_str());
        return 0;
      case AppArguments::kVersion:
        std::printf("tarvex (Tarvex) 2.00\n%s\n", InitCountryModule().caption.c_str());
        return 0;
      case AppArguments::kUsageError:
        std::fprintf(stderr, "tarvex: unknown option '%s'\nRun with --help for more information.\n",
                     arguments.unknown.c_str());
        return 64;
      case AppArguments::kRun: break;
    }
    // -platform on the command line comes before QT_QPA_PLATFORM, as in Qt.
    if (!CanShowWindows(arguments.platform.empty() ? std::getenv("QT_QPA_PLATFORM")
                                                   : arguments.platform.c_str(),
                        std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
      std::fprintf(stderr,
                   "tarvex: no display to show the program on (DISPLAY and WAYLAND_DISPLAY are "
                   "not set, or not those QT_QPA_PLATFORM asks for); tarvex-cli converts "
                   "without one\n");
      return 1;
    }

    // Bound while the program has one thread: a module is tried in a child
    // process first.
    const CountryRules rules = InitCountryModule();
    const QtMessageHandler toolkitHandler = qInstallMessageHandler(HoldStartMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    for (const std::string& message : g_startMessages)
      std::fprintf(stderr, "%s\n", message.c_str());
    g_startMessages.clear();
    QApplication::setApplicationName("tarvex");
    QGuiApplication::setDesktopFileName("org.tarvex.tarvex");
    QApplication::setWindowIcon(ProgramIcon(kIconApplication));
    InstallToolkitTranslation(rules);
    CCsvConfigDlg csvConfig(rules);
    CQtMainDialog dialog(rules, csvConfig);
    // A file named on the command line is opened once the window shows, so
    // that what it has to say stands over the window, not before it.
    if (!arguments.source.empty()) {
      QTimer::singleShot(0, &dialog,
                         [&dialog, &arguments] { dialog.Logic().OpenSource(arguments.source); });
    }
    dialog.exec();
    return 0;
  }
};

}  // namespace tarvex

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which the run reports, instead of
  // killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  tarvex::CConverterApp theApp;
  return theApp.Run(argc, argv);
}

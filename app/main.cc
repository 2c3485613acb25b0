// tarvex: the desktop program. One modal dialog; the program ends with it.
//   tarvex [FILE]      opens with FILE chosen as the source
//   tarvex --help | --version
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_arguments.h"
#include "app/csv_config_dlg.h"
#include "app/manual.h"
#include "app/qt/icons.h"
#include "app/qt/main_dialog.h"
#include "modules/loader/module_binding.h"

namespace tarvex {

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
      case AppArguments::kRun: break;
    }
    if (!HasDisplay()) {
      std::fprintf(stderr,
                   "tarvex: no display to show the program on (DISPLAY and WAYLAND_DISPLAY are "
                   "not set); tarvex-cli converts without one\n");
      return 1;
    }

    // Bound while the program has one thread: a module is tried in a child
    // process first.
    const CountryRules rules = InitCountryModule();
    QApplication application(argc, argv);
    QApplication::setApplicationName("tarvex");
    QGuiApplication::setDesktopFileName("org.tarvex.Tarvex");
    QApplication::setWindowIcon(ProgramIcon(kIconApplication));
    CCsvConfigDlg csvConfig(rules);
    CQtMainDialog dialog(rules, csvConfig);
    if (!arguments.source.empty()) dialog.Logic().OpenSource(arguments.source);
    dialog.exec();
    return 0;
  }

 private:
  // Whether the toolkit has somewhere to show windows: an X or Wayland
  // display, or a platform chosen explicitly (such as offscreen).
  static bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      const char* value = std::getenv(name);
      if (value && *value) return true;
    }
    return false;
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

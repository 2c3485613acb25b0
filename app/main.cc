// tarvex: the desktop program. One modal dialog; the program ends with it.
#include <QApplication>

#include "app/csv_config_dlg.h"
#include "app/qt/icons.h"
#include "app/qt/main_dialog.h"
#include "modules/loader/module_binding.h"

namespace tarvex {

// The application object: binds the country module, owns the CSV options
// and runs the main dialog; the program ends when the dialog closes.
class CConverterApp {
 public:
  int Run(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ProgramIcon(kIconApplication));
    const CountryRules rules = InitCountryModule();
    CCsvConfigDlg csvConfig(rules);
    CQtMainDialog dialog(rules, csvConfig);
    dialog.exec();
    return 0;
  }
};

}  // namespace tarvex

int main(int argc, char** argv) {
  tarvex::CConverterApp theApp;
  return theApp.Run(argc, argv);
}

// tarvex: the desktop program. One modal dialog; the program ends with it.
#include <QApplication>

#include "app/qt/icons.h"
#include "app/qt/main_dialog.h"

namespace tarvex {

// The application object: runs the main dialog and ends when it closes.
class CConverterApp {
 public:
  int Run(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ProgramIcon(kIconApplication));
    CQtMainDialog dialog;
    dialog.exec();
    return 0;
  }
};

}  // namespace tarvex

int main(int argc, char** argv) {
  tarvex::CConverterApp theApp;
  return theApp.Run(argc, argv);
}

// Shows the main dialog with a source file analysed and, when a destination
// type is given, converted into it, and saves a picture of it:
//   app_screenshot SOURCE OUTPUT.png [DESTINATION-TYPE]
// scripts/screenshot.sh runs it under Xvfb, so the picture is what a real X
// server draws.
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/qt/main_dialog.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: app_screenshot SOURCE OUTPUT.png [DESTINATION-TYPE]\n");
    return 64;
  }
  QApplication application(argc, argv);
  tarvex::CCsvConfigDlg csvConfig;
  tarvex::CQtMainDialog dialog(tarvex::BuiltinCountryRules(), csvConfig);
  dialog.QueueSourceFileAnswer(std::string(argv[1]));
  dialog.Logic().OnBrowseSource();
  dialog.show();
  if (argc == 4) {
    const int type = std::atoi(argv[3]);
    QComboBox* list = dialog.List(tarvex::kCtlDestTypes);
    for (int i = 0; i < list->count(); ++i) {
      if (dialog.Logic().DestTypeAt(i) == type) list->setCurrentIndex(i);
    }
    dialog.Logic().OnDestTypeChanged();
    dialog.Logic().OnConvert();
  }
  const QString output = QString::fromLocal8Bit(argv[2]);
  int status = 1;
  QTimer::singleShot(1500, [&] {
    QPixmap picture = dialog.screen()->grabWindow(dialog.winId());
    if (picture.isNull() || picture.width() < 10) picture = dialog.grab();
    status = picture.save(output) ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  return status;
}

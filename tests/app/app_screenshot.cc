// Shows the main dialog with a source file analysed and saves a picture of
// it: app_screenshot SOURCE OUTPUT.png. scripts/screenshot.sh runs it under
// Xvfb, so the picture is what a real X server draws.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/qt/main_dialog.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: app_screenshot SOURCE OUTPUT.png\n");
    return 64;
  }
  QApplication application(argc, argv);
  tarvex::CCsvConfigDlg csvConfig;
  tarvex::CQtMainDialog dialog(tarvex::BuiltinCountryRules(), csvConfig);
  dialog.QueueSourceFileAnswer(std::string(argv[1]));
  dialog.Logic().OnBrowseSource();
  dialog.show();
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

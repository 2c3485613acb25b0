// Shows the main dialog with a source file analysed and, when a destination
// type is given, converted into it, and saves a picture of it (and of
// the first message it brought up, as OUTPUT-message.png):
//   app_screenshot SOURCE OUTPUT.png [DESTINATION-TYPE [COUNTRY]]
// under the rules of COUNTRY's module from the build's module folder (the
// built-in rules without one).
// scripts/screenshot.sh runs it under Xvfb, so the picture is what a real X
// server draws.
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/qt/main_dialog.h"
#include "modules/loader/module_binding.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: app_screenshot SOURCE OUTPUT.png [DESTINATION-TYPE [COUNTRY]]\n");
    return 64;
  }
  // The module binds before the toolkit starts its threads, as in the program.
  tarvex::BindingReport report;
  const tarvex::CountryRules rules =
      tarvex::BindCountryModule(tarvex::ProgramModuleSearch(argc == 5 ? argv[4] : ""), &report);
  if (argc == 5 && !rules.IsModuleBound()) {
    std::fprintf(stderr, "app_screenshot: no module for %s: %s\n", argv[4], report.problem.c_str());
    return 1;
  }
  QApplication application(argc, argv);
  tarvex::CCsvConfigDlg csvConfig(rules);
  tarvex::CQtMainDialog dialog(rules, csvConfig);
  const QString output = QString::fromLocal8Bit(argv[2]);
  // A message is modal and would wait for a click: the first is pictured
  // into OUTPUT with "-message" before its extension, and each is closed.
  QString messageOutput = output;
  messageOutput.insert(output.endsWith(".png") ? output.size() - 4 : output.size(), "-message");
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (!messageOutput.isEmpty()) modal->grab().save(messageOutput);
      messageOutput.clear();
      modal->close();
    }
  });
  closer.start(1000);
  dialog.QueueSourceFileAnswer(std::string(argv[1]));
  dialog.Logic().OnBrowseSource();
  dialog.show();
  if (argc >= 4) {
    const int type = std::atoi(argv[3]);
    QComboBox* list = dialog.List(tarvex::kCtlDestTypes);
    for (int i = 0; i < list->count(); ++i) {
      if (dialog.Logic().DestTypeAt(i) == type) list->setCurrentIndex(i);
    }
    dialog.Logic().OnDestTypeChanged();
    dialog.Logic().OnConvert();
  }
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

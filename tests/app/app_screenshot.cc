// Shows the main dialog with a source file analysed and converted into a
// destination type, and saves a picture of one scene of it:
//   app_screenshot SCENE SOURCE OUTPUT.png DESTINATION-TYPE [COUNTRY]
// SCENE is "dialog" (the dialog after the run), "details" (the run's Details
// table), "country" (the country choice, its list open), "menu" (the Menu
// button's menu) or "open" (the Open dialog, the toolkit's own), under the rules of COUNTRY's
// module from the build's module folder (the built-in rules without one) and, as in the program,
// with the toolkit's translation for the module's language. scripts/screenshot.sh runs it under
// Xvfb, so the picture is what a real X server draws.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/qt/main_dialog.h"
#include "app/qt/qt_text.h"
#include "modules/loader/module_binding.h"

namespace {

// The screen's picture of `window`, of the popup open over it, if any, and
// of `behind` (null: nothing) around them.
QPixmap Picture(QWidget* window, QWidget* behind = nullptr) {
  QRect area = window->frameGeometry();
  if (behind) area |= behind->frameGeometry();
  if (QWidget* popup = QApplication::activePopupWidget()) area |= popup->frameGeometry();
  QPixmap picture =
      window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  if (picture.isNull() || picture.width() < 10) picture = window->grab();
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  const char* scenes[] = {"dialog", "details", "country", "menu", "open"};
  const bool known = argc >= 2 && std::find_if(std::begin(scenes), std::end(scenes), [&](auto s) {
                                    return std::strcmp(s, argv[1]) == 0;
                                  }) != std::end(scenes);
  if (argc < 5 || argc > 6 || !known) {
    std::fprintf(stderr,
                 "usage: app_screenshot dialog|details|country|menu|open SOURCE OUTPUT.png "
                 "DESTINATION-TYPE [COUNTRY]\n");
    return 64;
  }
  const std::string scene = argv[1];
  // The module binds before the toolkit starts its threads, as in the program.
  tarvex::BindingReport report;
  const tarvex::CountryRules rules =
      tarvex::BindCountryModule(tarvex::ProgramModuleSearch(argc == 6 ? argv[5] : ""), &report);
  if (argc == 6 && !rules.IsModuleBound()) {
    std::fprintf(stderr, "app_screenshot: no module for %s: %s\n", argv[5], report.problem.c_str());
    return 1;
  }
  QApplication application(argc, argv);
  tarvex::InstallToolkitTranslation(rules);
  tarvex::CCsvConfigDlg csvConfig(rules);
  tarvex::CQtMainDialog dialog(rules, csvConfig);
  const QString output = QString::fromLocal8Bit(argv[3]);
  int status = 1;
  // Messages of the run are modal and would wait for a click: each is
  // closed; the scene's own window is pictured instead.
  const bool sceneIsAWindow = scene != "dialog";
  bool sceneOpened = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &dialog) return;
    if (sceneIsAWindow && sceneOpened) {
      closer.stop();
      if (scene == "country") {
        if (auto* list = modal->findChild<QComboBox*>()) list->showPopup();
      }
      QTimer::singleShot(700, [&, modal] {
        // The country list stands over the dialog it was opened from.
        status = Picture(modal, scene == "country" ? &dialog : nullptr).save(output) ? 0 : 1;
        QApplication::closeAllWindows();
        QApplication::quit();
      });
      return;
    }
    modal->close();
  });
  closer.start(300);
  dialog.QueueSourceFileAnswer(std::string(argv[2]));
  dialog.Logic().OnBrowseSource();
  dialog.show();
  const int type = std::atoi(argv[4]);
  QComboBox* list = dialog.List(tarvex::kCtlDestTypes);
  for (int i = 0; i < list->count(); ++i) {
    if (dialog.Logic().DestTypeAt(i) == type) list->setCurrentIndex(i);
  }
  dialog.Logic().OnDestTypeChanged();
  dialog.Logic().OnConvert();
  QTimer::singleShot(1500, [&] {
    if (!sceneIsAWindow) {
      status = Picture(&dialog).save(output) ? 0 : 1;
      QApplication::quit();
      return;
    }
    if (scene == "menu") {
      // A menu is a popup, not a modal window: pictured while it is open.
      QTimer::singleShot(700, [&] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
          status = Picture(menu, &dialog).save(output) ? 0 : 1;
          menu->close();
        }
        QApplication::quit();
      });
      dialog.Button(tarvex::kCtlMenu)->click();
      return;
    }
    sceneOpened = true;
    if (scene == "details") dialog.Logic().OnLossDetails();
    if (scene == "country") dialog.Logic().OnChooseCountry();
    if (scene == "open") dialog.Logic().OnBrowseSource();
  });
  QApplication::exec();
  return status;
}

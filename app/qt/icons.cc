/*
 * Maps icon ids to SVG images compiled into the program; each call registers the resources first,
 * since a ":/" path finds nothing before that.
 */
#include "app/qt/icons.h"

#include "app/dialog_platform.h"

// The resources live in a static library: they are registered on first use.
static void RegisterProgramResources() {
  static const bool registered = [] {
    // The macro declares an external function, so it has to stand outside every namespace, or the
    // program would not link.
    Q_INIT_RESOURCE(tarvex);
    return true;
  }();
  (void)registered;
}

namespace tarvex {

QIcon ProgramIcon(int iconId) {
  RegisterProgramResources();
  switch (iconId) {
    case kIconApplication: return QIcon(":/icons/application.svg");
    case kIconConvert: return QIcon(":/icons/convert.svg");
    case kIconFolder: return QIcon(":/icons/folder.svg");
    case kIconExit: return QIcon(":/icons/exit.svg");
    case kIconStop: return QIcon(":/icons/stop.svg");
    case kIconConfig: return QIcon(":/icons/config.svg");
    case kIconHelp: return QIcon(":/icons/help.svg");
    default: return QIcon();
  }
}

QPixmap ProgramLogo() {
  RegisterProgramResources();
  return QIcon(":/icons/logo.svg").pixmap(50, 27);
}

}  // namespace tarvex

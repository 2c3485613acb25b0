#include "app/qt/icons.h"

#include "app/dialog_platform.h"

namespace tarvex {

QIcon ProgramIcon(int iconId) {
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

}  // namespace tarvex

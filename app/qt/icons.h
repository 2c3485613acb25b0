// The program's icons by resource id, from the SVG files built into it.
#ifndef TARVEX_APP_QT_ICONS_H_
#define TARVEX_APP_QT_ICONS_H_

#include <QIcon>

namespace tarvex {

QIcon ProgramIcon(int iconId);

}  // namespace tarvex

#endif  // TARVEX_APP_QT_ICONS_H_

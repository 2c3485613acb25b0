// The program's icons by resource id, and its logo, from the SVG files built
// into it.
#ifndef TARVEX_APP_QT_ICONS_H_
#define TARVEX_APP_QT_ICONS_H_

#include <QIcon>
#include <QPixmap>

namespace tarvex {

QIcon ProgramIcon(int iconId);
QPixmap ProgramLogo();

}  // namespace tarvex

#endif  // TARVEX_APP_QT_ICONS_H_

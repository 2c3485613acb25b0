// Placing widgets by the dialog units of the program's dialog templates:
// horizontal units are a quarter, vertical units an eighth of the dialog
// font's average character box.
#ifndef TARVEX_APP_QT_DIALOG_UNITS_H_
#define TARVEX_APP_QT_DIALOG_UNITS_H_

#include <QFontMetrics>
#include <QRect>
#include <QWidget>

namespace tarvex {

class DialogUnits {
 public:
  explicit DialogUnits(const QWidget& dialog) {
    const QFontMetrics metrics(dialog.font());
    m_baseX = metrics.averageCharWidth();
    m_baseY = metrics.height();
  }
  int X(int units) const { return units * m_baseX / 4; }
  int Y(int units) const { return units * m_baseY / 8; }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }
  // Places `widget` at the template's position.
  void Place(QWidget* widget, int x, int y, int width, int height) const {
    widget->setGeometry(Rect(x, y, width, height));
  }

 private:
  int m_baseX;
  int m_baseY;
};

}  // namespace tarvex

#endif  // TARVEX_APP_QT_DIALOG_UNITS_H_

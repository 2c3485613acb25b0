// CQtAboutDialog: the About box (template 100), built anew for each showing.
#ifndef TARVEX_APP_QT_ABOUT_DIALOG_H_
#define TARVEX_APP_QT_ABOUT_DIALOG_H_

#include <QDialog>

#include "engine/country_rules.h"

class QLabel;
class QPushButton;

namespace tarvex {

class CQtAboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CQtAboutDialog(const CountryRules& rules, QWidget* parent = nullptr);

  QLabel* Subtitle() const { return m_subtitle; }
  QLabel* Version() const { return m_version; }
  QLabel* Module() const { return m_module; }
  QLabel* Licence() const { return m_licence; }
  QPushButton* OkButton() const { return m_ok; }

 private:
  QLabel* m_logo;
  QLabel* m_subtitle;
  QLabel* m_version;
  QLabel* m_module;  // the country module bound, or none
  QLabel* m_licence;
  QPushButton* m_ok;
};

}  // namespace tarvex

#endif  // TARVEX_APP_QT_ABOUT_DIALOG_H_

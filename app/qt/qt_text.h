// Texts between the program's byte strings and Qt.
#ifndef TARVEX_APP_QT_QT_TEXT_H_
#define TARVEX_APP_QT_QT_TEXT_H_

#include <QString>
class QTranslator;
#include <string>

#include "engine/country_rules.h"

namespace tarvex {

// A localized text, decoded from the country module's Windows code page.
QString FromLocal(const CountryRules& rules, const std::string& localText);

// The language of the bound country module ("sk"; empty without one).
QString ModuleLanguage(const CountryRules& rules);

// Makes Qt's own dialogs and buttons ("Open", "Cancel") speak the module's
// language, from Qt's translations where the system has them. Returns the
// translator installed (the application owns it), or null when there is
// none for that language (they stay English).
QTranslator* InstallToolkitTranslation(const CountryRules& rules);

// A path as the file system gives it (UTF-8), and back.
inline QString FromPath(const std::string& path) { return QString::fromStdString(path); }
inline std::string ToPath(const QString& path) { return path.toStdString(); }

}  // namespace tarvex

#endif  // TARVEX_APP_QT_QT_TEXT_H_

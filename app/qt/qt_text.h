// Texts between the program's byte strings and Qt.
#ifndef TARVEX_APP_QT_QT_TEXT_H_
#define TARVEX_APP_QT_QT_TEXT_H_

#include <QString>
#include <string>

#include "engine/country_rules.h"

namespace tarvex {

// A localized text, decoded from the country module's Windows code page.
QString FromLocal(const CountryRules& rules, const std::string& localText);

// A path as the file system gives it (UTF-8), and back.
inline QString FromPath(const std::string& path) { return QString::fromStdString(path); }
inline std::string ToPath(const QString& path) { return path.toStdString(); }

}  // namespace tarvex

#endif  // TARVEX_APP_QT_QT_TEXT_H_

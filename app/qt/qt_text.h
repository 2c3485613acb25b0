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

// The file name of Qt's own translation for the module's language
// ("qtbase_sk"); empty without a module.
QString ToolkitTranslationName(const CountryRules& rules);

// What InstallToolkitTranslation installed (the application owns both).
struct ToolkitTranslation {
  QTranslator* toolkit = nullptr;  // Qt's own, null where the system lacks it
  QTranslator* words = nullptr;    // the words Qt's may lack, from the string table
};

// Makes Qt's own dialogs and buttons ("Open", "Cancel") speak the module's
// language: Qt's translation from QLibraryInfo's translations folder where
// the system has it, the few words it may lack (the file dialog's Cancel and
// Folder) from the string table, and the module's language as the default
// locale, so that what the system names (file kinds, sizes, dates) follows.
// Nothing without a module.
ToolkitTranslation InstallToolkitTranslation(const CountryRules& rules);

// A path as the file system gives it (UTF-8), and back.
inline QString FromPath(const std::string& path) { return QString::fromStdString(path); }
inline std::string ToPath(const QString& path) { return path.toStdString(); }

}  // namespace tarvex

#endif  // TARVEX_APP_QT_QT_TEXT_H_

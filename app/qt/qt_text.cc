/*
 * Turns the country rules into what Qt needs: text decoded from the module's code page, and a
 * language that selects which Qt translation gets installed.
 */
#include "app/qt/qt_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringDecoder>
#include <QTranslator>

#include "modules/loader/module_binding.h"
#include "text/text_encoding.h"

namespace tarvex {

QString FromLocal(const CountryRules& rules, const std::string& localText) {
  // "CP1250" is Qt's "windows-1250".
  std::string codePage = ModuleTextCodePage(rules);
  // Only a leading "CP" is replaced; any other name goes to Qt unchanged.
  if (codePage.rfind("CP", 0) == 0) codePage = "windows-" + codePage.substr(2);
  QStringDecoder decoder(codePage.c_str());
  // A Qt built without ICU may not know the code page, so the program's own conversion steps in,
  // by way of UTF-8.
  if (!decoder.isValid()) return QString::fromStdString(WindowsTextToUtf8(rules, localText));
  return decoder.decode(QByteArrayView(localText.data(), static_cast<qsizetype>(localText.size())));
}

QString ModuleLanguage(const CountryRules& rules) {
  if (!rules.IsModuleBound()) return {};
  // Lower case matches Qt's file names: "SK" gives "sk", hence "qtbase_sk".
  const QString country = QString::fromStdString(CountryLetters(rules.code)).toLower();
  // Countries whose language has a code of its own.
  return country == QLatin1String("gr") ? QStringLiteral("el") : country;
}

QTranslator* InstallToolkitTranslation(const CountryRules& rules) {
  const QString language = ModuleLanguage(rules);
  if (language.isEmpty()) return nullptr;
  // Lives as long as the application: Qt keeps only a pointer.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_") + language,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // Deleting it also detaches it from the application, which therefore won't delete it again.
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace tarvex

/*
 * Converts the program's code-page strings to QString and sets up Qt's own texts in the country
 * module's language. The module's country letters give a language code, which names both the
 * default locale and the Qt translation file to load. Two translators are then installed, so a
 * toolkit text missing from Qt's file is looked up in a small table backed by the program's string
 * table. Without a bound module the language is empty, and installation returns before changing
 * anything.
 */
#include "app/qt/qt_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QTranslator>
#include <cstdint>
#include <string_view>

#include "modules/loader/module_binding.h"
#include "text/localized_strings.h"
#include "text/text_encoding.h"

namespace tarvex {

QString FromLocal(const CountryRules& rules, const std::string& localText) {
  // "CP1250" is Qt's "windows-1250".
  std::string codePage = ModuleTextCodePage(rules);
  if (codePage.rfind("CP", 0) == 0) codePage = "windows-" + codePage.substr(2);
  QStringDecoder decoder(codePage.c_str());
  // Qt may have no decoder for this code page; the text then goes through UTF-8 instead.
  if (!decoder.isValid()) return QString::fromStdString(WindowsTextToUtf8(rules, localText));
  return decoder.decode(QByteArrayView(localText.data(), static_cast<qsizetype>(localText.size())));
}

QString ModuleLanguage(const CountryRules& rules) {
  if (!rules.IsModuleBound()) return {};
  const QString country = QString::fromStdString(CountryLetters(rules.code)).toLower();
  // Countries whose language has a code of its own.
  return country == QLatin1String("gr") ? QStringLiteral("el") : country;
}

// For country letters "GR" the language is "el", so the name is "qtbase_el".
QString ToolkitTranslationName(const CountryRules& rules) {
  const QString language = ModuleLanguage(rules);
  return language.isEmpty() ? QString() : QStringLiteral("qtbase_") + language;
}

namespace {

// The toolkit's words that its translations may lack, answered from the
// string table; asked after Qt's own translation, which knows more of them.
class CToolkitWords : public QTranslator {
 public:
  CToolkitWords(const CountryRules& rules, QObject* parent)
      : QTranslator(parent), m_texts(CTextSource::Country(rules)) {}

  // A QTranslator with no file loaded counts as empty, and installTranslator would then return
  // false and send no LanguageChange event.
  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    static constexpr struct {
      std::string_view context, source;
      std::uint32_t id;
    } kWords[] = {{"QPlatformTheme", "OK", kStrOk},
                  {"QPlatformTheme", "Cancel", kStrCancel},
                  {"QPlatformTheme", "Open", kStrToolkitOpen},
                  {"QPlatformTheme", "Save", kStrToolkitSave},
                  {"QAbstractFileIconProvider", "Folder", kStrToolkitFolder},
                  {"QAbstractFileIconProvider", "Drive", kStrToolkitDrive}};
    // Comparing a null pointer with a string_view would be undefined behaviour.
    if (!context || !sourceText) return {};
    for (const auto& word : kWords) {
      if (word.context == context && word.source == sourceText)
        return QString::fromStdString(m_texts(word.id));
    }
    // A null string tells Qt there is no translation here, so it goes on to the next translator or
    // the source text.
    return {};
  }

 private:
  CTextSource m_texts;
};

}  // namespace

ToolkitTranslation InstallToolkitTranslation(const CountryRules& rules) {
  const QString name = ToolkitTranslationName(rules);
  if (name.isEmpty()) return {};
  QLocale::setDefault(QLocale(ModuleLanguage(rules)));
  ToolkitTranslation installed;
  // Both live as long as the application: Qt keeps only pointers. The one
  // installed last is asked first.
  installed.words = new CToolkitWords(rules, QCoreApplication::instance());
  QCoreApplication::installTranslator(installed.words);
  auto* toolkit = new QTranslator(QCoreApplication::instance());
  if (toolkit->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(toolkit)) {
    installed.toolkit = toolkit;
  } else {
    // The toolkit member stays null, while the word table remains installed and answers alone.
    delete toolkit;
  }
  return installed;
}

}  // namespace tarvex

#include "app/qt/qt_text.h"

#include <QStringDecoder>

#include "text/text_encoding.h"

namespace tarvex {

QString FromLocal(const CountryRules& rules, const std::string& localText) {
  // "CP1250" is Qt's "windows-1250".
  std::string codePage = ModuleTextCodePage(rules);
  if (codePage.rfind("CP", 0) == 0) codePage = "windows-" + codePage.substr(2);
  QStringDecoder decoder(codePage.c_str());
  if (!decoder.isValid()) return QString::fromStdString(WindowsTextToUtf8(rules, localText));
  return decoder.decode(QByteArrayView(localText.data(), static_cast<qsizetype>(localText.size())));
}

}  // namespace tarvex

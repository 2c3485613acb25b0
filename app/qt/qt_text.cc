#include "app/qt/qt_text.h"

#include <QStringDecoder>

#include "modules/loader/text_encoding.h"

namespace tarvex {

QString FromLocal(const std::string& localText) {
  // "CP1250" is Qt's "windows-1250".
  std::string codePage = ModuleTextCodePage();
  if (codePage.rfind("CP", 0) == 0) codePage = "windows-" + codePage.substr(2);
  QStringDecoder decoder(codePage.c_str());
  if (!decoder.isValid()) return QString::fromStdString(WindowsTextToUtf8(localText));
  return decoder.decode(QByteArrayView(localText.data(), static_cast<qsizetype>(localText.size())));
}

}  // namespace tarvex

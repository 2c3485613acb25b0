// The 8-bit Windows code page of the texts a country module supplies, and
// their conversion to UTF-8 for a terminal or a toolkit.
#ifndef TARVEX_MODULES_LOADER_TEXT_ENCODING_H_
#define TARVEX_MODULES_LOADER_TEXT_ENCODING_H_

#include <string>
#include <string_view>

namespace tarvex {

// The Windows code page of the PC side of the bound module's character map:
// "CP1250", "CP1251", "CP1252", "CP1253" or "CP1257". Without a module, CP1252.
std::string ModuleTextCodePage();

// `text` in that code page as UTF-8; a byte without a character becomes U+FFFD.
std::string WindowsTextToUtf8(std::string_view text);

}  // namespace tarvex

#endif  // TARVEX_MODULES_LOADER_TEXT_ENCODING_H_

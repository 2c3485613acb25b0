// The 8-bit Windows code page of the texts a country module supplies, and
// their conversion to UTF-8 for a terminal or a toolkit.
#ifndef TARVEX_TEXT_TEXT_ENCODING_H_
#define TARVEX_TEXT_TEXT_ENCODING_H_

#include <string>
#include <string_view>

#include "engine/country_rules.h"

namespace tarvex {

// The Windows code page of the PC side of the country's character map:
// "CP1250", "CP1251", "CP1252", "CP1253" or "CP1257". Without a module, CP1252.
std::string ModuleTextCodePage(const CountryRules& rules);

// `text` in that code page as UTF-8; a byte without a character becomes U+FFFD.
std::string WindowsTextToUtf8(const CountryRules& rules, std::string_view text);

// UTF-8 `text` in that code page, for controls that show the module's
// texts; a character the code page lacks becomes "?".
std::string Utf8ToWindowsText(const CountryRules& rules, std::string_view text);

}  // namespace tarvex

#endif  // TARVEX_TEXT_TEXT_ENCODING_H_

/*
 * Converts text between a country's Windows code page and UTF-8, both ways. Text made up of bytes
 * below 0x80 is the same in both, so it is returned as it is and no converter is set up.
 */
#include "text/text_encoding.h"

#include <algorithm>

#include "engine/code_page.h"

namespace tarvex {
std::string ModuleTextCodePage(const CountryRules& rules) { return WindowsCodePageName(rules); }

std::string WindowsTextToUtf8(const CountryRules& rules, std::string_view text) {
  // An empty text passes this test too and comes back empty.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(text);
  }
  // A byte that is no character of the code page becomes U+FFFD.
  CTextConverter converter("UTF-8", ModuleTextCodePage(rules), "\xEF\xBF\xBD");
  std::string utf8;
  converter.Convert(text, utf8);
  return utf8;
}

std::string Utf8ToWindowsText(const CountryRules& rules, std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(text);
  }
  CTextConverter converter(ModuleTextCodePage(rules), "UTF-8", "?");
  std::string local;
  converter.Convert(text, local);
  return local;
}

}  // namespace tarvex

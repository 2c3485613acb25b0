// Conversions between code pages by the system's converter (glibc iconv),
// the reference the program's own tables are checked against.
#ifndef TARVEX_TESTS_SUPPORT_ICONV_TEXT_H_
#define TARVEX_TESTS_SUPPORT_ICONV_TEXT_H_

#include <optional>
#include <string>

namespace tarvex::testing {

// `text` converted from code page `from` to `to`; nothing when a character
// has no counterpart or the converter lacks a code page.
std::optional<std::string> ConvertText(const std::string& text, const char* from, const char* to);

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_SUPPORT_ICONV_TEXT_H_

// The 8-bit Windows code page of a country's texts, and conversions between
// it and UTF-8 through iconv.
#ifndef TARVEX_ENGINE_CODE_PAGE_H_
#define TARVEX_ENGINE_CODE_PAGE_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"

namespace tarvex {

// The Windows code page of the PC side of the country's character map:
// "CP1250", "CP1251", "CP1252", "CP1253" or "CP1257". Without a module, CP1252.
std::string WindowsCodePageName(const CountryRules& rules);

// One iconv conversion, from `from` to `to`. A character the target lacks,
// or bytes that are no character of the source, become `replacement` and
// are counted.
class CTextConverter {
 public:
  CTextConverter(const std::string& to, const std::string& from, std::string replacement);
  ~CTextConverter();
  CTextConverter(const CTextConverter&) = delete;
  CTextConverter& operator=(const CTextConverter&) = delete;

  bool Valid() const;
  // `text` converted, appended to `out`; returns how many characters were
  // replaced. A converter that could not be opened copies the text as it is.
  std::size_t Convert(std::string_view text, std::string& out);

 private:
  void* m_cd;
  std::string m_replacement;
  bool m_fromUtf8;
};

// Which bytes of the 8-bit `codePage` are letters: those of ASCII and the
// Latin, Greek and Cyrillic letters beyond it. A code page the C library
// does not know has the ASCII letters only.
std::array<bool, 256> LettersOf(const std::string& codePage);

// Whether `bytes` are valid UTF-8 holding at least one character beyond ASCII.
bool LooksLikeUtf8(std::string_view bytes);

// The UTF-8 byte order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace tarvex

#endif  // TARVEX_ENGINE_CODE_PAGE_H_

#include "text/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace tarvex {
namespace {

// Code pages of modules that build their own map, by country letters.
struct CountryCodePage {
  const char letters[3];
  const char* codePage;
};
constexpr CountryCodePage kOwnMaps[] = {{"MK", "CP1251"}, {"GR", "CP1253"}};

class Converter {
 public:
  explicit Converter(const std::string& from) : m_cd(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (Valid()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  std::string Convert(std::string_view text) {
    std::string out;
    std::string in(text);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t done = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
        out += "\xEF\xBF\xBD";  // a byte that is no character of the code page
        ++inPtr;
        --inLeft;
      }
    }
    return out;
  }

 private:
  iconv_t m_cd;
};

}  // namespace

std::string ModuleTextCodePage(const CountryRules& rules) {
  switch (rules.charMap.Selector()) {
    case 1: return "CP1250";
    case 2: return "CP1252";
    case 3: return "CP1257";
    case 4:
    case 5: return "CP1251";
    default: break;
  }
  const CountryCode code = rules.code;
  const char letters[3] = {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF),
                           0};
  for (const CountryCodePage& own : kOwnMaps) {
    if (std::string_view(own.letters) == letters) return own.codePage;
  }
  return "CP1252";
}

std::string WindowsTextToUtf8(const CountryRules& rules, std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(text);
  }
  Converter converter(ModuleTextCodePage(rules));
  if (!converter.Valid()) return std::string(text);
  return converter.Convert(text);
}

}  // namespace tarvex

#include "text/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "engine/code_page.h"

namespace tarvex {
namespace {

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

std::string ModuleTextCodePage(const CountryRules& rules) { return WindowsCodePageName(rules); }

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

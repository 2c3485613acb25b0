/*
 * Passes the whole text through a single iconv call, so input that cannot be converted completely
 * gives nothing rather than the part done so far.
 */
#include "tests/support/iconv_text.h"

#include <iconv.h>

namespace tarvex::testing {

std::optional<std::string> ConvertText(const std::string& text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = text;
  // Three input bytes get 16 of room; the unused rest is cut off below.
  std::string out(text.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace tarvex::testing

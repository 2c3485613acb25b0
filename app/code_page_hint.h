// Whether the names of a source look written in another Windows code page
// than the one the program reads them in (mojibake such as "P¹czek"), and
// which country modules read that code page.
#ifndef TARVEX_APP_CODE_PAGE_HINT_H_
#define TARVEX_APP_CODE_PAGE_HINT_H_

#include <string>
#include <vector>

namespace tarvex {

struct CodePageFit {
  std::string codePage;              // "CP1250"; empty when the names fit the one in use
  std::vector<std::string> modules;  // the countries whose modules read it ("SK"); none: no module
};

// `names` are bytes in `boundCodePage`. A word whose letters beyond ASCII
// are no letters there, or letters of another script than the rest of the
// word, does not fit; the code page in which every word fits, when the
// bound one does not.
CodePageFit FitNames(const std::vector<std::string>& names, const std::string& boundCodePage);

}  // namespace tarvex

#endif  // TARVEX_APP_CODE_PAGE_HINT_H_

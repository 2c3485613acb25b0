// Whether the names of a source look written in another Windows code page
// than the one the program reads them in (mojibake such as "P¹czek"), and
// which country modules read that code page.
#ifndef TARVEX_TEXT_CODE_PAGE_HINT_H_
#define TARVEX_TEXT_CODE_PAGE_HINT_H_

#include <string>
#include <vector>

#include "engine/country_rules.h"
#include "text/localized_strings.h"
#include "text/record_table.h"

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

// What the names of `preview` (a RecordPreview of a source, UTF-8) tell of
// its code page, in the words of `texts` ("Names look Central European
// (CP1250): choose the SK, PL or RO module"); empty when they fit the code
// page `rules` read them in.
std::string CodePageHint(const CountryRules& rules, const CTextSource& texts,
                         const TextTable& preview);

}  // namespace tarvex

#endif  // TARVEX_TEXT_CODE_PAGE_HINT_H_

// The program-wide caption: the main window's title and what --version
// prints. A bound country module's code rebuilds it.
#ifndef TARVEX_MODULES_LOADER_APP_CAPTION_H_
#define TARVEX_MODULES_LOADER_APP_CAPTION_H_

#include <string>

#include "modules/api/tarvex_module.h"

namespace tarvex {

// The caption without a country module.
inline constexpr char kDefaultAppCaption[] = "Tarvex ver.2.00 EN";

// A copy of the current caption.
std::string AppCaption();

// Validates a module's packed country code (two letters 'A'-'Z' in bits 8-15
// and 0-7, language bit 16, version digit in bits 17-20, bits 21-23 zero,
// higher bits ignored). On success the caption becomes title + " ver.2.0" +
// digit + " " + letters, e.g. "Tarveks ver.2.00 SK", and the result is true;
// otherwise nothing changes.
bool ApplyCountryCode(CountryCode code);

// Puts the default caption back (for tests that bind several modules).
void ResetAppCaption();

}  // namespace tarvex

#endif  // TARVEX_MODULES_LOADER_APP_CAPTION_H_

// The program's texts by string id, and the lookup every user-visible text
// goes through.
//
// Ids 2000-2019 are the conversion type names, 5000-5012 messages, 5100-5109
// the CSV dialog, 6000-6022 dialog texts and 7000 the record-count label.
#ifndef TARVEX_TEXT_LOCALIZED_STRINGS_H_
#define TARVEX_TEXT_LOCALIZED_STRINGS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/country_rules.h"

namespace tarvex {

enum StringId : std::uint32_t {
  kStrTypeNameBase = 2000,
  kStrError = 5000,
  kStrCannotOpenSource = 5001,
  kStrCannotOpenDestination = 5002,
  kStrBadSource = 5003,
  kStrSourceTooLong = 5004,
  kStrCannotWrite = 5005,
  kStrUnsupportedConversion = 5006,
  kStrMaxPluReached = 5007,
  kStrUnknownError = 5008,
  kStrCannotRead = 5009,
  kStrBadData = 5010,
  kStrFileOpenError = 5011,
  kStrCriticalError = 5012,
  kStrPlus = 7000,  // "PLUs"
};

// The program's own (English) text of `id`; empty for an id it does not have.
std::string_view ProgramString(std::uint32_t id);

// The text of `id` as the user sees it: from the country's module for ids of
// 5000 and more when it supplies one, else the program's own. A module's
// texts are in its Windows code page (see text_encoding.h); the program's
// own are ASCII.
std::string LoadLocalizedString(const CountryRules& rules, std::uint32_t id);

// The string id of the message a run's result shows, or 0 for none (codes 0 and 1).
std::uint32_t ResultMessageId(int result);
// Whether that message shows the error icon (all but result 6).
bool ResultShowsErrorIcon(int result);

}  // namespace tarvex

#endif  // TARVEX_TEXT_LOCALIZED_STRINGS_H_

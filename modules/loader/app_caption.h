// The program-wide caption: the main window's title and what --version prints.
#ifndef TARVEX_MODULES_LOADER_APP_CAPTION_H_
#define TARVEX_MODULES_LOADER_APP_CAPTION_H_

#include <string>

namespace tarvex {

// The caption without a country module.
inline constexpr char kDefaultAppCaption[] = "Tarvex ver.2.00 EN";

// A copy of the current caption.
std::string AppCaption();

}  // namespace tarvex

#endif  // TARVEX_MODULES_LOADER_APP_CAPTION_H_

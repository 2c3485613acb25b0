// Where the program's manual is: the "help" folder beside the program (the
// build tree, or a copy of the program with its manual), else the installed
// share/tarvex/help/ reached from the program's own folder, so that a
// relocated installation still finds it.
#ifndef TARVEX_APP_MANUAL_H_
#define TARVEX_APP_MANUAL_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvex {

// The manual's start page, or "" when neither place holds it.
std::string ManualStartPage();

// `html` with every control the manual names as `<b data-text="ID">Menu</b>`
// named as the window shows it: `text(ID)` (UTF-8, its mnemonic marks
// dropped, a line break as a space, HTML-escaped). A mark whose id `text` has no text for, or that
// is not closed, stays as written.
std::string ManualInWindowWords(std::string_view html,
                                const std::function<std::string(std::uint32_t)>& text);

}  // namespace tarvex

#endif  // TARVEX_APP_MANUAL_H_

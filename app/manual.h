// Where the program's manual is: the "help" folder beside the program (the
// build tree, or a copy of the program with its manual), else the installed
// share/tarvex/help/ reached from the program's own folder, so that a
// relocated installation still finds it.
#ifndef TARVEX_APP_MANUAL_H_
#define TARVEX_APP_MANUAL_H_

#include <string>

namespace tarvex {

// The manual's start page, or "" when neither place holds it.
std::string ManualStartPage();

}  // namespace tarvex

#endif  // TARVEX_APP_MANUAL_H_

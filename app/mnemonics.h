// Mnemonics (the underlined letters of Alt+letter) for the captions of one
// window, whatever language its texts are in.
#ifndef TARVEX_APP_MNEMONICS_H_
#define TARVEX_APP_MNEMONICS_H_

#include <string>
#include <vector>

namespace tarvex {

// Marks one letter of each caption with '&' so that no two captions share
// one (letters compared without case; "&&" stays a literal ampersand). A
// caption's own mark is kept while its letter is free; the others get, in
// the order given, the first free letter of the caption, else of a word's
// start, else any free letter or digit. Captions are bytes in a Windows code
// page: only ASCII letters and digits are taken, so every keyboard has them.
void AssignMnemonics(std::vector<std::string>& captions);

// The letter marked in `caption` (lower case), or 0 for none.
char MnemonicOf(const std::string& caption);

}  // namespace tarvex

#endif  // TARVEX_APP_MNEMONICS_H_

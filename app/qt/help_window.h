// The program's manual: HTML pages shipped in the "help" folder beside the
// program, shown from their start page in a window that always opens
// maximised. Nothing is reported when the manual is missing.
#ifndef TARVEX_APP_QT_HELP_WINDOW_H_
#define TARVEX_APP_QT_HELP_WINDOW_H_

#include <QString>
#include <string>

class QWidget;

namespace tarvex {

// The start page of the manual beside the program.
QString HelpStartPage();

// Opens (or brings back) the help window, maximised, with the program's
// `caption` as its title; returns it, or null when the manual is missing.
QWidget* ShowHelp(const std::string& caption);

}  // namespace tarvex

#endif  // TARVEX_APP_QT_HELP_WINDOW_H_

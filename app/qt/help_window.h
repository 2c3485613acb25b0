// The program's manual: HTML pages shipped with the program (see
// app/manual.h), shown from their start page in a window of their own.
// Nothing is reported when the manual is missing.
#ifndef TARVEX_APP_QT_HELP_WINDOW_H_
#define TARVEX_APP_QT_HELP_WINDOW_H_

#include <QString>
#include <string>

#include "engine/country_rules.h"

class QWidget;

namespace tarvex {

// The start page of the manual (see app/manual.h), or empty.
QString HelpStartPage();

// Opens (or brings back) the help window, titled "<caption> – Help" in the
// words of `rules`, at the manual's `section` (an anchor such as "csv";
// empty: the top); returns it, or null when the manual is missing.
QWidget* ShowHelp(const CountryRules& rules, const QString& section = {});

}  // namespace tarvex

#endif  // TARVEX_APP_QT_HELP_WINDOW_H_

// The desktop program's command line: tarvex [FILE] | --help | --version,
// and whether the toolkit has somewhere to show a window. Read before the
// toolkit starts, so that the answers need no display.
#ifndef TARVEX_APP_APP_ARGUMENTS_H_
#define TARVEX_APP_APP_ARGUMENTS_H_

#include <string>

namespace tarvex {

struct AppArguments {
  enum Action { kRun, kHelp, kVersion, kUsageError };
  Action action = kRun;
  std::string source;    // FILE, chosen as the source when the dialog opens; may be empty
  std::string unknown;   // kUsageError: the option that is neither the program's nor Qt's
  std::string platform;  // the value of Qt's -platform, when given
};

// The first of --help (-h) and --version decides; otherwise the last
// argument that is no option (or is "-") is the source. Qt's own options
// (-style fusion, -platform offscreen, ...) are left to the toolkit with
// their values; any other option is a usage error, as on the command line.
AppArguments ParseAppArguments(int argc, const char* const* argv);

// Whether a window can be shown: under the platform QT_QPA_PLATFORM names
// (`platform`, a list separated by ';', or null for the default one), given
// the DISPLAY and WAYLAND_DISPLAY values (null when unset).
bool CanShowWindows(const char* platform, const char* display, const char* waylandDisplay);

}  // namespace tarvex

#endif  // TARVEX_APP_APP_ARGUMENTS_H_

// The desktop program's command line: tarvex [FILE] | --help | --version.
// Read before the toolkit starts, so that the answers need no display.
#ifndef TARVEX_APP_APP_ARGUMENTS_H_
#define TARVEX_APP_APP_ARGUMENTS_H_

#include <string>

namespace tarvex {

struct AppArguments {
  enum Action { kRun, kHelp, kVersion };
  Action action = kRun;
  std::string source;  // FILE, chosen as the source when the dialog opens; may be empty
};

// The first of --help (-h) and --version decides; otherwise the last
// argument that is no option (or is "-") is the source. Other options are
// left to the toolkit.
AppArguments ParseAppArguments(int argc, const char* const* argv);

}  // namespace tarvex

#endif  // TARVEX_APP_APP_ARGUMENTS_H_

#include "app/app_arguments.h"

#include <string_view>

namespace tarvex {

AppArguments ParseAppArguments(int argc, const char* const* argv) {
  AppArguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      arguments.action = AppArguments::kHelp;
      return arguments;
    }
    if (argument == "--version") {
      arguments.action = AppArguments::kVersion;
      return arguments;
    }
    if (argument.empty()) continue;
    if (argument.front() != '-' || argument == "-") arguments.source = std::string(argument);
  }
  return arguments;
}

}  // namespace tarvex

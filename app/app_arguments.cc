/*
 * Sorts the program's arguments from left to right, starting after the program name, and judges
 * from environment values whether a window can appear. Help, version and an unknown option end the
 * walk at once with their action, while a source argument is stored and the walk goes on, so a
 * later one replaces it. Toolkit options are looked up in a table only to learn whether they
 * swallow the next argument. The display check shares no state with the parser.
 */
#include "app/app_arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarvex {
namespace {

// Qt's own command-line options, without their dash, and whether each takes
// the next argument as its value.
struct ToolkitOption {
  std::string_view name;
  bool takesValue;
};
constexpr std::array<ToolkitOption, 25> kToolkitOptions = {{
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"style", true},           {"stylesheet", true},
    {"display", true},         {"geometry", true},
    {"title", true},           {"name", true},
    {"visual", true},          {"ncols", true},
    {"cmap", false},           {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"sync", false},
    {"qmljsdebugger", true},   {"fontengine", true},
    {"testability", false},
}};

// The toolkit option `argument` names ("-style", "--style=x"), or null.
const ToolkitOption* ToolkitOptionOf(std::string_view argument) {
  // The argument must start with a dash and hold more than dashes; the parser has handled "", "-"
  // and "--" before. "--style=x" becomes "style=x" and is looked up as "style".
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  const std::string_view name = argument.substr(0, argument.find('='));
  const auto found = std::find_if(kToolkitOptions.begin(), kToolkitOptions.end(),
                                  [name](const ToolkitOption& o) { return o.name == name; });
  return found == kToolkitOptions.end() ? nullptr : &*found;
}

bool IsSet(const char* value) { return value && *value; }

}  // namespace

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
    if (argument.front() != '-' || argument == "-") {
      arguments.source = std::string(argument);
      continue;
    }
    if (argument == "--") {
      // In "a -- b c" the source becomes "c"; with nothing after "--" an earlier source stands.
      if (i + 1 < argc) arguments.source = argv[argc - 1];
      break;
    }
    const ToolkitOption* option = ToolkitOptionOf(argument);
    if (!option) {
      arguments.action = AppArguments::kUsageError;
      arguments.unknown = std::string(argument.substr(0, argument.find('=')));
      return arguments;
    }
    std::string_view value;
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (option->takesValue && i + 1 < argc) {
      // Stepping over the value keeps "fusion" in "-style fusion" from being taken as the source.
      // A value given with '=' leaves the next argument alone.
      value = argv[++i];
    }
    if (option->name == "platform") arguments.platform = std::string(value);
  }
  return arguments;
}

bool CanShowWindows(const char* platform, const char* display, const char* waylandDisplay) {
  if (!IsSet(platform)) return IsSet(display) || IsSet(waylandDisplay);
  // Qt tries the platforms of the list in turn ("wayland;xcb"); one that
  // needs no display server is always there.
  std::string_view list = platform;
  while (!list.empty()) {
    // Without a ';' the search gives npos, which is cut to the list's length. "wayland;xcb" yields
    // "wayland", drops 8 characters, then yields "xcb" and leaves the list empty.
    const std::size_t end = std::min(list.find(';'), list.size());
    const std::string_view entry = list.substr(0, end);
    const std::string_view name = entry.substr(0, entry.find(':'));  // "vnc:size=800x600"
    list.remove_prefix(std::min(end + 1, list.size()));
    if (name == "xcb") {
      if (IsSet(display)) return true;
    } else if (name.starts_with("wayland")) {
      if (IsSet(waylandDisplay)) return true;
    } else if (!name.empty()) {
      return true;  // offscreen, minimal, vnc, linuxfb, eglfs: no server needed
    }
  }
  return false;
}

}  // namespace tarvex

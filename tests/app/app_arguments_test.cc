/*
 * Checks how the program's arguments become an action, a source file and a platform name, and
 * whether windows can be shown under given display settings. Two tests run tables of cases through
 * ParseAppArguments and CanShowWindows, one row per rule; the third parses two fixed command
 * lines. The cases share no state, so rows can be added or moved freely.
 */
#include "app/app_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvex {
namespace {

TEST(AppArgumentsTest, AFileIsTheSourceAndHelpOrVersionAnswerFirst) {
  const struct {
    std::vector<const char*> argv;
    AppArguments::Action action;
    const char* source;
  } cases[] = {
      {{"tarvex"}, AppArguments::kRun, ""},
      {{"tarvex", "/home/anna/items.csv"}, AppArguments::kRun, "/home/anna/items.csv"},
      {{"tarvex", "-"}, AppArguments::kRun, "-"},
      // Options of the toolkit pass; the last file counts.
      {{"tarvex", "-style", "fusion", "a.csv", "b.plu"}, AppArguments::kRun, "b.plu"},
      {{"tarvex", "-style", "fusion"}, AppArguments::kRun, ""},
      {{"tarvex", "--platform=offscreen", "-reverse", "a.csv"}, AppArguments::kRun, "a.csv"},
      {{"tarvex", "--", "-odd.csv"}, AppArguments::kRun, "-odd.csv"},
      // Anything else is refused, as on the command line.
      {{"tarvex", "--bogus", "a.csv"}, AppArguments::kUsageError, ""},
      {{"tarvex", "-x"}, AppArguments::kUsageError, ""},
      {{"tarvex", "a.csv", "--help"}, AppArguments::kHelp, ""},
      {{"tarvex", "-h"}, AppArguments::kHelp, ""},
      {{"tarvex", "--version", "--help"}, AppArguments::kVersion, ""},
      {{"tarvex", ""}, AppArguments::kRun, ""},
  };
  for (const auto& c : cases) {
    // The vector has no null pointer after its last argument, unlike the argv of main, so the
    // parser must stop at the count.
    const AppArguments parsed = ParseAppArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(parsed.action, c.action) << c.argv.back();
    // The source is compared for runs alone; the empty source in the other rows is a filler and
    // promises nothing.
    if (parsed.action == AppArguments::kRun) {
      EXPECT_EQ(parsed.source, c.source) << c.argv.back();
    }
  }
}

TEST(AppArgumentsTest, TheToolkitsPlatformIsRead) {
  // The value "xcb" belongs to the option and must not be taken for the source file.
  const char* argv[] = {"tarvex", "-platform", "xcb", "a.csv"};
  const AppArguments parsed = ParseAppArguments(4, argv);
  EXPECT_EQ(parsed.platform, "xcb");
  EXPECT_EQ(parsed.source, "a.csv");
  const char* unknown[] = {"tarvex", "--bogus=1"};
  // The option is reported without its value, cut at the equals sign.
  EXPECT_EQ(ParseAppArguments(2, unknown).unknown, "--bogus");
}

// The program says it has no display instead of letting the toolkit abort.
TEST(AppArgumentsTest, WindowsNeedTheServerThePlatformUses) {
  // A null pointer stands for an unset value. In a list such as "wayland;xcb" one usable platform
  // is enough, so ":0" alone suffices there but not for "wayland".
  const struct {
    const char* platform;
    const char* display;
    const char* wayland;
    bool can;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, ":0", nullptr, true},
      {nullptr, "", "wayland-0", true},
      {"xcb", nullptr, nullptr, false},
      {"xcb", nullptr, "wayland-0", false},
      {"xcb", ":0", nullptr, true},
      {"wayland", ":0", nullptr, false},
      {"wayland-egl", nullptr, "wayland-0", true},
      {"wayland;xcb", ":0", nullptr, true},
      {"wayland;xcb", nullptr, nullptr, false},
      {"offscreen", nullptr, nullptr, true},
      {"vnc:size=800x600", nullptr, nullptr, true},
      {"", ":0", nullptr, true},
  };
  for (const auto& c : cases) {
    // Null values are replaced before printing, because streaming a null C string is undefined.
    EXPECT_EQ(CanShowWindows(c.platform, c.display, c.wayland), c.can)
        << (c.platform ? c.platform : "(unset)") << " " << (c.display ? c.display : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
}

}  // namespace
}  // namespace tarvex

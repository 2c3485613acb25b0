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
      {{"tarvex", "a.csv", "--help"}, AppArguments::kHelp, ""},
      {{"tarvex", "-h"}, AppArguments::kHelp, ""},
      {{"tarvex", "--version", "--help"}, AppArguments::kVersion, ""},
      {{"tarvex", ""}, AppArguments::kRun, ""},
  };
  for (const auto& c : cases) {
    const AppArguments parsed = ParseAppArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(parsed.action, c.action) << c.argv.back();
    if (parsed.action == AppArguments::kRun) {
      EXPECT_EQ(parsed.source, c.source) << c.argv.back();
    }
  }
}

}  // namespace
}  // namespace tarvex

/*
 * Tests ManualInWindowWords, which puts the window's own words in place of those the manual marks
 * with a text id, and removes the mark's attribute. A table of small pieces with a made-up word
 * list covers the rules for replacing and for leaving alone. The shipped page is then checked
 * against the program's own strings and against the Slovak module.
 */
#include "app/manual.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "modules/loader/module_binding.h"
#include "tests/support/temp_dir.h"
#include "text/localized_strings.h"

namespace tarvex {
namespace {

TEST(ManualTest, ControlsAreNamedAsTheWindowShowsThem) {
  // Each text needs its own treatment on the way into HTML: a single ampersand marks a mnemonic
  // and goes, a doubled one becomes one escaped ampersand, a line break becomes a space, and angle
  // brackets are escaped.
  const std::map<std::uint32_t, std::string> words = {{1, "Ponuka"},
                                                      {2, "&Prehľadávať..."},
                                                      {3, "Uložiť &ako..."},
                                                      {4, "Fish && Chips"},
                                                      {5, "Bad source file\n(file too long)"},
                                                      {6, "a <b> c"}};
  const auto text = [&words](std::uint32_t id) {
    const auto found = words.find(id);
    // An empty string means there is no text for the id, which leaves the mark as written, as for
    // 99 below.
    return found == words.end() ? std::string() : found->second;
  };
  const struct {
    const char* html;
    const char* shown;
  } cases[] = {
      {"the <b data-text=\"1\">Menu</b> button", "the <b>Ponuka</b> button"},
      {"<b data-text=\"2\">Browse...</b>", "<b>Prehľadávať...</b>"},
      {"<b data-text=\"3\">Save as...</b>", "<b>Uložiť ako...</b>"},
      {"<b data-text=\"4\">x</b>", "<b>Fish &amp; Chips</b>"},
      {"<dt><b data-text=\"5\">m</b></dt>", "<dt><b>Bad source file (file too long)</b></dt>"},
      {"<b data-text=\"6\">x</b>", "<b>a &lt;b&gt; c</b>"},
      {"<b data-text=\"1\">A</b>, <b data-text=\"3\">B</b>.",
       "<b>Ponuka</b>, <b>Uložiť ako...</b>."},
      // Left as written: no text for the id, no id, no end.
      {"<b data-text=\"99\">Menu</b>", "<b data-text=\"99\">Menu</b>"},
      {"<b data-text=\"x\">Menu</b>", "<b data-text=\"x\">Menu</b>"},
      {"<b data-text=\"1\">Menu", "<b data-text=\"1\">Menu"},
      {"<b data-text=\"1", "<b data-text=\"1"},
      {"<b>Menu</b>", "<b>Menu</b>"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ManualInWindowWords(c.html, text), c.shown) << c.html;
}

// Every control the manual names is one the program has, named as its
// English window shows it, and the Slovak window's words replace them.
TEST(ManualTest, TheShippedManualNamesRealControls) {
  const std::string html = testing::ReadFileText(TARVEX_MANUAL_PAGE);
  ASSERT_FALSE(html.empty()) << TARVEX_MANUAL_PAGE;
  // Takes numeric ids and words without inner tags; group 1 is the words.
  const std::regex mark("<b data-text=\"[0-9]+\">([^<]*)</b>");
  int marks = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), mark); it != std::sregex_iterator();
       ++it, ++marks) {
    const std::string written = (*it)[0];
    // The same words with the attribute gone, so the page must spell a control just as the
    // program's string for that id does.
    const std::string english = "<b>" + (*it)[1].str() + "</b>";
    EXPECT_EQ(
        ManualInWindowWords(written, [](std::uint32_t i) { return std::string(ProgramString(i)); }),
        english)
        << written;
  }
  // Without this, a page in which the pattern found nothing would pass unchecked.
  EXPECT_GT(marks, 0);

  // The module gets a folder to itself, since LoadCountryModule is given a folder and not a file.
  testing::TempDir dir;
  std::filesystem::create_directory(dir.Path("sk"));
  std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_SK.dll",
                             dir.Path("sk/nomu_SK.dll"));
  const CountryRules slovak = LoadCountryModule(dir.Path("sk"));
  const CTextSource texts = CTextSource::Country(slovak);
  const std::string shown =
      ManualInWindowWords(html, [&texts](std::uint32_t id) { return texts(id); });
  // Marks without a text stay as written, so no attribute left means that each one was replaced,
  // even one the pattern above would miss.
  EXPECT_EQ(shown.find("data-text"), std::string::npos);
  EXPECT_NE(shown.find("<b>Ponuka</b>"), std::string::npos);
  EXPECT_EQ(shown.find("<b>Menu</b>"), std::string::npos);
}

}  // namespace
}  // namespace tarvex

// Binding edge cases: a copy of the probe program in a temporary folder,
// with the module files of each case beside it.
#include "modules/loader/module_binding.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileText;
using testing::TempDir;

using Report = std::map<std::string, std::string>;

class ModuleBindingTest : public ::testing::Test {
 protected:
  ModuleBindingTest() { fs::copy_file(TARVEX_PROBE_PATH, m_dir.Path("probe")); }

  // Places the fixture module `fixture` (a file of the fixture folder, or a
  // delivered module) beside the probe under `name`.
  void Place(const std::string& fixture, const std::string& name) {
    fs::copy_file(fixture, m_dir.Path(name));
  }
  static std::string Fixture(const std::string& name) {
    return std::string(TARVEX_FIXTURE_DIR) + "/" + name + ".so";
  }
  static std::string Delivered(const std::string& code) {
    return std::string(TARVEX_MODULE_DIR) + "/nomu_" + code + ".dll";
  }

  // Runs the probe from another working directory, so that only the
  // program's own folder can supply a module.
  Report Probe(const std::string& ids = "") {
    const std::string out = m_dir.Path("report");
    const std::string command = "cd / && '" + m_dir.Path("probe") + "' " + ids + " >'" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    Report report;
    std::istringstream lines(ReadFileText(out));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return report;
  }

  TempDir m_dir;
};

TEST_F(ModuleBindingTest, WithoutModuleEverythingIsBuiltIn) {
  const Report r = Probe("5000 2005");
  EXPECT_EQ(r.at("caption"), "Tarvex ver.2.00 EN");
  EXPECT_EQ(r.at("loaded"), "0");
  EXPECT_EQ(r.at("selector"), "2");
  EXPECT_EQ(r.at("string5000"), "Error");
  EXPECT_EQ(r.at("string2005"), "Ledvik Plexa (rev 4+)");
}

TEST_F(ModuleBindingTest, TwoModulesBindNeither) {
  Place(Delivered("SK"), "nomu_SK.dll");
  Place(Delivered("PL"), "nomu_PL.dll");
  const Report r = Probe("5000");
  EXPECT_EQ(r.at("caption"), "Tarvex ver.2.00 EN");
  EXPECT_EQ(r.at("loaded"), "0");
  EXPECT_EQ(r.at("string5000"), "Error");
}

TEST_F(ModuleBindingTest, NamesDifferingInLetterCaseBindAlike) {
  Place(Delivered("SK"), "NOMU_sk.DLL");
  const Report r = Probe("5000 2005");
  EXPECT_EQ(r.at("caption"), "Tarveks ver.2.00 SK");
  EXPECT_EQ(r.at("bound"), "1");
  EXPECT_EQ(r.at("selector"), "1");
  EXPECT_EQ(r.at("string5000"), "Chyba");
  EXPECT_EQ(r.at("string2005"), "Ledvik Plexa (rev 4+)");  // type names stay the program's
}

TEST_F(ModuleBindingTest, ExactlyTwoCharactersBetweenPrefixAndExtension) {
  Place(Delivered("SK"), "nomu_S.dll");
  Place(Delivered("RO"), "nomu_.dll");
  EXPECT_EQ(Probe().at("loaded"), "0");
  // Each "?" of the pattern is one character: the stray files do not keep a
  // good module from being bound.
  Place(Delivered("PL"), "nomu_PL.dll");
  EXPECT_EQ(Probe().at("caption"), "Tarvex ver.2.00 PL");
}

TEST_F(ModuleBindingTest, OtherFilesAreNotModules) {
  Place(Delivered("SK"), "nomu_SKK.dll");
  Place(Delivered("PL"), "xnomu_PL.dll");
  Place(Delivered("RO"), "nomu_RO.so");
  EXPECT_EQ(Probe().at("loaded"), "0");
}

struct CodeCase {
  const char* fixture;
  const char* caption;
  const char* bound;
  const char* selector;
};

TEST_F(ModuleBindingTest, CountryCodesDecideTheBinding) {
  const CodeCase cases[] = {
      {"fixture_no_code", "Tarvex ver.2.00 EN", "0", "2"},  // loaded, not bound
      {"fixture_lower_k", "Tarvex ver.2.00 EN", "0", "2"},  // M and lower-case k
      {"fixture_bit22", "Tarvex ver.2.00 EN", "0", "2"},
      {"fixture_high_bits", "Tarvex ver.2.00 MK", "1", "1"},  // bits above 23 ignored
      {"fixture_version10", "Tarvex ver.2.0A MK", "1", "1"},
      {"fixture_only_code", "Tarvex ver.2.00 XY", "1", "2"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    fs::remove(m_dir.Path("nomu_XX.dll"));
    Place(Fixture(c.fixture), "nomu_XX.dll");
    const Report r = Probe("5000");
    EXPECT_EQ(r.at("caption"), c.caption);
    EXPECT_EQ(r.at("loaded"), c.bound);
    EXPECT_EQ(r.at("mapped"), c.bound);  // a refused module is unloaded again
    EXPECT_EQ(r.at("problem").empty(), c.bound[0] == '1');
    EXPECT_EQ(r.at("bound"), c.bound);
    EXPECT_EQ(r.at("selector"), c.selector);
    EXPECT_EQ(r.at("string5000"), "Error");
  }
}

TEST_F(ModuleBindingTest, ModuleTextsAndTheirRefusals) {
  Place(Fixture("fixture_strings"), "nomu_XX.dll");
  const Report r = Probe("5000 5001 5002 5003 5004 5005 4999");
  EXPECT_EQ(r.at("string5000"), "minus three");
  EXPECT_EQ(r.at("string5001"), "Can not open source file!!");
  EXPECT_EQ(r.at("string5002"), "Can not open destination file!!");
  EXPECT_EQ(r.at("string5003"),
            "Bad or unsuported source file, or bad selected source type for input file!!");
  EXPECT_EQ(r.at("string5004"), std::string(512, 'x'));  // read up to the buffer's end only
  EXPECT_EQ(r.at("string5005"), "Modul 5");
  EXPECT_EQ(r.at("string4999"), "");
}

// A module is tried in a child process before it is loaded: damage that
// shows only when a hook is called or the module is unloaded refuses it
// with a message instead of taking the program down. What is loaded is a
// private copy of what was checked, whatever happens to the file.
TEST_F(ModuleBindingTest, ModulesThatFailWhenTriedAreRefused) {
  for (const char* fixture : {"fixture_crash_in_hook", "fixture_crash_at_unload"}) {
    SCOPED_TRACE(fixture);
    fs::remove(m_dir.Path("nomu_XX.dll"));
    Place(Fixture(fixture), "nomu_XX.dll");
    const Report r = Probe();
    EXPECT_EQ(r.at("bound"), "0");
    EXPECT_EQ(r.at("mapped"), "0");
    // "it crashed when tried (Segmentation fault)"; under the sanitizers,
    // whose handler ends the process, "it failed when tried".
    EXPECT_EQ(r.at("problem").rfind("not used: it ", 0), 0u) << r.at("problem");
    EXPECT_NE(r.at("problem").find(" when tried"), std::string::npos) << r.at("problem");
  }
  fs::remove(m_dir.Path("nomu_XX.dll"));
  Place(Delivered("SK"), "nomu_SK.dll");
  const Report good = Probe();
  EXPECT_EQ(good.at("bound"), "1");
  EXPECT_EQ(good.at("mappedFromCopy"), "1");
}

TEST_F(ModuleBindingTest, NoProgramDirectoryMeansNoModule) {
  // Even with a good module in the current directory.
  Place(Delivered("SK"), "nomu_SK.dll");
  const fs::path before = fs::current_path();
  fs::current_path(m_dir.path());
  BindingReport report;
  const CountryRules rules = LoadCountryModule("", &report);
  fs::current_path(before);
  EXPECT_FALSE(rules.IsModuleBound());
  EXPECT_TRUE(report.path.empty());
  EXPECT_TRUE(LoadCountryModule(m_dir.path().string()).IsModuleBound());
}

TEST_F(ModuleBindingTest, AFailedSecondBindingLeavesNoHookAndTheFirstRulesAsTheyWere) {
  TempDir good;
  fs::copy_file(Delivered("SK"), good.Path("nomu_SK.dll"));
  const CountryRules first = LoadCountryModule(good.path().string());
  ASSERT_TRUE(first.IsModuleBound());

  Place(Fixture("fixture_lower_k"), "nomu_XX.dll");  // an invalid country code
  BindingReport report;
  const CountryRules second = LoadCountryModule(m_dir.path().string(), &report);
  EXPECT_FALSE(second.IsModuleBound());
  EXPECT_EQ(second.hooks.ImportLoadString, nullptr);
  EXPECT_EQ(second.hooks.ImportFinalizeMethod, nullptr);
  EXPECT_EQ(second.caption, "Tarvex ver.2.00 EN");
  EXPECT_EQ(report.problem, "not used: its country code is not valid");
  // The rules bound first are whole.
  EXPECT_EQ(first.caption, "Tarveks ver.2.00 SK");
  EXPECT_NE(first.hooks.ImportLoadString, nullptr);
}

}  // namespace
}  // namespace tarvex

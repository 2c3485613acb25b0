// tarvex-cli replacing an existing table: the look before it is replaced
// and the backup kept, the backups' names checked against GNU cp's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

using testing::ReadFileBytes;
using testing::ReadFileText;
using testing::WriteFileBytes;

struct Result {
  int status;
  std::string err;
};

class ReplaceTest : public ::testing::Test {
 protected:
  ReplaceTest() {
    setenv("XDG_CONFIG_HOME", m_dir.Path("config").c_str(), 1);
    const std::filesystem::path folder = m_dir.path() / "with-SK";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(TARVEX_CLI_PATH, folder / "tarvex-cli");
    std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_SK.dll",
                               folder / "nomu_SK.dll");
  }

  // Runs `command` (a shell command line) in the temporary folder.
  Result Shell(const std::string& command) {
    const std::string line = "cd '" + m_dir.path().string() + "' && " + command + " 2>'" +
                             Path(".err") + "' >/dev/null </dev/null";
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileText(Path(".err"))};
  }
  // tarvex-cli with the Slovak module; `env` goes before it.
  Result Cli(const std::string& arguments, const std::string& env = "") {
    return Shell("env -u VERSION_CONTROL -u SIMPLE_BACKUP_SUFFIX " + env + " with-SK/tarvex-cli " +
                 arguments);
  }
  static std::string Fixture(const std::string& name) {
    return "'" + std::string(TARVEX_SPREADSHEET_DIR) + "/" + name + "'";
  }
  std::string Path(const std::string& name) const { return m_dir.Path(name); }
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(folder))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir m_dir;
};

// The German save of the master, which reads its stock of 25.000 as
// 25,000.000, does not replace it: exit 11, naming what was seen; nor is a
// backup made. --accept-changes replaces it all the same.
TEST_F(ReplaceTest, AGermanSpreadsheetsSaveDoesNotReplaceItsMaster) {
  ASSERT_EQ(Cli("convert -t 9 -o items.csv " + Fixture("master.csv")).status, 0);
  const std::vector<std::uint8_t> master = ReadFileBytes(Path("items.csv"));
  Result r = Cli("convert -b -t 9 -o items.csv " + Fixture("calc-de.csv"));
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(r.err,
            "tarvex-cli: items.csv: 0 items added, 0 removed, 12 changed: stock 12\n"
            "tarvex-cli: items.csv was not replaced: stock 1000x in 12 of 13 items: a spreadsheet "
            "that reads '.' as a thousands separator? (--accept-changes replaces it all the "
            "same)\n");
  EXPECT_EQ(ReadFileBytes(Path("items.csv")), master);
  EXPECT_FALSE(std::filesystem::exists(Path("items.csv~")));

  r = Cli("convert --accept-changes -t 9 -o items.csv " + Fixture("calc-de.csv"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("replaced all the same (--accept-changes): stock 1000x"), std::string::npos)
      << r.err;
  EXPECT_NE(ReadFileBytes(Path("items.csv")), master);
}

// A harmless edit replaces the master, saying what changed (-v: the table
// of the differences).
TEST_F(ReplaceTest, AnEditReplacesItsMasterAndSaysWhatChanged) {
  std::string master = ReadFileText(std::string(TARVEX_SPREADSHEET_DIR) + "/master.csv");
  ASSERT_EQ(Cli("convert -t 9 -o items.csv " + Fixture("master.csv")).status, 0);
  const std::size_t price = master.find(";12.30;");
  ASSERT_NE(price, std::string::npos);
  master.replace(price, 7, ";13.50;");
  testing::WriteFileText(Path("edited.csv"), master);
  const Result r = Cli("convert -v -t 9 -o items.csv edited.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("tarvex-cli: items.csv: 0 items added, 0 removed, 1 changed: price 1\n"
                       "PLU  field  before  after\n"
                       "  2  price  12.30   13.50\n"),
            std::string::npos)
      << r.err;

  // Register images and workbooks stop as a CSV does; a file of another
  // type is replaced as any file is.
  for (const std::string destination : {"-t 13 -o items.dat", "-t xlsx -o items.xlsx"}) {
    ASSERT_EQ(Cli("convert " + destination + " " + Fixture("master.csv")).status, 0);
    EXPECT_EQ(Cli("convert " + destination + " " + Fixture("calc-de.csv")).status, 11)
        << destination;
  }
  EXPECT_EQ(Cli("convert -t 13 -o items.xlsx " + Fixture("calc-de.csv")).status, 0);
}

// Every control names its backups as cp names them, from every state of
// the folder: no backup yet, a simple one, numbered ones (a gap, a number
// with a leading zero, which cp does not count).
TEST_F(ReplaceTest, BackupsAreNamedAsCpNamesThem) {
  const std::vector<std::uint8_t> table =
      testing::WriteImage(9, {testing::MakeRecord(1, "Item", 150, 1000, "")});
  WriteFileBytes(Path("new.csv"), table);
  struct Control {
    std::string options;  // the same for cp and tarvex-cli
    std::string env;
  };
  const Control controls[] = {
      {"--backup=none", ""},
      {"--backup=off", ""},
      {"--backup=numbered", ""},
      {"--backup=t", ""},
      {"--backup=existing", ""},
      {"--backup=nil", ""},
      {"--backup=simple", ""},
      {"--backup=never", ""},
      {"--backup=nu", ""},
      {"-b", ""},
      {"--backup", ""},
      {"-b", "VERSION_CONTROL=numbered"},
      {"-b", "VERSION_CONTROL=none"},
      {"--backup=simple", "VERSION_CONTROL=numbered"},
      {"--suffix=.bak", ""},
      {"-b", "SIMPLE_BACKUP_SUFFIX=.old"},
      {"--backup=simple --suffix=.bak", "SIMPLE_BACKUP_SUFFIX=.old"},
  };
  const std::vector<std::vector<std::string>> states = {
      {}, {"items.csv~"}, {"items.csv.~1~", "items.csv.~3~"}, {"items.csv.~01~"}};
  int folder = 0;
  for (const Control& control : controls) {
    for (const std::vector<std::string>& state : states) {
      const std::string cp = "cp" + std::to_string(folder);
      const std::string tx = "tx" + std::to_string(folder++);
      for (const std::string& dir : {cp, tx}) {
        std::filesystem::create_directory(Path(dir));
        WriteFileBytes(Path(dir + "/items.csv"), table);
        for (const std::string& name : state) testing::WriteFileText(Path(dir + "/" + name), "x");
      }
      const std::string what =
          control.env + " " + control.options + " in " + std::to_string(folder);
      ASSERT_EQ(Shell("env -u VERSION_CONTROL -u SIMPLE_BACKUP_SUFFIX " + control.env + " cp " +
                      control.options + " new.csv " + cp + "/items.csv")
                    .status,
                0)
          << what;
      const Result r =
          Cli("convert -t 9 " + control.options + " -o " + tx + "/items.csv new.csv", control.env);
      ASSERT_EQ(r.status, 0) << what << ": " << r.err;
      EXPECT_EQ(Names(tx), Names(cp)) << what;
    }
  }
}

// The backup holds the old bytes and its permissions; one that cannot be
// written fails the run, and nothing is replaced.
TEST_F(ReplaceTest, ABackupKeepsTheOldFileOrTheRunFails) {
  testing::WriteFileText(Path("new.csv"), "1;New;1.50;0;0;1;0;1;1;1;0;8;2;0;;1.000\r\n");
  testing::WriteFileText(Path("old.csv"), "1;Old;1.50;0;0;1;0;1;1;1;0;8;2;0;;1.000\r\n");
  ASSERT_EQ(Cli("convert -t 9 -o items.csv old.csv").status, 0);
  const std::vector<std::uint8_t> old = ReadFileBytes(Path("items.csv"));
  std::filesystem::permissions(Path("items.csv"), std::filesystem::perms(0600));
  Result r = Cli("convert -t 9 --backup=numbered -o items.csv new.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "tarvex-cli: items.csv: 0 items added, 0 removed, 1 changed: name 1\n"
            "tarvex-cli: the old items.csv was kept as items.csv.~1~\n");
  EXPECT_EQ(ReadFileBytes(Path("items.csv.~1~")), old);
  EXPECT_EQ(std::filesystem::status(Path("items.csv.~1~")).permissions(),
            std::filesystem::perms(0600));

  // The simple backup's name is taken by a folder.
  const std::vector<std::uint8_t> replaced = ReadFileBytes(Path("items.csv"));
  std::filesystem::create_directory(Path("items.csv~"));
  r = Cli("convert -t 9 --backup=simple -o items.csv old.csv");
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("items.csv: its backup could not be written: not a regular file"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileBytes(Path("items.csv")), replaced);

  // A word that names no control is a usage error, as cp makes it.
  EXPECT_EQ(Cli("convert -t 9 --backup=sometimes -o items.csv new.csv").status, 64);
  EXPECT_EQ(Cli("convert -t 9 -b -o items.csv new.csv", "VERSION_CONTROL=sometimes").status, 64);
  EXPECT_EQ(ReadFileBytes(Path("items.csv")), replaced);
}

}  // namespace
}  // namespace tarvex

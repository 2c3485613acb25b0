// Runs the real tarvex-cli executable and checks its output and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/item_identity.h"
#include "fields/little_endian.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"
#include "workbook/zip_archive.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::NameOf;
using testing::ReadFileBytes;
using testing::ReadFileText;
using testing::ReadImage;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteFileText;
using testing::WriteImage;

// A JSON document of the program, its format version checked: for a list
// (records, types, files) the list, else the document.
nlohmann::json Document(const std::string& text) {
  nlohmann::json json = nlohmann::json::parse(text);
  EXPECT_TRUE(json.is_object() && json.value("formatVersion", 0) == 2) << text.substr(0, 200);
  for (const char* list : {"records", "types", "files"}) {
    if (json.is_object() && json.contains(list)) return json[list];
  }
  return json;
}

struct CliResult {
  int status;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  // Every run gets settings of its own, never the user's.
  CliTest() { setenv("XDG_CONFIG_HOME", m_dir.Path("config").c_str(), 1); }

  // Runs tarvex-cli with `arguments` (already quoted where needed) in the temporary folder.
  CliResult Run(const std::string& arguments) { return RunProgram(TARVEX_CLI_PATH, arguments); }

  // Runs a copy of tarvex-cli with the country module `code` beside it.
  // A folder with a copy of tarvex-cli, for module files of a test's making.
  std::string ProgramFolder(const std::string& name) {
    const std::filesystem::path folder = m_dir.path() / name;
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(TARVEX_CLI_PATH, folder / "tarvex-cli");
    return folder.string();
  }

  CliResult RunWithModule(const std::string& code, const std::string& arguments) {
    const std::filesystem::path folder = m_dir.path() / ("with-" + code);
    if (!std::filesystem::exists(folder)) {
      std::filesystem::create_directory(folder);
      std::filesystem::copy_file(TARVEX_CLI_PATH, folder / "tarvex-cli");
      std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_" + code + ".dll",
                                 folder / ("nomu_" + code + ".dll"));
    }
    return RunProgram((folder / "tarvex-cli").string(), arguments);
  }

  CliResult RunProgram(const std::string& program, const std::string& arguments) {
    const std::string command = "cd '" + m_dir.path().string() + "' && '" + program + "' " +
                                arguments + " >'" + m_dir.Path(".out") + "' 2>'" +
                                m_dir.Path(".err") + "' </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileText(m_dir.Path(".out")),
            ReadFileText(m_dir.Path(".err"))};
  }
  std::string Path(const std::string& name) const { return m_dir.Path(name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  void WriteCsv(const std::string& name, int records) {
    std::vector<PLURecord> list;
    for (int i = 1; i <= records; ++i) {
      list.push_back(MakeRecord(static_cast<std::uint32_t>(i), "Item", 150, 1000, ""));
    }
    WriteFileBytes(Path(name), WriteImage(9, list));
  }

  TempDir m_dir;
};

TEST_F(CliTest, VersionNamesTheProgramAndTheCaption) {
  const CliResult r = Run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "tarvex-cli (Tarvex) 2.00\nTarvex ver.2.00 EN\n");
}

TEST_F(CliTest, TypesListsAllTwentyAndTheWorkbooksWithTheirDirections) {
  const CliResult r = Run("types");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 22);
  EXPECT_NE(r.out.find("20\tOffice Open XML workbook (XLSX)\tread\twrite\t*.xlsx\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("21\tOpenDocument spreadsheet (ODS)\tread\twrite\t*.ods\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("2\tLedvik Plexa (rev 1)\tread\t-\t*.plu\n"), std::string::npos);
  // OrvikB is read too, into every writable type and its export, CSV.
  EXPECT_NE(r.out.find("19\tOrvikB\tread\twrite\t*.plu\n"), std::string::npos);
  // Its export is written from it only; 10 is neither read nor written.
  EXPECT_NE(r.out.find("17\tCSV (Orvik-K7b)\t-\twrite from 19\t*.csv\n"), std::string::npos);
  EXPECT_NE(r.out.find("10\tOrvikK5\t-\t-\tPLU___PR.000\n"), std::string::npos);
  const CliResult json = Run("types --json");
  EXPECT_EQ(Document(json.out)[19]["exportTo"], 17);
  EXPECT_EQ(Document(json.out)[17]["exportOf"], 19);
  EXPECT_EQ(Document(json.out)[17]["writable"], true);
  EXPECT_EQ(Document(json.out)[9]["keyword"], "csv");
  EXPECT_EQ(json.out.find("{\"formatVersion\":2,\"types\":[{\"type\":0,\"name\":\"Ledvik K3\","
                          "\"readable\":true,\"writable\":true,\"mask\":\"*.plu\"},{\"type\":1,"),
            0u);
  EXPECT_EQ(json.out.substr(json.out.size() - 4), "}]}\n");
}

// Every member of every JSON document, and every member a document names as
// a value, is one docs/command-line.md documents; none is an internal name of the
// record, and amounts are decimal text.
TEST_F(CliTest, EveryJsonDocumentSpeaksTheDocumentedNames) {
  const std::string readme = ReadFileText(TARVEX_COMMAND_LINE_DOC);
  const auto documented = [&readme](const std::string& name) {
    return readme.find('`' + name + '`') != std::string::npos ||
           readme.find('"' + name + '"') != std::string::npos;
  };
  WriteFileBytes(Path("items.csv"),
                 WriteImage(9, {MakeRecord(1, "A name longer than type 0 holds", 15, 2500, ""),
                                MakeRecord(2, "Chlieb", 120, 7500, "8590000000024")}));
  WriteFileBytes(Path("dearer.csv"), WriteImage(9, {MakeRecord(2, "Chlieb", 275, 7500, "")}));
  struct Case {
    std::string arguments;
    std::string report;  // the document's file; empty: standard output
  };
  const Case cases[] = {
      {"types --json", ""},
      {"detect --json items.csv", ""},
      {"show --json --all items.csv", ""},
      {"diff --json items.csv dearer.csv", ""},
      {"convert -f 9 -t 0 -o one.plu --report one.json items.csv", "one.json"},
      {"convert -f 9 -t 0 -o batch/ --report batch.json items.csv dearer.csv", "batch.json"},
      {"check --json --for 0 items.csv", ""},
      {"update --json --dry-run items.csv dearer.csv -o updated.csv", ""},
      {"merge --json items.csv items.csv dearer.csv -o merged.csv", ""},
  };
  const std::set<std::string> namingMembers = {"field", "member", "notCompared", "notInSource"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliResult r = Run(c.arguments);
    const nlohmann::json document =
        nlohmann::json::parse(c.report.empty() ? r.out : ReadFileText(Path(c.report)));
    EXPECT_EQ(document["formatVersion"], 2);
    std::set<std::string> keys;
    std::vector<std::string> named;
    const std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& j,
                                                                      bool naming) {
      if (j.is_string() && naming) named.push_back(j.get<std::string>());
      if (j.is_array()) {
        for (const nlohmann::json& item : j) walk(item, naming);
      }
      if (!j.is_object()) return;
      for (const auto& [key, value] : j.items()) {
        keys.insert(key);
        if ((key == "price" || key == "stock") && !value.is_null()) {
          EXPECT_TRUE(value.is_string() && value.get<std::string>().find('.') != std::string::npos)
              << key << ": " << value;
        }
        walk(value, namingMembers.contains(key));
      }
    };
    walk(document, false);
    for (const std::string& key : keys) EXPECT_TRUE(documented(key)) << key;
    for (const std::string& name : named) EXPECT_TRUE(documented(name)) << name;
    for (const char* internal :
         {"nameFromKind3", "amount22", "real23", "code24", "code25", "code26"}) {
      EXPECT_FALSE(keys.contains(internal)) << internal;
      EXPECT_EQ(std::count(named.begin(), named.end(), internal), 0) << internal;
    }
  }
  // What the loss report and diff show of a price, as it reads.
  const nlohmann::json report = nlohmann::json::parse(ReadFileText(Path("one.json")));
  EXPECT_EQ(Document(Run("show --json items.csv").out)[0]["price"], "0.15");
  EXPECT_FALSE(report["events"].empty());
}

TEST_F(CliTest, DetectListsTheRecognisingTypes) {
  WriteCsv("items.csv", 2);
  const CliResult r = Run("detect items.csv");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "6\t2\tTxtPlexa (Orvik-K3 & Orvik-K5 Plexa)\t0\n7\t2\tTxtPlexa (Orvik-K7a)\t0\n"
      "8\t2\tTxtPlexa (Orvik-K2 Pokko)\t0\n9\t2\tCSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)\t100\t*\n");
  // On a terminal: aligned under a header, the best bid marked alike.
  const CliResult terminal = RunProgram(
      "script", "-qec \"'" + std::string(TARVEX_CLI_PATH) + "' detect items.csv\" typescript");
  EXPECT_EQ(terminal.status, 0);
  EXPECT_EQ(terminal.out.substr(0, terminal.out.find('\n')),
            "Type  Records  Name                                    Confidence  Best\r");
  EXPECT_NE(
      terminal.out.find("   9        2  CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)         100  *"),
      std::string::npos);
  const nlohmann::json json = Document(Run("detect --json items.csv").out);
  ASSERT_EQ(json.size(), 4u);
  const nlohmann::json first = {{"type", 6},
                                {"name", "TxtPlexa (Orvik-K3 & Orvik-K5 Plexa)"},
                                {"records", 2},
                                {"confidence", 0}};
  nlohmann::json firstWithoutOptions = json[0];
  firstWithoutOptions.erase("options");
  EXPECT_EQ(firstWithoutOptions, first);
  // The options the file was read with, as it shows them.
  EXPECT_EQ(json[0]["options"]["itemSeparator"], ";");
  EXPECT_EQ(json[0]["options"]["decimalSeparator"], "ignore");  // reads the same either way
  EXPECT_EQ(json[0]["options"]["decimals"], 2);
  EXPECT_EQ(json[0]["options"]["encoding"], "codepage");
  EXPECT_EQ(json[3]["confidence"], 100);
  EXPECT_EQ(json[3]["best"], true);
  EXPECT_FALSE(json[0].contains("best"));

  WriteFileBytes(Path("orvikb.plu"), WriteImage(19, {MakeRecord(1, "A", 1, 1, "")}));
  EXPECT_EQ(Run("detect orvikb.plu").out, "19\t1\tOrvikB\t100\t*\n");

  // No type reads them: nothing listed, why on stderr (see below), exit 1.
  WriteFileText(Path("empty"), "");
  WriteFileText(Path("noise"), "\x01\x02\x03");
  for (const char* name : {"empty", "noise"}) {
    const CliResult none = Run(std::string("detect ") + name);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(Run(std::string("detect --json ") + name).out,
              "{\"formatVersion\":2,\"types\":[]}\n");
  }
}

// A file no type reads gets its nearest reason after its name: detect says
// it on stderr and exits 1; convert, show and diff say it first, then
// their refusal.
TEST_F(CliTest, FilesNoTypeReadsAreExplained) {
  WriteCsv("items.csv", 3);
  ASSERT_EQ(Run("convert -f 9 -t xlsx -o whole.xlsx items.csv").status, 0);
  const std::vector<std::uint8_t> book = ReadFileBytes(Path("whole.xlsx"));
  WriteFileBytes(Path("half.xlsx"),
                 std::vector<std::uint8_t>(book.begin(), book.begin() + book.size() / 2));
  WriteFileBytes(Path("picture.png"), testing::PngStart());
  WriteFileBytes(Path("cut.plu"),
                 testing::CutShort(WriteImage(0, testing::NumberedRecords(3)), 1'000));
  WriteFileText(Path("prices.txt"), "1;Rozok;0.15\r\n2;Chlieb;1.20\r\n");
  WriteFileText(Path("empty"), "");
  const std::string closest =
      "tarvex-cli: prices.txt: closest fit: type 9 \"CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)\", "
      "confidence 0 of 100; line 1 has 3 items, type 9 has 16\n";
  const struct {
    const char* file;
    std::string reason;
  } cases[] = {
      {"picture.png", "tarvex-cli: picture.png: not a table: PNG image\n"},
      {"cut.plu",
       "tarvex-cli: cut.plu: 62,000 bytes, a size no type has; nearest: type 0 \"Ledvik K3\", "
       "63,000 bytes (1,000 x 63 bytes)\n"},
      {"half.xlsx",
       "tarvex-cli: half.xlsx: not a readable Office Open XML workbook (XLSX): not a zip archive\n"},
      {"prices.txt", closest},
      {"empty", "tarvex-cli: empty: the file is empty\n"},
  };
  const std::string bad =
      "Bad or unsuported source file, or bad selected source type for input file!!\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CliResult detect = Run(std::string("detect ") + c.file);
    EXPECT_EQ(detect.status, 1);
    EXPECT_EQ(detect.err.rfind(c.reason, 0), 0u) << detect.err;
    const std::string file = c.file;
    for (const std::string& command :
         {"convert -t 9 -o out.csv " + file, "show " + file, "diff items.csv " + file}) {
      const CliResult refused = Run(command);
      EXPECT_EQ(refused.status, 9) << command;
      EXPECT_EQ(refused.err.rfind(c.reason + bad, 0), 0u) << command << ": " << refused.err;
    }
  }
  // Only the closest fit can be read all the same; named, a type reads it,
  // and one that does not is refused with the reason too.
  EXPECT_EQ(Run("convert -t 9 -o out.csv prices.txt").err,
            closest + bad + "tarvex-cli: --from 9 reads it as type 9 all the same\n");
  EXPECT_EQ(Run("show --from 9 prices.txt").status, 0);
  EXPECT_EQ(Run("convert -f 0 -t 9 -o out.csv picture.png").err,
            "tarvex-cli: picture.png: not a table: PNG image\n" + bad);
  EXPECT_FALSE(Exists("out.csv"));
}

TEST_F(CliTest, ConvertWritesTheProposedDestination) {
  WriteCsv("items.csv", 3);
  const CliResult r = Run("convert --from 9 --to 0 --verbose items.csv");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "read 3 records, wrote 1000 records to items.plu\n");
  EXPECT_EQ(ReadFileText(Path("items.plu")).size(), 63000u);

  // The same type again would hit the source: ".new" goes before the extension.
  EXPECT_EQ(Run("convert -f 9 -t 9 items.csv").status, 0);
  EXPECT_TRUE(Exists("items.new.csv"));

  EXPECT_EQ(Run("convert -f 0 -t 18 --decimals 3 items.plu").status, 0);
  EXPECT_TRUE(Exists("data.out"));
  EXPECT_EQ(ReadFileText(Path("head.out")).size(), 98u);
}

TEST_F(CliTest, RefusedSourcesCreateNothing) {
  WriteCsv("items.csv", 2);
  WriteFileBytes(Path("big"), std::vector<std::uint8_t>(2'097'153, ' '));
  WriteFileText(Path("empty"), "");
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  const std::string bad =
      "Bad or unsuported source file, or bad selected source type for input file!!\n";
  const Case cases[] = {
      {"convert -f 0 -t 9 missing.csv", 9,
       "tarvex-cli: missing.csv: No such file or directory\nCan not open source file!!\n"},
      {"convert -f 0 -t 9 big", 9,
       "tarvex-cli: big: larger than the 2 MiB a source may have\nBad source file\n(file too "
       "long)\n"},
      {"convert -f 9 -t 0 empty", 9, "tarvex-cli: empty: the file is empty\n" + bad},
      {"convert -f 0 -t 9 items.csv", 9, "tarvex-cli: items.csv: not read as type 0\n" + bad},
      {"convert -f 9 -t 17 items.csv", 2,
       "tarvex-cli: items.csv: type 9 cannot be converted into type 17\nUnsupported "
       "conversion.\n"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.arguments + " -o out.dat");
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.err, c.message) << c.arguments;
    EXPECT_FALSE(Exists("out.dat")) << c.arguments;
  }
}

// Whatever the command, a file it cannot use is named with the system's
// reason on the first line; the program's own message follows.
TEST_F(CliTest, ErrorsNameTheFileAndTheReasonFirst) {
  WriteCsv("items.csv", 2);
  const std::string missing = "missing.csv: No such file or directory\n";
  const std::string noFolder = "nodir/x.csv: No such file or directory\n";
  const struct {
    std::string arguments;
    int status;
    std::string first, message;
  } cases[] = {
      {"detect missing.csv", 9, missing, "Can not open source file!!"},
      {"show missing.csv", 9, missing, "Can not open source file!!"},
      {"convert -t 9 -o out.csv missing.csv", 9, missing, "Can not open source file!!"},
      {"diff items.csv missing.csv", 9, missing, "Can not open source file!!"},
      {"check missing.csv", 2, missing, "Can not open source file!!"},
      {"update missing.csv items.csv -o out.csv", 9, missing, "Can not open source file!!"},
      {"update items.csv missing.csv -o out.csv", 9, missing, "Can not open source file!!"},
      {"merge items.csv missing.csv items.csv -o out.csv", 9, missing,
       "Can not open source file!!"},
      {"convert -f 9 -t 9 -o nodir/x.csv items.csv", 3, noFolder, "File open error!!"},
      {"update items.csv items.csv -o nodir/x.csv", 3, noFolder, "File open error!!"},
      {"merge items.csv items.csv items.csv -o nodir/x.csv", 3, noFolder, "File open error!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliResult r = Run(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind("tarvex-cli: " + c.first + c.message + "\n", 0), 0u) << r.err;
  }
}

// What the command line cannot take is a usage error that says what it
// can: the writable types, the ranges as people say them, countries with a
// module; and with --no-clobber no file is replaced.
TEST_F(CliTest, UsageErrorsSayWhatIsAccepted) {
  WriteCsv("items.csv", 2);
  const std::string writable =
      "the types that can be written: 0, 1, 5, 6, 7, 8, 9 (csv), 11, 12, 13, 14, 15, 16, 17, 18, "
      "19, "
      "20 (xlsx), 21 (ods) (tarvex-cli types)\nRun with --help for more information.\n";
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"convert -t 2 items.csv", "tarvex-cli: --to: type 2 can only be read; " + writable},
      {"convert -t 10 items.csv",
       "tarvex-cli: --to: type 10 can be neither read nor written; " + writable},
      {"convert -t 22 items.csv", "tarvex-cli: --to: there is no type 22; " + writable},
      {"convert -t xls items.csv", "tarvex-cli: --to: \"xls\" is no type id; " + writable},
      {"convert -t abc items.csv", "tarvex-cli: --to: \"abc\" is no type id; " + writable},
      {"show --limit -3 items.csv",
       "tarvex-cli: --limit: \"-3\": needs a whole number of records, 0 or more\n"
       "Run with --help for more information.\n"},
      {"convert -t 5 -j 0 -o out/ items.csv items.csv",
       "tarvex-cli: --jobs: \"0\": needs at least 1\nRun with --help for more information.\n"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.arguments);
    EXPECT_EQ(r.status, 64) << c.arguments;
    EXPECT_EQ(r.err, c.message) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
  }
  EXPECT_FALSE(Exists("out"));

  // A type the bound module drops is said to be its choice.
  const CliResult gr = RunWithModule("GR", "convert -t 0 items.csv");
  EXPECT_EQ(gr.status, 64);
  EXPECT_EQ(gr.err.rfind("tarvex-cli: --to: type 0 is not supported under GR; ", 0), 0u) << gr.err;

  // A country is chosen only where its module is installed.
  const CliResult country = Run("country set FR");
  EXPECT_EQ(country.status, 64);
  EXPECT_EQ(country.err.rfind("tarvex-cli: no module of FR is installed in ", 0), 0u)
      << country.err;
  EXPECT_FALSE(Exists("config/tarvex/country"));

  // -o names a file that exists: --no-clobber keeps it.
  WriteFileText(Path("kept.plu"), "mine");
  const CliResult kept = Run("convert -f 9 -t 5 -n -o kept.plu items.csv");
  EXPECT_EQ(kept.status, 3);
  EXPECT_EQ(
      kept.err,
      "tarvex-cli: kept.plu: already exists (--no-clobber)\nCan not open destination file!!\n");
  EXPECT_EQ(ReadFileText(Path("kept.plu")), "mine");
  EXPECT_EQ(Run("convert -f 9 -t 5 -n -o new.plu items.csv").status, 0);
  EXPECT_EQ(Run("convert -f 9 -t 5 -n --force items.csv").status, 64);
}

TEST_F(CliTest, OrvikBFilesAreReadLikeAnySource) {
  const std::vector<PLURecord> records = {MakeRecord(1, "Rozok", 150, 10000, "8590000000015"),
                                          MakeRecord(2, "Chlieb", 120, 3500, "8590000000022")};
  WriteFileBytes(Path("b.plu"), WriteImage(19, records));
  EXPECT_EQ(Run("convert -f 0 -t 17 b.plu").status, 9);
  // The export to type 17 stays as it was.
  const CliResult exported = Run("convert -f 19 -t 17 --string-separator quotes b.plu");
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(ReadFileText(Path("b.csv")),
            "1;000008590000000015;\"Rozok\";1.5000;10.0000;3;2;2;3;4;1;1;0\r\n"
            "2;000008590000000022;\"Chlieb\";1.2000;3.5000;3;2;2;3;4;1;1;0\r\n");

  const CliResult shown = Run("show b.plu");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "");
  EXPECT_EQ(shown.out,
            "pluNumber  name    barcode        price  stock   printStockInReport  "
            "allowNegativeStock  allowFractions  salesUnit  vatLevel  department  saleMode  "
            "priceRegulation\n"
            "        1  Rozok   8590000000015   1.50  10.000                   1                 "
            "  0               1          2         2           3         3                4\n"
            "        2  Chlieb  8590000000022   1.20   3.500                   1                 "
            "  0               1          2         2           3         3                4\n");

  // Into a register image, a workbook and OrvikB again: each compares as the same.
  for (const char* to : {"13 -o items.000", "xlsx", "19 -o again.plu"}) {
    const CliResult converted = Run(std::string("convert -t ") + to + " b.plu");
    EXPECT_EQ(converted.status, 0) << to << ": " << converted.err;
    EXPECT_EQ(converted.err, "") << to;
  }
  EXPECT_EQ(ReadFileBytes(Path("again.plu")), ReadFileBytes(Path("b.plu")));
  for (const char* other : {"items.000", "b.xlsx"}) {
    const CliResult same = Run(std::string("diff b.plu ") + other);
    EXPECT_EQ(same.status, 0) << other << ": " << same.out << same.err;
  }
  std::vector<PLURecord> edited = records;
  edited[1].price = 130;
  WriteFileBytes(Path("c.plu"), WriteImage(19, edited));
  const CliResult changed = Run("diff b.plu c.plu");
  EXPECT_EQ(changed.status, 1);
  EXPECT_EQ(changed.out,
            "PLU  field  A: b.plu  B: c.plu\n"
            "  2  price  1.20      1.30\n"
            "1 changed, 0 only in A, 0 only in B\n");
}

TEST_F(CliTest, AnOrvikBFieldWithoutAMemberIsNamedOnce) {
  const std::vector<PLURecord> records = {MakeRecord(1, "Rozok", 150, 10000, ""),
                                          MakeRecord(2, "Chlieb", 120, 3500, "")};
  WriteFileBytes(Path("b.plu"), testing::OrvikBWithField(records, 6, 3, 1, {0, 4}));
  const std::string said =
      "tarvex-cli: b.plu: field 14 of the header (id 6, type code 3, size 1): not read: no "
      "member of the record stands for it; 1 record holds a value\n";
  EXPECT_EQ(Run("show b.plu").err, said);
  const CliResult converted = Run("convert -t 9 --report report.json b.plu");
  EXPECT_EQ(converted.status, 0);
  EXPECT_EQ(converted.err, said);
  const nlohmann::json report = Document(ReadFileText(Path("report.json")));
  EXPECT_EQ(report["fieldsNotRead"],
            nlohmann::json::parse(R"([{"position": 14, "id": 6, "typeCode": 3, "size": 1,
                "why": "not read: no member of the record stands for it", "values": 1}])"));
  EXPECT_EQ(Run("convert -t 9 --strict -o strict.csv b.plu").status, 10);
  // The export carries the field as a column of its own, and names nothing.
  EXPECT_EQ(Run("convert -t 17 -o exported.csv b.plu").err, "");
  const CliResult diff = Run("diff b.plu b.csv");
  EXPECT_EQ(diff.status, 0);
  EXPECT_NE(diff.err.find(said), std::string::npos);
}

// Headers the file does not bear out are refused, never read.
TEST_F(CliTest, HostileOrvikBHeadersAreRefused) {
  std::vector<std::uint8_t> bytes = WriteImage(19, {MakeRecord(1, "Rozok", 150, 10000, "")});
  bytes[90] = 200;  // 200 records in a file of one
  WriteFileBytes(Path("many.plu"), bytes);
  bytes.resize(40);
  WriteFileBytes(Path("cut.plu"), bytes);
  for (const char* file : {"many.plu", "cut.plu"}) {
    for (const std::string command : {"show -f 19 ", "convert -f 19 -t 13 ", "diff --from-a 19 "}) {
      const std::string arguments =
          command + file + (command.starts_with("diff") ? std::string(" ") + file : "");
      const CliResult r = Run(arguments);
      EXPECT_EQ(r.status, 9) << arguments << ": " << r.err;
      EXPECT_NE(r.err.find("Bad or unsuported source file"), std::string::npos) << arguments;
      EXPECT_NE(r.err.find(std::string("tarvex-cli: ") + file + ": no OrvikB file to read: " +
                           (file == std::string("cut.plu")
                                ? "the header lists 13 fields, the file ends within them (40 "
                                  "bytes)\n"
                                : "the header counts 200 records of 56 bytes, the file holds 56 "
                                  "bytes after the header\n")),
                std::string::npos)
          << arguments << ": " << r.err;
    }
  }
}

TEST_F(CliTest, RunFailuresExitWithTheirResultCode) {
  std::vector<PLURecord> records = {MakeRecord(1, "A", 1, 1, ""), MakeRecord(1001, "B", 1, 1, "")};
  WriteFileBytes(Path("high.csv"), WriteImage(9, records));
  const CliResult maxPlu = Run("convert -f 9 -t 0 high.csv");
  EXPECT_EQ(maxPlu.status, 6);
  EXPECT_EQ(maxPlu.err,
            "tarvex-cli: lost: pluNumber PLU number beyond the destination's limit in 1 record "
            "(PLU 1001): this record and those after it were not written\n"
            "tarvex-cli: high.plu: PLU 1001 is above 1000, the largest PLU number type 0 holds: 1 "
            "record from it on was not written, those before it were\n"
            "Maximal PLU count for selected destination type reached.\n");
  // Records left behind are a loss like any other: --strict writes nothing.
  const CliResult strict = Run("convert -f 9 -t 0 --strict -o strict.plu high.csv");
  EXPECT_EQ(strict.status, 10);
  EXPECT_FALSE(std::filesystem::exists(Path("strict.plu")));

  const CliResult openError = Run("convert -f 9 -t 0 -o missing/x.plu high.csv");
  EXPECT_EQ(openError.status, 3);
  EXPECT_EQ(openError.err,
            "tarvex-cli: missing/x.plu: No such file or directory\nFile open error!!\n");

  const std::string before = ReadFileText(Path("high.csv"));
  const CliResult ontoSource = Run("convert -f 9 -t 9 -o ./high.csv high.csv");
  EXPECT_EQ(ontoSource.status, 3);
  EXPECT_EQ(ontoSource.err,
            "tarvex-cli: high.csv: the destination is the source itself\n"
            "Can not open destination file!!\n");
  EXPECT_EQ(ReadFileText(Path("high.csv")), before);
}

TEST_F(CliTest, CommandLineMistakesAreUsageErrors) {
  WriteCsv("items.csv", 1);
  for (const char* arguments : {"", "convert -f x -t 0 items.csv", "convert -f 9 items.csv",
                                "convert -f 9 -t 0 --decimals 4 items.csv",
                                "convert -f 9 -t 0 --item-separator tab items.csv", "frobnicate"}) {
    const CliResult r = Run(arguments);
    EXPECT_EQ(r.status, 64) << arguments;
    EXPECT_FALSE(r.err.empty()) << arguments;
  }
  const CliResult help = Run("convert --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--item-separator {comma,semicolon}\n"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--string-separator {none,quotes,apostrophe}\n"), std::string::npos);
  EXPECT_EQ(help.out.find("->"), std::string::npos);  // no parser internals

  // What was not understood is named, with the closest known word.
  struct Mistake {
    const char* arguments;
    const char* message;
  };
  const Mistake mistakes[] = {
      {"--versio", "tarvex-cli: unknown option '--versio'; did you mean '--version'?\n"},
      {"bogus items.csv", "tarvex-cli: unknown command 'bogus'\n"},
      {"detetc items.csv", "tarvex-cli: unknown command 'detetc'; did you mean 'detect'?\n"},
      {"convert --frm 9 -t 0 items.csv",
       "tarvex-cli: unknown option '--frm'; did you mean '--from'?\n"},
  };
  for (const Mistake& m : mistakes) {
    const CliResult r = Run(m.arguments);
    EXPECT_EQ(r.status, 64) << m.arguments;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), m.message) << m.arguments;
  }
}

TEST_F(CliTest, StandardInputAndOutputStandForFiles) {
  WriteCsv("items.csv", 3);
  // A source of "-" is standard input; -o - writes the whole destination to standard output.
  const CliResult piped =
      RunProgram("/bin/sh", "-c \"cat items.csv | '" + std::string(TARVEX_CLI_PATH) +
                                "' convert -f 9 -t 9 -o - -\"");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, ReadFileText(Path("items.csv")));
  const CliResult shown = RunProgram(
      "/bin/sh", "-c \"cat items.csv | '" + std::string(TARVEX_CLI_PATH) + "' show --json -\"");
  EXPECT_EQ(Document(shown.out).size(), 3u);
  EXPECT_FALSE(Exists("-"));

  // A type that writes "head.out" beside its destination cannot go there.
  const CliResult definition = Run("convert -f 9 -t 18 -o - items.csv");
  EXPECT_EQ(definition.status, 64);
  EXPECT_NE(definition.err.find("cannot go to standard output"), std::string::npos);
  // Standard input needs a named destination; over 2 MiB it is too long.
  EXPECT_EQ(RunProgram("/bin/sh", "-c \"cat items.csv | '" + std::string(TARVEX_CLI_PATH) +
                                      "' convert -t 9 -\"")
                .status,
            64);
  const CliResult big =
      RunProgram("/bin/sh", "-c \"head -c 2097153 /dev/zero | tr '\\\\0' ' ' | '" +
                                std::string(TARVEX_CLI_PATH) + "' detect -\"");
  EXPECT_EQ(big.status, 9);
  EXPECT_EQ(big.err,
            "tarvex-cli: standard input: larger than the 2 MiB a source may have\nBad source "
            "file\n(file too long)\n");
}

TEST_F(CliTest, TheModuleBesideTheProgramTakesEffect) {
  const CliResult version = RunWithModule("SK", "--version");
  EXPECT_EQ(version.out, "tarvex-cli (Tarvex) 2.00\nTarveks ver.2.00 SK\ncountry module: " +
                             (m_dir.path() / "with-SK/nomu_SK.dll").string() + "\n");
  const CliResult missing = RunWithModule("SK", "convert -f 0 -t 9 missing.csv");
  EXPECT_EQ(missing.status, 9);
  // The file and the system's reason, then the module's CP1250 text shown as UTF-8.
  EXPECT_EQ(
      missing.err,
      "tarvex-cli: missing.csv: No such file or directory\nNemožem otvoriť vstupný súbor!!\n");
  WriteFileBytes(Path("big"), std::vector<std::uint8_t>(2'097'153, ' '));
  EXPECT_EQ(RunWithModule("SK", "detect big").err,
            "tarvex-cli: big: larger than the 2 MiB a source may have\nChybný vstupný "
            "súbor\n(súbor prekročil maximálnu podporovanú veľkosť)\n");

  const CliResult types = RunWithModule("PL", "types");
  EXPECT_NE(types.out.find("2\tLedvik Plexa (rev 1)\tread\twrite\t*.plu\n"), std::string::npos);
  EXPECT_NE(types.out.find("0\tLedvik K3\t-\t-\t*.plu\n"), std::string::npos);
  EXPECT_NE(RunWithModule("PL", "--version").out.find("\nTarvex ver.2.00 PL\n"), std::string::npos);
}

TEST_F(CliTest, AnExistingDestinationSurvivesAFailedRun) {
  WriteFileBytes(Path("items.csv"), WriteImage(9, {MakeRecord(99999999, "Big", 1, 0, "")}));
  for (const char* type : {"0", "1", "5", "11", "13", "14", "16"}) {
    WriteFileText(Path("user.out"), "PRECIOUS\n");
    const CliResult r = Run(std::string("convert -f 9 -t ") + type + " -o user.out items.csv");
    EXPECT_EQ(r.status, 6) << type;
    EXPECT_EQ(ReadFileText(Path("user.out")), "PRECIOUS\n") << type;
  }
}

// Every file a command writes follows the same rules: it never replaces a
// file of the same run, and a name the program proposed never replaces an
// existing file unless --force says so.
TEST_F(CliTest, OutputsNeverReplaceTheFilesOfTheirRun) {
  WriteCsv("s.csv", 3);
  const std::vector<std::uint8_t> source = ReadFileBytes(Path("s.csv"));
  struct Case {
    std::string arguments;
    int status;
    std::vector<std::string> absent;  // files the command may not have made
  };
  const Case cases[] = {
      {"convert -t 13 -o o.plu --report s.csv s.csv", 64, {"o.plu"}},
      {"convert -t 13 -o s.csv.plu --report s.csv.plu s.csv", 64, {"s.csv.plu"}},
      // Proposed names: x.csv from x.new.csv, and a.new.csv from a.csv.
      {"convert -t 9 x.new.csv", 3, {}},
      {"convert -t 9 a.csv a.new.csv", 64, {}},
      // A batch output that is another source of the batch.
      {"convert -f 9 -t 9 -o out a.txt out/a.csv", 64, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    for (const char* name : {"x.csv", "x.new.csv", "a.csv", "a.new.csv", "a.txt"}) {
      WriteFileBytes(Path(name), source);
    }
    std::filesystem::create_directories(Path("out"));
    WriteFileBytes(Path("out/a.csv"), source);
    const CliResult r = Run(c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err, "");
    for (const char* name : {"s.csv", "x.csv", "x.new.csv", "a.csv", "a.new.csv", "out/a.csv"}) {
      EXPECT_EQ(ReadFileBytes(Path(name)), source) << name;
    }
    for (const std::string& name : c.absent) EXPECT_FALSE(Exists(name)) << name;
  }
  // The refusal names the file and the way out; --force replaces it.
  const CliResult taken = Run("convert -t 9 x.new.csv");
  EXPECT_NE(
      taken.err.find(
          "tarvex-cli: x.csv: already exists; name it with -o to replace it, or use --force\n"),
      std::string::npos)
      << taken.err;
  EXPECT_EQ(Run("convert --force -t 13 x.new.csv").status, 0);
  EXPECT_EQ(Run("convert -t 13 -o out -j 1 a.csv x.csv").status, 0);
  EXPECT_EQ(Run("convert -t 13 -o out -j 1 a.csv x.csv").status, 3);
  EXPECT_EQ(Run("convert --force -t 13 -o out a.csv x.csv").status, 0);

  // The report goes to standard output with -, and a report that cannot
  // be written fails the command.
  const CliResult toStdout = Run("convert -t 13 -o r.plu --report - s.csv");
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(Document(toStdout.out)["recordsRead"], 3);
  EXPECT_FALSE(Exists("-"));
  EXPECT_EQ(Run("convert -t 13 -o - --report - s.csv").status, 64);
  ASSERT_EQ(::mkfifo(Path("r.fifo").c_str(), 0600), 0);
  EXPECT_EQ(Run("convert -t 13 -o r.plu --force --report r.fifo s.csv").status, 5);
  const CliResult missing = Run("convert -t 13 -o r.plu --report no/r.json s.csv");
  EXPECT_EQ(missing.status, 5);
  EXPECT_NE(missing.err.find("no/r.json: the report could not be written"), std::string::npos);
}

// What a command cannot deliver on standard output fails it, and a
// file-size limit is a write error, not a kill.
TEST_F(CliTest, UndeliveredOutputFailsTheCommand) {
  WriteCsv("s.csv", 200);
  const auto limited = [&](const std::string& arguments) {
    const std::string command = "cd '" + m_dir.path().string() + "' && ulimit -f 8 && '" +
                                TARVEX_CLI_PATH + "' " + arguments + " 2>'" + Path(".err") + "'";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  for (const char* arguments : {"show --json s.csv >big.out", "convert -t 9 -o - s.csv >big.out",
                                "types >&-", "show s.csv >&-"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(limited(arguments), 5);
    EXPECT_NE(ReadFileText(Path(".err")).find("standard output"), std::string::npos);
  }
  // A destination beyond the limit: exit 5 and nothing under its name.
  WriteCsv("large.csv", 3000);
  EXPECT_EQ(limited("convert -t 9 -o limited.csv large.csv"), 5);
  EXPECT_NE(ReadFileText(Path(".err")).find("File too large"), std::string::npos);
  EXPECT_FALSE(Exists("limited.csv"));
}

// A source of any bytes costs memory and time in proportion to its size:
// sources of the maximum size made of what makes the most records and the
// most events, run under a memory ceiling and a time bound (which only
// catch a run-away; nothing here is timed).
TEST_F(CliTest, HostileSourcesRunInBoundedMemory) {
  struct Case {
    std::string line;
    std::string arguments;
    std::string start = {};  // before the repeated lines
  };
  const Case cases[] = {
      {"\r", "convert -f 9 -t 13 -o out.plu --force --report r.json s.txt"},
      // One line of characters the code page lacks, in UTF-8 and in UTF-16.
      {"\xE4\xB8\xAD", "convert -f 9 -t 13 -o out.plu --force --report r.json s.txt"},
      {"\x2D\x4E", "detect --json s.txt", "\xFF\xFE"},
      {"\r", "convert -f 6 -t 13 -o out.plu --force --report r.json s.txt"},
      {"1\n", "convert -f 9 -t 9 -o out.csv --force --report r.json s.txt"},
      {"1;\"a\n",
       "convert -f 9 --string-separator quotes -t 19 -o out.plu --force --report r.json s.txt"},
      {"1\n", "show -f 7 --json s.txt"},
      {"x\n", "detect --json s.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The largest source; an eighth of it under the sanitizers, which run
    // the same paths many times slower and without the memory ceiling.
    const std::size_t size = TARVEX_ADDRESS_CEILING_KB > 0 ? 2'097'152 : 262'144;
    std::string text = c.start;
    while (text.size() + c.line.size() <= size) text += c.line;
    WriteFileText(Path("s.txt"), text);
    std::filesystem::remove(Path("r.json"));
    const std::string ceiling =
        TARVEX_ADDRESS_CEILING_KB > 0
            ? "ulimit -v " + std::to_string(TARVEX_ADDRESS_CEILING_KB) + " && "
            : "";
    const std::string command = "cd '" + m_dir.path().string() + "' && " + ceiling +
                                "timeout 60 '" + TARVEX_CLI_PATH + "' " + c.arguments +
                                " >/dev/null 2>'" + Path(".err") + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    // Done, or stopped at the destination's PLU limit, or (detect) read by
    // no type; never out of memory (8).
    const int status = WEXITSTATUS(raw);
    EXPECT_TRUE(status == 0 || status == 6 || (c.arguments.starts_with("detect") && status == 1))
        << status << ReadFileText(Path(".err"));
    if (Exists("r.json")) {
      // Every event counted, at most the first 10,000 kept.
      EXPECT_LT(std::filesystem::file_size(Path("r.json")), 20u << 20);
      const nlohmann::json report = Document(ReadFileText(Path("r.json")));
      EXPECT_LE(report["events"].size(), 10'000u);
    }
  }
}

TEST_F(CliTest, TheDefinitionFileMayNotReplaceTheSource) {
  WriteCsv("head.out", 2);
  const std::string before = ReadFileText(Path("head.out"));
  const CliResult r = Run("convert -f 9 -t 18 -o data.out head.out");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "tarvex-cli: head.out: type 18 writes \"head.out\" beside its destination, which is "
            "the source\nCan not open destination file!!\n");
  EXPECT_EQ(ReadFileText(Path("head.out")), before);
  EXPECT_FALSE(Exists("data.out"));
}

TEST_F(CliTest, FifosNeitherBlockNorReceiveAnything) {
  WriteCsv("items.csv", 2);
  ASSERT_EQ(::mkfifo(Path("in.fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(Path("out.fifo").c_str(), 0600), 0);
  // Under a time limit: a blocking open would hang the test otherwise.
  const std::string limit = "timeout 20 '" + std::string(TARVEX_CLI_PATH) + "' ";
  EXPECT_EQ(RunProgram("/bin/sh", "-c \"" + limit + "detect in.fifo\"").status, 9);
  EXPECT_EQ(RunProgram("/bin/sh", "-c \"" + limit + "convert -f 9 -t 0 in.fifo\"").status, 9);
  const CliResult out =
      RunProgram("/bin/sh", "-c \"" + limit + "convert -f 9 -t 9 -o out.fifo items.csv\"");
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(out.err, "tarvex-cli: out.fifo: not a regular file\nFile open error!!\n");
  EXPECT_TRUE(std::filesystem::is_fifo(Path("out.fifo")));
  // A definition file that cannot be made refuses the destination the same way.
  std::filesystem::create_directory(Path("d"));
  ASSERT_EQ(::mkfifo(Path("d/head.out").c_str(), 0600), 0);
  const CliResult definition =
      RunProgram("/bin/sh", "-c \"" + limit + "convert -t 18 -o d/data.out items.csv\"");
  EXPECT_EQ(definition.status, 3);
  EXPECT_NE(definition.err.find("d/data.out: head.out: not a regular file"), std::string::npos)
      << definition.err;
  EXPECT_FALSE(Exists("d/data.out"));
}

TEST_F(CliTest, UnusableModuleFilesAreReportedAndSkipped) {
  const std::vector<std::uint8_t> sk =
      testing::ReadFileBytes(std::string(TARVEX_MODULE_DIR) + "/nomu_SK.dll");
  struct Case {
    std::string name;
    std::string problem;
  };
  std::vector<Case> cases = {{"fifo", "not used: not a regular file"},
                             {"two", "not used: 2 module files stand beside the program"}};
  for (const std::size_t cut : {1024, 4096, 8192, 12288}) {
    cases.push_back({"cut" + std::to_string(cut), "not used: truncated or damaged"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = ProgramFolder(c.name);
    const std::string module = folder + "/nomu_SK.dll";
    if (c.name == "fifo") {
      ASSERT_EQ(::mkfifo(module.c_str(), 0600), 0);
    } else if (c.name == "two") {
      WriteFileBytes(module, sk);
      WriteFileBytes(folder + "/nomu_PL.dll", sk);
    } else {
      const std::size_t cut = std::stoul(c.name.substr(3));
      WriteFileBytes(module, std::vector<std::uint8_t>(sk.begin(), sk.begin() + cut));
    }
    const CliResult r =
        RunProgram("/bin/sh", "-c \"timeout 20 '" + folder + "/tarvex-cli' --version\"");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tarvex-cli (Tarvex) 2.00\nTarvex ver.2.00 EN\n");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("tarvex-cli: " + folder + "/nomu_", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
  }
}

// An installed tree in miniature: the program in bin/, the modules where
// the program looks for them when a country is chosen.
TEST_F(CliTest, AChosenCountryBindsItsInstalledModule) {
  const std::filesystem::path bin = m_dir.path() / "prefix/bin";
  const std::filesystem::path modules = (bin / TARVEX_MODULE_DIR_FROM_PROGRAM).lexically_normal();
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(modules);
  std::filesystem::copy_file(TARVEX_CLI_PATH, bin / "tarvex-cli");
  for (const char* code : {"SK", "PL"}) {
    std::filesystem::copy_file(std::string(TARVEX_MODULE_DIR) + "/nomu_" + code + ".dll",
                               modules / ("nomu_" + std::string(code) + ".dll"));
  }
  const std::string cli = (bin / "tarvex-cli").string();
  auto caption = [&](const std::string& arguments) {
    const CliResult r = RunProgram(cli, arguments + " --version");
    const std::size_t line = r.out.find('\n');
    return line == std::string::npos
               ? r.err
               : r.out.substr(line + 1, r.out.find('\n', line + 1) - line - 1);
  };

  // None chosen: the built-in rules, whatever is installed.
  EXPECT_EQ(caption(""), "Tarvex ver.2.00 EN");
  // For one command, in any letter case.
  EXPECT_EQ(caption("--country sk"), "Tarveks ver.2.00 SK");
  EXPECT_EQ(caption("--country=PL"), "Tarvex ver.2.00 PL");
  // A country asked for and not had is an error, not a run under other rules.
  EXPECT_EQ(caption("--country NONE"), "Tarvex ver.2.00 EN");
  for (const char* bad : {"GR", "S", "../SK", "none1", ""}) {
    SCOPED_TRACE(bad);
    const CliResult r = RunProgram(cli, std::string("--country '") + bad + "' types");
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }

  // Persisted: from the next start, until --country says otherwise.
  const CliResult set = RunProgram(cli, "country set sk");
  EXPECT_EQ(set.status, 0);
  EXPECT_EQ(ReadFileText(Path("config/tarvex/country")), "SK\n");
  EXPECT_EQ(caption(""), "Tarveks ver.2.00 SK");
  EXPECT_EQ(caption("--country none"), "Tarvex ver.2.00 EN");
  const CliResult shown = RunProgram(cli, "country");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out.rfind("country module: " + (modules / "nomu_SK.dll").string() +
                                " (SK, chosen in " + Path("config/tarvex/country") + ")\n",
                            0),
            0u)
      << shown.out;
  EXPECT_NE(shown.out.find((modules / "nomu_SK.dll").string() + ": used\n"), std::string::npos);
  EXPECT_NE(
      shown.out.find((modules / "nomu_PL.dll").string() + ": not used: the chosen country is SK\n"),
      std::string::npos);

  // The module beside the program comes first, exactly as without a choice.
  std::filesystem::copy_file(modules / "nomu_PL.dll", bin / "nomu_PL.dll");
  EXPECT_EQ(caption(""), "Tarvex ver.2.00 PL");
  EXPECT_EQ(caption("--country SK"), "Tarvex ver.2.00 PL");
  EXPECT_NE(RunProgram(cli, "country")
                .out.find((modules / "nomu_SK.dll").string() +
                          ": not used: a module beside the program comes first\n"),
            std::string::npos);
  std::filesystem::remove(bin / "nomu_PL.dll");

  // A file under the chosen name must be that country's module.
  std::filesystem::remove(modules / "nomu_SK.dll");
  std::filesystem::copy_file(modules / "nomu_PL.dll", modules / "nomu_SK.dll");
  const CliResult wrong = RunProgram(cli, "--version");
  EXPECT_EQ(wrong.out, "tarvex-cli (Tarvex) 2.00\nTarvex ver.2.00 EN\n");
  EXPECT_NE(wrong.err.find("not used: it is the module of PL, not of SK"), std::string::npos)
      << wrong.err;

  EXPECT_EQ(RunProgram(cli, "country set none").status, 0);
  EXPECT_EQ(caption(""), "Tarvex ver.2.00 EN");
  EXPECT_EQ(RunProgram(cli, "country set Slovakia").status, 64);
  EXPECT_EQ(RunProgram(cli, "country set ''").status, 64);
  EXPECT_EQ(RunProgram(cli, "country set None").status, 0);
  // A setting file holding something else chooses nothing, and says so.
  WriteFileText(Path("config/tarvex/country"), "garbage\n");
  const CliResult garbage = RunProgram(cli, "--version");
  EXPECT_EQ(garbage.out, "tarvex-cli (Tarvex) 2.00\nTarvex ver.2.00 EN\n");
  EXPECT_NE(garbage.err.find("not a country setting"), std::string::npos) << garbage.err;
}

TEST_F(CliTest, ABatchConvertsEverySourceIntoTheFolder) {
  WriteCsv("a.csv", 3);
  WriteCsv("b.csv", 5);
  WriteCsv("c.txt", 2);
  // The same bytes as one conversion at a time.
  ASSERT_EQ(Run("convert -f 9 -t 0 -o single.plu b.csv").status, 0);

  // Several files never go into one: -o names an existing folder, or one to make.
  const CliResult notFolder = Run("convert -f 9 -t 0 -o out a.csv b.csv c.txt");
  EXPECT_EQ(notFolder.status, 64);
  EXPECT_EQ(notFolder.err,
            "tarvex-cli: -o out: with several sources -o names a folder; end it with / to have it "
            "made\n");
  EXPECT_FALSE(Exists("out"));

  const CliResult r = Run("convert -f 9 -t 0 -j 2 -o out/ a.csv b.csv c.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "tarvex-cli: 3 of 3 files converted into out/, 0 not; 10 records read\n");
  for (const char* name : {"out/a.plu", "out/b.plu", "out/c.plu"})
    EXPECT_TRUE(Exists(name)) << name;
  EXPECT_EQ(ReadFileText(Path("out/b.plu")), ReadFileText(Path("single.plu")));

  // A fixed file name, and a definition file, get a folder per source, and
  // the summary shows one.
  const CliResult fixed = Run("convert -f 9 -t 13 -o fixed/ -j 1 a.csv b.csv");
  EXPECT_EQ(fixed.status, 0);
  EXPECT_EQ(fixed.err,
            "tarvex-cli: 2 of 2 files converted into a folder each in fixed/ "
            "(fixed/a/PLU___PR.000, ...), 0 not; 8 records read\n");
  EXPECT_TRUE(Exists("fixed/a/PLU___PR.000"));
  EXPECT_TRUE(Exists("fixed/b/PLU___PR.000"));
  EXPECT_EQ(Run("convert -f 9 -t 18 -o defined/ a.csv b.csv").status, 0);
  EXPECT_TRUE(Exists("defined/a/data.out"));
  EXPECT_TRUE(Exists("defined/b/head.out"));
  std::filesystem::create_directory(Path("beside"));
  WriteCsv("beside/a.csv", 1);
  WriteCsv("beside/b.csv", 1);
  EXPECT_EQ(Run("convert -f 9 -t 0 beside/a.csv beside/b.csv").err,
            "tarvex-cli: 2 of 2 files converted beside their sources, 0 not; 2 records read\n");
  EXPECT_TRUE(Exists("beside/b.plu"));

  // One file that fails: the others are converted, the exit status is the
  // worst, and no folder is left behind for it.
  const CliResult failed = Run("convert -f 9 -t 13 -o mixed/ a.csv missing.csv");
  EXPECT_EQ(failed.status, 9);
  EXPECT_EQ(failed.err,
            "tarvex-cli: missing.csv -> mixed/missing/PLU___PR.000: not converted (exit status "
            "9)\n  tarvex-cli: missing.csv: No such file or directory\n  Can not open source "
            "file!!\ntarvex-cli: 1 of 2 files converted into mixed/a/PLU___PR.000, 1 not; 3 "
            "records read\n");
  EXPECT_TRUE(Exists("mixed/a/PLU___PR.000"));
  EXPECT_FALSE(Exists("mixed/missing"));

  // Two sources with one destination name: refused before anything is written.
  std::filesystem::create_directory(Path("other"));
  WriteCsv("other/a.csv", 1);
  const CliResult clash = Run("convert -f 9 -t 0 -o clash/ a.csv other/a.csv");
  EXPECT_EQ(clash.status, 64);
  EXPECT_NE(clash.err.find("would both be written to clash/a.plu"), std::string::npos);
  EXPECT_FALSE(Exists("clash"));
  // A source under a second name is refused as what it is.
  std::filesystem::create_hard_link(Path("b.csv"), Path("link.csv"));
  const CliResult linked = Run("convert -f 9 -t 0 -o linked/ a.csv b.csv link.csv");
  EXPECT_EQ(linked.status, 64);
  EXPECT_EQ(linked.err,
            "tarvex-cli: b.csv and link.csv are one file (hard links, or two paths to it); name it "
            "once; nothing was converted\n");
  EXPECT_FALSE(Exists("linked"));

  // Several sources go to files, never to standard output or from standard input.
  EXPECT_EQ(Run("convert -f 9 -t 0 -o - a.csv b.csv").status, 64);
  EXPECT_EQ(Run("convert -f 9 -t 0 -o out2/ a.csv -").status, 64);
  // A batch's report holds each file's.
  EXPECT_EQ(Run("convert -f 9 -t 0 -o out3/ --report report.json a.csv b.csv").status, 0);
  const auto report = Document(ReadFileText(Path("report.json")));
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[1]["source"], "b.csv");
  EXPECT_EQ(report[1]["destination"], "out3/b.plu");
  EXPECT_EQ(report[1]["status"], 0);
}

TEST_F(CliTest, TheSizeLimitComesBeforeTheOrvikBProbe) {
  // A valid OrvikB header at the start of a sparse file of 1 GiB.
  std::vector<std::uint8_t> bytes = WriteImage(19, {MakeRecord(1, "A", 1, 0, "")});
  WriteFileBytes(Path("huge.plu"), bytes);
  std::filesystem::resize_file(Path("huge.plu"), std::uintmax_t{1} << 30);
  const CliResult r = Run("detect huge.plu");
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err,
            "tarvex-cli: huge.plu: larger than the 2 MiB a source may have\nBad source file\n(file "
            "too long)\n");
}

// Starts tarvex-cli with `arguments`, sends `signal` after `delay`, and
// returns its wait status; its standard error goes to `errPath` when given.
int RunAndSignal(const std::string& folder, const std::vector<std::string>& arguments, int signal,
                 std::chrono::milliseconds delay, const std::string& errPath = {}) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (!errPath.empty()) {
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TARVEX_CLI_PATH));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TARVEX_CLI_PATH, argv.data());
    _exit(127);
  }
  std::this_thread::sleep_for(delay);
  kill(child, signal);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST_F(CliTest, AStopBySignalCompletesTheDestinationAndSaysSo) {
  WriteCsv("big.csv", 32000);
  int stopped = 0;
  for (const int signal : {SIGTERM, SIGINT}) {
    for (const int ms : {5, 15, 30, 60, 120, 250, 500}) {
      std::filesystem::remove(Path("big.plu"));
      const int status = RunAndSignal(
          m_dir.path().string(), {"convert", "-f", "9", "-t", "19", "-o", "big.plu", "big.csv"},
          signal, std::chrono::milliseconds(ms));
      if (WIFSIGNALED(status)) {
        // The signal came before the program was ready to stop a run: it
        // ended as any program does, before it wrote anything.
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_FALSE(Exists("big.plu"));
        continue;
      }
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) continue;  // it was done before the signal came
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
      // Stopped before its first record, the run publishes nothing.
      if (!Exists("big.plu")) continue;
      // Else the file is complete: its record count matches its records.
      const std::vector<std::uint8_t> file = testing::ReadFileBytes(Path("big.plu"));
      ASSERT_GE(file.size(), 94u);
      EXPECT_EQ(file.size(), 94u + 56u * LoadLe32(file.data() + 90));
      ++stopped;
      break;
    }
  }
  if (stopped == 0) GTEST_SKIP() << "every run ended before its signal arrived";
}

// A batch stopped by a signal exits as a stopped command does, says in one
// line which files it did not begin, and leaves no folder it made empty.
TEST_F(CliTest, AStoppedBatchSaysWhatItDidNotBegin) {
  std::vector<std::string> arguments = {"convert", "-f", "9", "-t", "19", "-j", "1", "-o", "out/"};
  for (int i = 0; i < 24; ++i) {
    const std::string name = "s" + std::to_string(i) + ".csv";
    WriteCsv(name, 4000);
    arguments.push_back(name);
  }
  int checked = 0;
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const int ms : {20, 60, 150, 400}) {
      std::filesystem::remove_all(Path("out"));
      const int status = RunAndSignal(m_dir.path().string(), arguments, signal,
                                      std::chrono::milliseconds(ms), Path("batch.err"));
      if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) continue;
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
      const std::string err = ReadFileText(Path("batch.err"));
      EXPECT_EQ(err.find("stopped before it began"), std::string::npos) << err;
      const std::string notBegun = "not converted: stopped before they began\n";
      if (const std::size_t line = err.find(notBegun); line != std::string::npos) {
        EXPECT_EQ(err.find(notBegun, line + notBegun.size()), std::string::npos) << err;
      }
      // Whatever was converted is there; a folder holding nothing is not.
      if (std::filesystem::exists(Path("out"))) {
        EXPECT_FALSE(std::filesystem::is_empty(Path("out"))) << err;
      }
      ++checked;
    }
  }
  if (checked == 0) GTEST_SKIP() << "every batch ended before its signal arrived";
}

// Stopped at the destination's PLU limit, a file of a batch is converted up
// to it, says which PLU and what the limit is, and counts as converted.
TEST_F(CliTest, ABatchFileAtThePluLimitIsConvertedUpToIt) {
  WriteCsv("a.csv", 2);
  WriteFileBytes(Path("high.csv"),
                 WriteImage(9, {MakeRecord(1, "A", 1, 1, ""), MakeRecord(1001, "B", 1, 1, ""),
                                MakeRecord(2, "C", 1, 1, "")}));
  const CliResult r = Run("convert -f 9 -t 0 -o out/ a.csv high.csv");
  EXPECT_EQ(r.status, 6);
  EXPECT_NE(r.err.find("tarvex-cli: high.csv -> out/high.plu: converted up to the destination's "
                       "PLU limit (exit status 6)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("PLU 1001 is above 1000, the largest PLU number type 0 holds: 2 records "
                       "from it on were not written"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("tarvex-cli: 2 of 2 files converted into out/, 0 not;"), std::string::npos)
      << r.err;
  EXPECT_TRUE(Exists("out/high.plu"));
}

// The files a user makes: CSV with CR LF and with LF line ends, with commas,
// and with a quoted name that holds the item separator.
// Types that bid alike: detect marks none, and every command that would
// choose one says which tie and how to choose.
TEST_F(CliTest, TiedTypesAreLeftToTheUser) {
  // A TxtPlexa line that types 6 and 7 read alike.
  WriteFileText(Path("t.prs"), "1;A;1.00;0010111082;08590000000017;25.000\r\n");
  const std::string tie =
      "tarvex-cli: t.prs: the file fits types 6 and 7 equally well (confidence 100); choose one "
      "with ";
  const CliResult detect = Run("detect t.prs");
  EXPECT_EQ(detect.status, 0);
  EXPECT_EQ(detect.out.find('*'), std::string::npos) << detect.out;
  EXPECT_EQ(detect.err, tie + "--from\n");
  const struct {
    const char* command;
    const char* option;
  } cases[] = {{"convert -t 9 -o out.csv t.prs", "--from"},
               {"show t.prs", "--from"},
               {"check t.prs", "--from"},
               {"diff t.prs t.prs", "--from-a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const CliResult r = Run(c.command);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err.rfind(tie + c.option + "\n", 0), 0u) << r.err;
  }
  EXPECT_EQ(Run("convert -f 6 -t 9 -o out.csv t.prs").status, 0);
}

TEST_F(CliTest, DetectionBidsAndPicksTheTypeThatFits) {
  const std::string crlf =
      "1;Rozok;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000017;25.000\r\n"
      "2;Chlieb;1.20;0;0;1;1;1;1;1;1;8;2;0;8590000000024;7.500\r\n";
  std::string lf = crlf;
  std::erase(lf, '\r');
  std::string comma = crlf;
  std::replace(comma.begin(), comma.end(), ';', ',');
  WriteFileText(Path("items.csv"), crlf);
  WriteFileText(Path("lf.csv"), lf);
  WriteFileText(Path("comma.csv"), comma);

  for (const char* name : {"items.csv", "lf.csv"}) {
    SCOPED_TRACE(name);
    const CliResult detect = Run(std::string("detect ") + name);
    EXPECT_NE(detect.out.find("9\t2\tCSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)\t100\t*\n"),
              std::string::npos);
    EXPECT_NE(detect.out.find("6\t2\tTxtPlexa (Orvik-K3 & Orvik-K5 Plexa)\t0\n"),
              std::string::npos);
    // Without --from the best bid is read: the same bytes as with --from 9.
    const CliResult best = Run(std::string("convert -v -t 13 -o best.plu ") + name);
    EXPECT_EQ(best.status, 0) << best.err;
    EXPECT_NE(best.err.find("reading the source as type 9"), std::string::npos) << best.err;
    ASSERT_EQ(Run(std::string("convert -f 9 -t 13 -o nine.plu ") + name).status, 0);
    EXPECT_EQ(testing::ReadFileBytes(Path("best.plu")), testing::ReadFileBytes(Path("nine.plu")));
    EXPECT_EQ(testing::ReadFileBytes(Path("best.plu")).size(), 2u * 42);
  }

  // Without the option the file shows its separator; given, the option wins.
  EXPECT_NE(
      Run("detect comma.csv").out.find("9\t2\tCSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)\t100\t*\n"),
      std::string::npos);
  ASSERT_EQ(Run("convert -t 13 -o found.plu comma.csv").status, 0);
  EXPECT_EQ(Run("convert -t 13 --item-separator comma -o c.plu comma.csv").status, 0);
  EXPECT_EQ(testing::ReadFileBytes(Path("found.plu")), testing::ReadFileBytes(Path("c.plu")));
  const CliResult wrongSeparator = Run("detect --item-separator semicolon comma.csv");
  EXPECT_EQ(wrongSeparator.err,
            "tarvex-cli: the file looks comma-separated (--item-separator comma)\n"
            "tarvex-cli: comma.csv: closest fit: type 9 \"CSV (Orvik-K5 Plexa, K7a, K2a/b "
            "Pokko)\", confidence 10 of 100; line 1 has 1 item, type 9 has 16\n");
  const CliResult refused = Run("convert -t 13 --item-separator semicolon comma.csv");
  EXPECT_EQ(refused.status, 9);
  EXPECT_NE(refused.err.find("Bad or unsuported source file"), std::string::npos);

  // A quoted name holding the separator: read whole where the file's quotes
  // are honoured; without them it splits its line, and the other lines still fit.
  std::string quoted = crlf + crlf + crlf;
  quoted.replace(quoted.find("Rozok"), 5, "\"Rozok; big\"");
  WriteFileText(Path("quoted.csv"), quoted);
  EXPECT_NE(
      Run("detect quoted.csv").out.find("\t6\tCSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)\t100\t*\n"),
      std::string::npos);
  EXPECT_EQ(Document(Run("show --json quoted.csv").out)[0]["name"], "Rozok; big");
  // 5 of 6 lines fit, and the type reads 5 of 6 records as written:
  // 90 x 5/6 x 5/6, and 10 for the file name.
  EXPECT_NE(Run("detect --string-separator none quoted.csv")
                .out.find("\t6\tCSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)\t73\t*\n"),
            std::string::npos);
}

// An option given that means nothing for the type a file is read as (or
// written as) is a mistake on the command line, named with the types it
// applies to; nothing is read or written. The item separator and decimals
// apply to every type, as given; explicit options read text types as ever.
TEST_F(CliTest, OptionsThatMeanNothingForTheTypeAreUsageErrors) {
  const std::vector<PLURecord> records = {MakeRecord(1, "Chlieb tmav\xFD", 120, 5000, "17"),
                                          MakeRecord(2,
                                                     "Syr, \xFA"
                                                     "den\xFD",
                                                     250, 3000, "24")};
  WriteFileBytes(Path("items.plu"), WriteImage(5, records));
  WriteFileBytes(Path("items.csv"), WriteImage(9, records));
  ASSERT_EQ(Run("convert -t xlsx -o items.xlsx items.csv").status, 0);
  const std::string image = "items.plu is read as type 5 \"Ledvik Plexa (rev 4+)\"";
  struct Case {
    const char* arguments;
    std::string err;
  };
  const Case cases[] = {
      {"show --item-separator comma --encoding utf-8 items.plu",
       "tarvex-cli: --encoding applies to sources of types 6-9; " + image + "\n"},
      {"show --string-separator quotes --decimal-separator use items.plu",
       "tarvex-cli: --string-separator applies to sources of types 9 and 19; " + image + "\n"},
      {"convert --encoding codepage --string-separator none -t 13 -o out.plu items.plu",
       "tarvex-cli: --string-separator applies to sources of types 9 and 19 and destinations of "
       "type 9; " +
           image + " and written as type 13 \"OrvikP (Orvik-K7a)\"\n" +
           "tarvex-cli: --encoding applies to sources of types 6-9; " + image +
           " and written as type 13 \"OrvikP (Orvik-K7a)\"\n"},
      {"convert --output-encoding utf-8 -t 5 -o out.plu items.csv",
       "tarvex-cli: --output-encoding applies to destinations of type 9; items.csv is read as "
       "type 9 \"CSV (Orvik-K5 Plexa, K7a, K2a/b Pokko)\" and written as type 5 \"Ledvik Plexa "
       "(rev 4+)\"\n"},
      {"diff --encoding utf-8 items.csv items.plu",
       "tarvex-cli: --encoding applies to sources of types 6-9; " + image + "\n"},
      {"show --item-separator comma items.xlsx",
       "tarvex-cli: --item-separator applies to sources of types 0-9, 11-16 and 19; items.xlsx is "
       "read as type 20 \"Office Open XML workbook (XLSX)\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliResult r = Run(c.arguments);
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(Exists("out.plu"));
  }

  // The options of every type, as given: a comma ends the names of the image.
  const nlohmann::json cut = Document(Run("show --json --item-separator comma "
                                          "--decimals 2 items.plu")
                                          .out);
  EXPECT_EQ(cut[1]["name"], "Syr");
  const nlohmann::json whole = Document(Run("show --json items.plu").out);
  EXPECT_EQ(whole[1]["name"],
            "Syr, \xC3\xBA"
            "den\xC3\xBD");
  EXPECT_EQ(Run("show --decimals 2 items.xlsx").status, 0);

  // Text types read the options given as they always did: the UTF-8 of the
  // CSV, and the code page of a TxtPlexa file that looks like UTF-8.
  const std::string utf8 =
      "1;Chlieb tmav\xC3\xBD;1.20;0;0;0;0;0;1;1;0;8;0;0;00000000000017;5.000\r\n";
  WriteFileText(Path("utf8.csv"), utf8);
  EXPECT_EQ(Document(Run("show --json --encoding utf-8 --from 9 utf8.csv").out)[0]["name"],
            "Chlieb tmav\xC3\xBD");
  const CliResult dos = Run("show --json --encoding codepage --from 6 utf8.csv");
  EXPECT_EQ(dos.status, 0) << dos.err;
  EXPECT_EQ(Document(dos.out)[0]["name"], "Chlieb tmav?\xC2\xA2");
}

TEST_F(CliTest, ShowPrintsTheRecordsAsAConversionReadsThem) {
  const std::string crlf =
      "1;Rozok;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000017;25.000\r\n"
      "2;Chlieb;1.20;0;0;1;1;1;1;1;1;8;2;0;8590000000024;7.500\r\n";
  WriteFileText(Path("items.csv"), crlf);
  const CliResult table = Run("show items.csv");
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out.substr(0, table.out.find('\n')),
            "pluNumber  name    barcode        price  stock   flag6  flag7  printStockInReport  "
            "allowNegativeStock  allowFractions  salesUnit  vatLevel  department  saleMode  "
            "priceRegulation  extraNumber");
  EXPECT_NE(table.out.find("\n        2  Chlieb  8590000000024   1.20   7.500  "),
            std::string::npos);
  // To a width: blocks of the columns that fit, each with the PLU again.
  setenv("COLUMNS", "60", 1);
  const CliResult narrow = Run("show items.csv");
  unsetenv("COLUMNS");
  EXPECT_EQ(narrow.out.rfind("pluNumber  name    barcode        price  stock   flag6\n", 0), 0u);
  EXPECT_NE(narrow.out.find("\n\npluNumber  flag7  printStockInReport  allowNegativeStock\n"),
            std::string::npos);
  std::istringstream lines(narrow.out);
  std::size_t blocks = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 60u) << line;
    if (line.starts_with("pluNumber")) ++blocks;
  }
  EXPECT_EQ(blocks, 4u);
  EXPECT_EQ(Run("show --limit 1 items.csv").out.find("Chlieb"), std::string::npos);

  const nlohmann::json records = Document(Run("show --json items.csv").out);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["name"], "Chlieb");
  EXPECT_EQ(records[1]["price"], "1.20");
  EXPECT_EQ(records[1]["stock"], "7.500");
  EXPECT_EQ(records[1]["barcode"], "8590000000024");
  EXPECT_EQ(records[1].size(), 21u);  // every member, carried or not
  EXPECT_EQ(Run("show -f 19 items.csv").status, 9);
  EXPECT_EQ(table.err, "");
}

// Polish names written in CP1250 and read without a module are named as
// such, on the command line as in the dialog; with the module they fit.
TEST_F(CliTest, NamesInAnotherCodePageNameTheModulesThatReadThem) {
  WriteFileText(Path("pl.csv"),
                "1;P\xB9"
                "czek;1.00;0;0;0;0;0;1;1;0;1;0;0;0;2.000\r\n"
                "2;\xA3oso\x9C;1.00;0;0;0;0;0;1;1;0;1;0;0;0;2.000\r\n");
  const std::string hint =
      "tarvex-cli: pl.csv: Names look Central European (CP1250): choose the SK, PL or RO module "
      "(--country)\n";
  for (const char* command : {"show pl.csv", "convert -t 5 pl.csv"}) {
    EXPECT_NE(Run(command).err.find(hint), std::string::npos) << command;
  }
  const CliResult bound = Run("--country SK show pl.csv");
  EXPECT_EQ(bound.status, 0) << bound.err;
  EXPECT_EQ(bound.err, "");
}

// What show --json prints of every readable type is what a conversion to
// CSV then carries.
TEST_F(CliTest, ShowAgreesWithAConversionToCsv) {
  PLURecord national = MakeRecord(7, "M\xFCsli", 150, 2500, "8590000000017");
  WriteFileBytes(Path("items.csv"), WriteImage(9, {national, MakeRecord(8, "Ab", 99, 0, "1")}));
  for (const int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}) {
    SCOPED_TRACE(type);
    const std::string name = "t" + std::to_string(type);
    if (type >= 2 && type <= 4) {
      // Types that are sources only: written by the test's own fixture writer.
      WriteFileBytes(Path(name), WriteImage(type, {national, MakeRecord(8, "Ab", 99, 0, "1")}));
    } else {
      ASSERT_EQ(
          Run("convert -f 9 -t " + std::to_string(type) + " -o " + name + " items.csv").status, 0);
    }
    ASSERT_EQ(
        Run("convert -f " + std::to_string(type) + " -t 9 -o " + name + ".csv " + name).status, 0);
    const nlohmann::json shown =
        Document(Run("show --json -f " + std::to_string(type) + " " + name).out);
    const nlohmann::json carried = Document(Run("show --json -f 9 " + name + ".csv").out);
    ASSERT_EQ(shown.size(), carried.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      for (const char* member : {"pluNumber", "name", "price", "stock", "department", "vatLevel"}) {
        EXPECT_EQ(shown[i][member], carried[i][member]) << member << " of record " << i;
      }
    }
  }
}

TEST_F(CliTest, LossesAreSummarisedReportedAndRefusedWhenStrict) {
  // A comma-separated file read with the default semicolon, and a quoted name
  // holding the separator.
  const std::string line =
      "1;Rozok s makom a syrom;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000017;25.000\r\n";
  WriteFileText(Path("long.csv"), line + "2;\"Ro;zok\";0.15;0;0;1;1;1;1;1;1;8;2;0;1;1.000\r\n");
  WriteFileText(Path("user.plu"), "PRECIOUS\n");

  const CliResult lossy =
      Run("convert -f 9 -t 13 --string-separator none -o out.plu --report report.json long.csv");
  EXPECT_EQ(lossy.status, 0);
  EXPECT_NE(lossy.err.find("tarvex-cli: lost: line: field count in 1 record (PLU 2): line 2 has "
                           "17 items, type 9 has 16\n"),
            std::string::npos)
      << lossy.err;
  EXPECT_NE(lossy.err.find("tarvex-cli: lost: name cut in 1 record (PLU 1)\n"), std::string::npos);
  const nlohmann::json report = Document(testing::ReadFileText(Path("report.json")));
  EXPECT_EQ(report["sourceType"], 9);
  EXPECT_EQ(report["destinationType"], 13);
  EXPECT_EQ(report["recordsRead"], 2);
  EXPECT_EQ(report["recordsWritten"], 2);
  EXPECT_EQ(report["paddingRecords"], 0);
  bool cut = false;
  for (const nlohmann::json& event : report["events"]) {
    if (event["field"] == "name" && event["kind"] == "cut") {
      cut = true;
      EXPECT_EQ(event["pluNumber"], 1);
      EXPECT_EQ(event["before"], "Rozok s makom a syrom");
      EXPECT_EQ(event["after"], "Rozok s makom a syro");  // 20 characters in type 13
    }
  }
  EXPECT_TRUE(cut);

  // Type 1 carries no stock: one line for the field, not one per record.
  const CliResult toOne = Run("convert -f 9 -t 1 -o one.plu --report one.json long.csv");
  EXPECT_NE(toOne.err.find("stock: not carried by type 1, 2 values\n"), std::string::npos)
      << toOne.err;

  // --strict publishes nothing and says so.
  const CliResult strict = Run("convert -f 9 -t 13 -o user.plu --strict long.csv");
  EXPECT_EQ(strict.status, 10);
  EXPECT_EQ(ReadFileText(Path("user.plu")), "PRECIOUS\n");
  WriteCsv("clean.csv", 3);
  EXPECT_EQ(Run("convert -f 9 -t 9 -o clean.out --strict clean.csv").status, 0);

  // Names with quotes, backslashes, control bytes and bytes outside UTF-8
  // still make valid JSON.
  WriteFileBytes(Path("odd.csv"), WriteImage(9, {MakeRecord(3, "a\"b\\c\t\x81\xFE", 1, 0, "")}));
  EXPECT_EQ(Run("convert -f 9 -t 13 -o odd.plu --report odd.json odd.csv").status, 0);
  EXPECT_NO_THROW(Document(testing::ReadFileText(Path("odd.json"))));
  EXPECT_NO_THROW(Document(Run("show --json -f 9 odd.csv").out));
}

// Two items under one PLU number, one bar code twice (behind a padded
// field's zeros the second time) and a mistyped check digit: convert says
// each, its report names the record that came first and the digit
// expected, and --strict writes nothing.
TEST_F(CliTest, DuplicatesAndCheckDigitsAreReportedAndRefusedWhenStrict) {
  WriteFileBytes(Path("items.csv"),
                 WriteImage(9, {MakeRecord(1, "Rozok", 15, 1000, "5901234123457"),
                                MakeRecord(1, "Chlieb", 120, 1000, "96385075"),
                                MakeRecord(3, "Syr", 310, 1000, "05901234123457")}));
  const CliResult r = Run("convert -f 9 -t 13 -o out.plu --report report.json items.csv");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.err,
      "tarvex-cli: lost: pluNumber duplicate PLU number in 1 record (PLU 1): also record 1\n"
      "tarvex-cli: lost: barcode check digit in 1 record (PLU 1): EAN-8: check digit 4 "
      "expected\n"
      "tarvex-cli: lost: barcode duplicate bar code in 1 record (PLU 3): also record 1, PLU 1\n");
  const nlohmann::json report = nlohmann::json::parse(ReadFileText(Path("report.json")));
  ASSERT_EQ(report["events"].size(), 3u);
  EXPECT_EQ(report["events"][0]["kind"], "duplicate PLU number");
  EXPECT_EQ(report["events"][0]["record"], 2);
  EXPECT_EQ(report["events"][1]["kind"], "check digit");
  EXPECT_EQ(report["events"][1]["before"], "00000096385075");  // as type 9 holds it
  EXPECT_EQ(report["events"][1]["detail"], "EAN-8: check digit 4 expected");
  EXPECT_EQ(report["events"][2]["kind"], "duplicate bar code");
  EXPECT_EQ(report["events"][2]["field"], "barcode");
  EXPECT_EQ(report["events"][2]["detail"], "also record 1, PLU 1");
  const CliResult strict = Run("convert -f 9 -t 13 -o strict.plu --strict items.csv");
  EXPECT_EQ(strict.status, 10);
  EXPECT_FALSE(std::filesystem::exists(Path("strict.plu")));
}

// check: 0 when nothing is found, 1 when anything is (in any of the files),
// 2 when a file cannot be checked; --for adds what the conversion into that
// type would lose, and nothing is written either way.
TEST_F(CliTest, CheckFindsWithoutWriting) {
  WriteFileBytes(
      Path("clean.csv"),
      WriteImage(9, {MakeRecord(1, "Rozok s makom a syrom", 15, 1000, "5901234123457")}));
  WriteFileBytes(Path("twice.csv"), WriteImage(9, {MakeRecord(7, "Rozok", 15, 1000, ""),
                                                   MakeRecord(7, "Chlieb", 120, 1000, "")}));
  const CliResult clean = Run("check clean.csv");
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "clean.csv: 1 record read as type 9: nothing found\n");
  EXPECT_EQ(clean.err, "");

  const CliResult found = Run("check clean.csv twice.csv");
  EXPECT_EQ(found.status, 1);
  EXPECT_EQ(found.out,
            "clean.csv: 1 record read as type 9: nothing found\n"
            "twice.csv: 2 records read as type 9\n"
            "  pluNumber duplicate PLU number in 1 record (PLU 7): also record 1\n"
            "Record  PLU  Field  Kind                  Before  After  Why\n"
            "     2    7  PLU    duplicate PLU number  7              also record 1\n");

  // The name is longer than type 13 holds.
  const CliResult lossy = Run("check --for 13 --json clean.csv");
  EXPECT_EQ(lossy.status, 1);
  const nlohmann::json document = nlohmann::json::parse(lossy.out);
  EXPECT_EQ(document["formatVersion"], 2);
  const nlohmann::json& json = document["files"];
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["file"], "clean.csv");
  EXPECT_EQ(json[0]["status"], 1);
  EXPECT_EQ(json[0]["report"]["destinationType"], 13);
  ASSERT_EQ(json[0]["report"]["events"].size(), 1u);
  EXPECT_EQ(json[0]["report"]["events"][0]["kind"], "cut");
  EXPECT_EQ(Run("check --for 9 clean.csv").status, 0);
  // A register image's padding is no item.
  WriteFileBytes(Path("register.plu"), WriteImage(5, {MakeRecord(1, "Rozok", 15, 0, "96385074")}));
  const CliResult image = Run("check register.plu");
  EXPECT_EQ(image.status, 0);
  EXPECT_EQ(image.out,
            "register.plu: 1 record read as type 5 (2,099 padding records left out): nothing "
            "found\n");
  EXPECT_TRUE(nlohmann::json::parse(
                  Run("check --json clean.csv").out)["files"][0]["report"]["destinationType"]
                  .is_null());

  const CliResult missing = Run("check clean.csv missing.csv twice.csv");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.csv"), std::string::npos);
  EXPECT_NE(missing.out.find("twice.csv: 2 records"), std::string::npos);
  EXPECT_EQ(Run("check --for 99 clean.csv").status, 64);
  const std::vector<std::string> files = {"clean.csv", "twice.csv", "register.plu"};
  for (const auto& entry : std::filesystem::directory_iterator(Path(""))) {
    if (entry.path().filename().string().front() == '.') continue;  // the runs' own output
    EXPECT_NE(std::find(files.begin(), files.end(), entry.path().filename()), files.end())
        << entry.path();
  }
}

// The master of tests/fixtures/spreadsheet after LibreOffice Calc saved it
// (scripts/make-spreadsheet-fixtures.sh), converted with the Slovak module
// and no CSV option.
class SpreadsheetTest : public CliTest {
 protected:
  static std::string Fixture(const std::string& name) {
    return std::string(TARVEX_SPREADSHEET_DIR) + "/" + name;
  }
  // The master converted into `type`, as the reference.
  std::vector<std::uint8_t> Master(int type, const std::string& master = "master.csv") {
    const std::string out = "master." + std::to_string(type);
    const CliResult r = RunWithModule(
        "SK", "convert -t " + std::to_string(type) + " -o " + out + " '" + Fixture(master) + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    return testing::ReadFileBytes(Path(out));
  }
};

// Where the information survived, the records are the master's: trailing
// zeros dropped, texts quoted (doubled quotes), UTF-8 with and without a
// byte order mark, UTF-16, comma-separated with quoted items, empty columns
// and rows, via XLSX and ODS. Nothing is lost, so --strict converts too.
TEST_F(SpreadsheetTest, SavedCopiesConvertIntoTheMastersRecords) {
  const std::vector<std::uint8_t> register13 = Master(13);
  const std::vector<std::uint8_t> csv = Master(9);
  for (const char* name :
       {"calc-en-cp1250.csv", "calc-en-utf8.csv", "calc-utf8-bom.csv", "calc-en-utf16.csv",
        "calc-en-comma.csv", "calc-en-quote-all.csv", "calc-sk.csv", "calc-via-xlsx.csv",
        "calc-via-ods.csv", "calc-trailing.csv"}) {
    SCOPED_TRACE(name);
    const CliResult r = RunWithModule(
        "SK", std::string("convert --strict -t 13 -o out.plu '") + Fixture(name) + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testing::ReadFileBytes(Path("out.plu")), register13);
    ASSERT_EQ(
        RunWithModule("SK", std::string("convert --strict -t 9 -o out.csv '") + Fixture(name) + "'")
            .status,
        0);
    EXPECT_EQ(testing::ReadFileBytes(Path("out.csv")), csv);
  }
}

// Gnumeric's saves (scripts/make-gnumeric-fixtures.sh) of a master whose
// amounts it prints with a binary fraction's digits: in its own defaults,
// in German and Hungarian ones (comma decimals quoted between commas), and
// as the cells show them (U+2212, or the en dash of Windows-1250). Each
// reads as the master, with nothing to report; so does --decimals 2,
// which rounds the long digits.
// A price list Calc saved with only the PLU, name and price columns, its
// numbers as the spreadsheet shows them, changes nothing of the master it
// came from; one price edited changes that price only.
TEST_F(SpreadsheetTest, APartialSheetUpdatesOnlyWhatItChanged) {
  std::string edited = ReadFileText(Fixture("calc-partial.csv"));
  const std::size_t price = edited.find("12.3");
  ASSERT_NE(price, std::string::npos);
  edited.replace(price, 4, "12.9");
  WriteFileText(Path("edited.csv"), edited);
  for (const int type : {9, 13}) {
    const std::vector<std::uint8_t> master = Master(type);
    const std::string name = "master." + std::to_string(type);
    const CliResult same = RunWithModule(
        "SK", "update " + name + " '" + Fixture("calc-partial.csv") + "' -o out --strict");
    ASSERT_EQ(same.status, 0) << type << ": " << same.err;
    EXPECT_EQ(same.out, "0 changed, 0 removed, 0 added\n") << type;
    EXPECT_EQ(ReadFileBytes(Path("out")), master) << type;
    const CliResult changed = RunWithModule("SK", "update " + name + " edited.csv -o out");
    ASSERT_EQ(changed.status, 0) << type << ": " << changed.err;
    EXPECT_TRUE(changed.out.ends_with("12.90\n1 changed, 0 removed, 0 added\n")) << changed.out;
    // The price's bytes and nothing else.
    const std::vector<std::uint8_t> out = ReadFileBytes(Path("out"));
    ASSERT_EQ(out.size(), master.size()) << type;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < out.size(); ++i) differing += out[i] != master[i];
    EXPECT_GT(differing, 0u) << type;
    EXPECT_LE(differing, 2u) << type;
  }
}

TEST_F(SpreadsheetTest, GnumericSavesConvertIntoTheMastersRecords) {
  const std::vector<std::uint8_t> register13 = Master(13, "gnumeric-master.csv");
  const std::vector<std::uint8_t> csv = Master(9, "gnumeric-master.csv");
  for (const char* name :
       {"gnumeric-via-xlsx.csv", "gnumeric-via-ods.csv", "gnumeric-de.csv", "gnumeric-hu.csv",
        "gnumeric-shown-utf8.csv", "gnumeric-shown-cp1250.csv"}) {
    SCOPED_TRACE(name);
    for (const std::string options : {"", "--decimals 2 "}) {
      const CliResult r = RunWithModule(
          "SK", "convert --strict " + options + "-t 13 -o out.plu '" + Fixture(name) + "'");
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(testing::ReadFileBytes(Path("out.plu")), register13);
    }
    ASSERT_EQ(
        RunWithModule("SK", std::string("convert --strict -t 9 -o out.csv '") + Fixture(name) + "'")
            .status,
        0);
    EXPECT_EQ(testing::ReadFileBytes(Path("out.csv")), csv);
  }
}

// Prices typed in the Slovak way ("13,5", "4") and a row added: the edits
// and the master's other records.
TEST_F(SpreadsheetTest, EditsTypedInTheSpreadsheetArriveAsTyped) {
  Master(9);
  const CliResult r = RunWithModule("SK", "show --json '" + Fixture("calc-sk-edited.csv") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json edited = Document(r.out);
  const nlohmann::json master = Document(RunWithModule("SK", "show --json master.9").out);
  ASSERT_EQ(edited.size(), master.size() + 1);
  for (std::size_t i = 0; i < master.size(); ++i) {
    nlohmann::json expected = master[i];
    if (expected["pluNumber"] == 2) expected["price"] = "13.50";
    nlohmann::json got = edited[i];
    expected.erase("barcode");  // a spreadsheet drops a bar code's leading zeros
    got.erase("barcode");
    EXPECT_EQ(got, expected) << "record " << i;
  }
  const nlohmann::json& added = edited.back();
  EXPECT_EQ(added["pluNumber"], 20);
  EXPECT_EQ(added["price"], "4.00");
  EXPECT_EQ(added["stock"], "10.000");
  EXPECT_EQ(added["name"], "Nový tovar");
}

// A name typed as two lines in its cell: read whole, written back quoted
// where the destination can quote, reported where it cannot hold it.
TEST_F(SpreadsheetTest, ACellOfTwoLinesIsOneName) {
  const std::string fixture = "'" + Fixture("calc-multiline.csv") + "'";
  const nlohmann::json read = Document(RunWithModule("SK", "show --json " + fixture).out);
  ASSERT_EQ(read.size(), 13u);
  EXPECT_EQ(read[8]["name"], "Káva\n250g");
  EXPECT_EQ(read[9]["pluNumber"], 10);
  ASSERT_EQ(
      RunWithModule("SK", "convert --strict --string-separator quotes -t 9 -o q.csv " + fixture)
          .status,
      0);
  const nlohmann::json back = Document(RunWithModule("SK", "show --json q.csv").out);
  ASSERT_EQ(back.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(back[i]["name"], read[i]["name"]);
  const CliResult toRegister = RunWithModule("SK", "convert -t 13 -o r.plu " + fixture);
  EXPECT_EQ(toRegister.status, 0);
  EXPECT_NE(toRegister.err.find("lost: name cut in 1 record (PLU 9)"), std::string::npos)
      << toRegister.err;
}

// Where the spreadsheet destroyed information the conversion is refused,
// or every damaged record is reported and --strict writes nothing.
TEST_F(SpreadsheetTest, DestroyedInformationIsRefusedOrReported) {
  // Bar codes in E-notation: no type fits well enough to be chosen.
  const CliResult enotation =
      RunWithModule("SK", "convert -t 13 -o e.plu '" + Fixture("calc-enotation.csv") + "'");
  EXPECT_EQ(enotation.status, 9);
  EXPECT_FALSE(Exists("e.plu"));
  // The refusal says why (in the module's words) and how to read the file
  // all the same.
  EXPECT_NE(enotation.err.find("calc-enotation.csv: najbližšie: typ 9 "), std::string::npos)
      << enotation.err;
  EXPECT_NE(enotation.err.find("; riadok 1, položka 15 nie je číslo: \"8.59E+12\"\n"),
            std::string::npos)
      << enotation.err;
  EXPECT_NE(enotation.err.find("--from 9 reads it as type 9 all the same\n"), std::string::npos);
  // diff names its own option for the side it refuses.
  const CliResult compared = RunWithModule(
      "SK", "diff '" + Fixture("master.csv") + "' '" + Fixture("calc-enotation.csv") + "'");
  EXPECT_EQ(compared.status, 9);
  EXPECT_NE(compared.err.find("tarvex-cli: --from-b 9 reads it as type 9 all the same\n"),
            std::string::npos)
      << compared.err;
  // Read as CSV all the same, each damaged bar code is reported.
  const CliResult forced = RunWithModule(
      "SK", "convert -f 9 -t 13 -o e.plu --report e.json '" + Fixture("calc-enotation.csv") + "'");
  EXPECT_EQ(forced.status, 0);
  const nlohmann::json report = Document(testing::ReadFileText(Path("e.json")));
  std::vector<int> damaged;
  for (const nlohmann::json& event : report["events"]) {
    if (event["field"] == "barcode" && event["kind"] == "not read whole") {
      damaged.push_back(event["pluNumber"]);
      EXPECT_NE(event["before"].get<std::string>().find("E+12"), std::string::npos);
    }
  }
  EXPECT_EQ(damaged.size(), 9u);  // every bar code of 13 digits
  const CliResult strict = RunWithModule(
      "SK", "convert --strict -f 9 -t 13 -o s.plu '" + Fixture("calc-enotation.csv") + "'");
  EXPECT_EQ(strict.status, 10);
  EXPECT_FALSE(Exists("s.plu"));

  // A price that the Polish locale turned into a date.
  const CliResult date = RunWithModule(
      "SK", "convert -t 13 -o d.plu --report d.json '" + Fixture("calc-pl-utf8.csv") + "'");
  EXPECT_EQ(date.status, 0);
  EXPECT_NE(date.err.find("lost: price not read whole in 1 record (PLU 5)"), std::string::npos)
      << date.err;
  const CliResult dateStrict =
      RunWithModule("SK", "convert --strict -t 13 -o ds.plu '" + Fixture("calc-pl-utf8.csv") + "'");
  EXPECT_EQ(dateStrict.status, 10);
  EXPECT_FALSE(Exists("ds.plu"));
}

// Saved in Windows-1252, the names lost the letters that code page lacks
// (č, Ż, Ł, ś, ę, ą, Č) to '?': every such name is reported, with the module
// and without one (the other names hold letters beyond ASCII either way),
// and --strict writes nothing.
TEST_F(SpreadsheetTest, LettersLostToQuestionMarksAreReported) {
  const std::string fixture = "'" + Fixture("calc-en-cp1252.csv") + "'";
  for (const bool slovak : {true, false}) {
    SCOPED_TRACE(slovak ? "SK" : "no module");
    const auto run = [&](const std::string& arguments) {
      return slovak ? RunWithModule("SK", arguments) : Run(arguments);
    };
    const CliResult r = run("convert -t 13 -o w.plu --report w.json " + fixture);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("name already lost in 5 records (PLU 3, 6, 7, ...)"), std::string::npos)
        << r.err;
    const nlohmann::json report = Document(testing::ReadFileText(Path("w.json")));
    std::vector<std::pair<int, std::string>> lost;
    for (const nlohmann::json& event : report["events"]) {
      if (event["kind"] == "already lost") {
        EXPECT_EQ(event["field"], "name");
        lost.emplace_back(event["pluNumber"], event["before"]);
      }
    }
    const std::vector<std::pair<int, std::string>> expected = {{3, "Mlieko polotu?né 1L"},
                                                               {6, "?ubrówka 0,5l"},
                                                               {7, "?oso? w?dzony"},
                                                               {8, "P?czek"},
                                                               {10, "?okoláda horká"}};
    EXPECT_EQ(lost, expected);
    EXPECT_EQ(run("convert --strict -t 13 -o s.plu " + fixture).status, 10);
    EXPECT_FALSE(Exists("s.plu"));
  }
}

// Options given on the command line read exactly as they always did; the
// reading says what they made of the file.
TEST_F(SpreadsheetTest, GivenOptionsWinOverTheFile) {
  const std::string fixture = "'" + Fixture("calc-en-cp1250.csv") + "'";
  const nlohmann::json joined =
      Document(RunWithModule("SK", "show --json --decimal-separator ignore " + fixture).out);
  EXPECT_EQ(joined[1]["price"], "1.23");  // "12.3": every digit a minor unit
  const nlohmann::json found = Document(RunWithModule("SK", "show --json " + fixture).out);
  EXPECT_EQ(found[1]["price"], "12.30");
  const CliResult told =
      RunWithModule("SK", "convert -v -t 13 -o t.plu --decimal-separator ignore " + fixture);
  EXPECT_EQ(told.status, 0);
  EXPECT_NE(told.err.find("lost: price decimals unclear in"), std::string::npos) << told.err;
  EXPECT_NE(told.err.find("the file shows string separator quotes"), std::string::npos);
  EXPECT_EQ(
      RunWithModule("SK", "convert --strict -t 13 -o u.plu --decimal-separator ignore " + fixture)
          .status,
      10);
}

class WorkbookCliTest : public SpreadsheetTest {
 protected:
  static std::string Book(const std::string& name) {
    return "'" + std::string(TARVEX_WORKBOOK_DIR) + "/" + name + "'";
  }
};

// A supplier's list Calc saved, bar codes (as numbers, their leading zero
// gone) and prices only: convert refuses it, update applies its one new
// price to a register image and the CSV master by bar code, nothing else.
TEST_F(WorkbookCliTest, ASuppliersPriceListUpdatesAMasterByBarCode) {
  EXPECT_NE(RunWithModule("SK", "convert -t 9 -o out.csv " + Book("calc-supplier.xlsx"))
                .err.find("use update"),
            std::string::npos);
  const std::vector<std::uint8_t> csv = Master(9);
  std::string edited(csv.begin(), csv.end());
  edited.replace(edited.find("12.30"), 5, "13.50");
  WriteFileText(Path("edited.csv"), edited);
  for (const int type : {9, 13}) {
    const std::string master = "master." + std::to_string(type);
    Master(type);
    const CliResult r = RunWithModule(
        "SK", "update --by barcode " + master + " " + Book("calc-supplier.xlsx") + " -o out");
    ASSERT_EQ(r.status, 0) << type << ": " << r.err;
    EXPECT_TRUE(r.out.ends_with("13.50\n1 changed, 0 removed, 0 added\n")) << r.out;
    // What converting the master with that price edited writes.
    ASSERT_EQ(RunWithModule("SK", "convert -t " + std::to_string(type) + " -o expected edited.csv")
                  .status,
              0);
    EXPECT_EQ(ReadFileBytes(Path("out")), ReadFileBytes(Path("expected"))) << type;
  }
}

// Workbooks Calc saved read into exactly the expected records, with no CSV
// anywhere: Tarvex's own in both formats; one Calc edited (a price changed,
// an item added) and saved as XLSX and as ODS; and the master CSV opened in
// Calc and saved as a workbook in English and Slovak, bar codes made numbers;
// Tarvex's ODS read and saved by SheetJS and by Gnumeric.
TEST_F(WorkbookCliTest, WorkbooksCalcSavedReadIntoTheExpectedRecords) {
  const std::vector<std::uint8_t> master = Master(9);
  std::string edited(master.begin(), master.end());
  const std::size_t price = edited.find("12.30");
  ASSERT_NE(price, std::string::npos);
  edited.replace(price, 5, "13.50");
  edited += "20;Nov\xFD tovar;4.00;0;0;1;0;0;1;1;0;8;2;0;08590000000206;10.000\r\n";
  const std::string same(master.begin(), master.end());
  const std::pair<const char*, const std::string&> cases[] = {
      {"tarvex.xlsx", same}, {"tarvex.ods", same},         {"calc-en.xlsx", same},
      {"calc-sk.ods", same}, {"calc-edited.xlsx", edited}, {"calc-edited.ods", edited},
      {"sheetjs.ods", same}, {"gnumeric.ods", same},
  };
  for (const auto& [name, expected] : cases) {
    // Each a new file: replacing the one before would say what changed.
    std::remove(Path("out.csv").c_str());
    const CliResult r = RunWithModule("SK", "convert --strict -t 9 -o out.csv " + Book(name));
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.err, "") << name;
    EXPECT_EQ(ReadFileText(Path("out.csv")), expected) << name;
  }
}

// Decimals a CSV shows are the unit of its amounts: the destination is
// written with them unless --decimals says otherwise, or every price would
// be scaled by a power of ten (1.234 written as 12.34).
TEST_F(WorkbookCliTest, TheDecimalsASourceShowsAreThoseItIsWrittenWith) {
  WriteFileText(Path("three.csv"),
                "1;Item 1;1.234;0;0;1;0;1;1;1;0;8;2;0;08590000000017;25.000\n"
                "2;Item 2;2.500;0;0;1;0;1;1;1;0;8;2;0;08590000000024;7.500\n");
  ASSERT_EQ(Run("convert -t 9 -o out.csv three.csv").status, 0);
  EXPECT_EQ(ReadFileText(Path("out.csv")),
            "1;Item 1;1.234;0;0;1;0;1;1;1;0;8;2;0;08590000000017;25.000\r\n"
            "2;Item 2;2.500;0;0;1;0;1;1;1;0;8;2;0;08590000000024;7.500\r\n");
  for (const std::string to : {"xlsx", "ods"}) {
    ASSERT_EQ(Run("convert -t " + to + " -o out." + to + " three.csv").status, 0);
    const CliResult back = Run("show --json --decimals 3 out." + to);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Document(back.out)[0]["price"], "1.234") << to;
  }
  const CliResult given = Run("convert -t 9 --decimals 2 -o two.csv three.csv");
  EXPECT_EQ(ReadFileText(Path("two.csv")).substr(0, 14), "1;Item 1;1.23;");
  EXPECT_NE(given.err.find("price decimals unclear"), std::string::npos) << given.err;
}

// Into each workbook and back, by keyword and by id, through standard
// output too; a workbook is known by its content whatever its name.
// A bar code that needs quotes keeps the zero padding of its field in a
// quoted CSV and in workbook cells alike.
TEST_F(WorkbookCliTest, AQuotedBarCodeIsPaddedLikeAnyOther) {
  WriteFileText(Path("items.csv"), "1;n;1.00;0;0;0;0;0;1;1;0;1;0;0;\"12;3\";2.000\r\n");
  ASSERT_EQ(Run("convert --from 9 --to 9 --string-separator quotes -o q.csv items.csv").status, 0);
  EXPECT_EQ(ReadFileText(Path("q.csv")),
            "1;n;1.00;0;0;0;0;0;1;1;0;1;0;0;\"000000000012;3\";2.000\r\n");
  for (const std::string to : {"xlsx", "ods"}) {
    ASSERT_EQ(Run("convert --from 9 --to " + to + " -o q." + to + " items.csv").status, 0) << to;
    EXPECT_EQ(Document(Run("show --json q." + to).out)[0]["barcode"], "000000000012;3") << to;
  }
}

TEST_F(WorkbookCliTest, TablesGoIntoWorkbooksAndBack) {
  WriteCsv("items.csv", 3);
  ASSERT_EQ(Run("convert -t 9 -o direct.csv items.csv").status, 0);
  const std::string direct = ReadFileText(Path("direct.csv"));
  for (const std::string to : {"xlsx", "ods", "20", "21"}) {
    SCOPED_TRACE(to);
    const std::string extension = to == "xlsx" || to == "20" ? "xlsx" : "ods";
    std::filesystem::remove(Path("items." + extension));
    ASSERT_EQ(Run("convert -t " + to + " items.csv").status, 0);
    ASSERT_TRUE(Exists("items." + extension));
    ASSERT_EQ(
        Run("convert --force -t 9 --from " + extension + " -o back.csv items." + extension).status,
        0);
    EXPECT_EQ(ReadFileText(Path("back.csv")), direct);
    // The report names the workbook, not the CSV type behind it.
    const CliResult reported =
        Run("convert --force -t " + to + " --report - -o reported." + extension + " items.csv");
    ASSERT_EQ(reported.status, 0) << reported.err;
    EXPECT_EQ(Document(reported.out)["destinationType"], extension == "xlsx" ? 20 : 21);
    const CliResult piped = Run("convert -t " + to + " -o - items.csv");
    ASSERT_EQ(piped.status, 0);
    WriteFileText(Path("piped.dat"), piped.out);
    const CliResult detect = Run("detect piped.dat");
    EXPECT_EQ(detect.out,
              (extension == "xlsx" ? "20\t3\tOffice Open XML workbook (XLSX)\t100\t*\n"
                                   : "21\t3\tOpenDocument spreadsheet (ODS)\t100\t*\n"));
  }
}

// A whole 18,000-item master of a register type goes into each workbook and
// back into the same bytes, and diff finds nothing between them.
TEST_F(WorkbookCliTest, AnItemMasterOf18000ItemsGoesThroughWorkbooksWhole) {
  std::vector<PLURecord> records;
  for (std::uint32_t plu = 1; plu <= 18000; ++plu) {
    const std::string code = std::to_string(859000000000ull + plu);
    records.push_back(MakeRecord(plu, "Item " + std::to_string(plu), plu * 7 % 100000, plu * 250,
                                 code + GsOneCheckDigit(code)));
  }
  WriteFileBytes(Path("register.dat"), WriteImage(13, records));
  for (const std::string format : {"xlsx", "ods"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(Run("convert -t " + format + " -o items." + format + " register.dat").status, 0);
    const CliResult diff = Run("diff register.dat items." + format);
    EXPECT_EQ(diff.status, 0) << diff.out;
    ASSERT_EQ(Run("convert --strict -t 13 -o back.dat items." + format).status, 0);
    EXPECT_EQ(ReadFileBytes(Path("back.dat")), ReadFileBytes(Path("register.dat")));
  }
}

// The items of the master's lines (master.9, CP1250), each line's items.
std::vector<std::vector<std::string>> Lines(const std::string& csv) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> items;
    std::istringstream split(line);
    for (std::string item; std::getline(split, item, ';');) items.push_back(item);
    lines.push_back(std::move(items));
  }
  return lines;
}

// Sheets under a title row, saved by Calc and Gnumeric
// (scripts/make-workbook-fixtures.sh): Tarvex's own workbook as CSV, and with
// its price and stock columns swapped as CSV, ODS and XLSX, read into the
// master's records with no option and nothing said.
TEST_F(WorkbookCliTest, TitledColumnsAreReadInAnyOrder) {
  const std::vector<std::uint8_t> master = Master(9);
  for (const std::string name :
       {"spreadsheet/calc-titled.csv", "spreadsheet/gnumeric-titled.csv",
        "spreadsheet/calc-moved.csv", "workbook/calc-moved.ods", "workbook/gnumeric-moved.xlsx"}) {
    SCOPED_TRACE(name);
    const CliResult r =
        RunWithModule("SK", "convert --strict -t 9 -o out.csv '" +
                                std::string(TARVEX_WORKBOOK_DIR) + "/../" + name + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileBytes(Path("out.csv")), master);
  }
}

// Columns the sheet lacks take what a new record has, and are named once
// with the columns it has that were ignored, on stderr and in the report.
TEST_F(WorkbookCliTest, MissingColumnsAreDefaultsAndExtraOnesIgnored) {
  const std::vector<std::uint8_t> bytes = Master(9);
  std::vector<std::vector<std::string>> expected = Lines(std::string(bytes.begin(), bytes.end()));
  for (std::vector<std::string>& items : expected) {
    items[9] = "1";   // department: its default
    items[12] = "0";  // VAT level
  }
  for (const std::string name :
       {"spreadsheet/gnumeric-missing.csv", "workbook/calc-missing.xlsx"}) {
    SCOPED_TRACE(name);
    const CliResult r =
        RunWithModule("SK", "convert --strict -t 9 --report report.json -o out.csv '" +
                                std::string(TARVEX_WORKBOOK_DIR) + "/../" + name + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "tarvex-cli: ignored columns: Note\n"
              "tarvex-cli: not in the source: department, vatLevel: defaults\n");
    EXPECT_EQ(Lines(ReadFileText(Path("out.csv"))), expected);
    const nlohmann::json report = Document(ReadFileText(Path("report.json")));
    EXPECT_EQ(report["ignoredColumns"], nlohmann::json::array({"Note"}));
    EXPECT_EQ(report["notInSource"], nlohmann::json::array({"department", "vatLevel"}));
  }
}

// A price list as people keep one, in English words (Calc) and in the
// module's (Gnumeric, "Číslo PLU", "Cena s DPH", "Množstvo"): a confident
// type 9 of the master's numbers, names and prices.
TEST_F(WorkbookCliTest, APartialPriceListConvertsWithNoOption) {
  Master(9);
  const nlohmann::json master = Document(RunWithModule("SK", "show --json master.9").out);
  for (const auto& [name, stock] :
       {std::pair{"calc-partial.csv", false}, std::pair{"gnumeric-partial-sk.csv", true}}) {
    SCOPED_TRACE(name);
    const std::string fixture = "'" + Fixture(name) + "'";
    const CliResult detect = RunWithModule("SK", "detect --json " + fixture);
    ASSERT_EQ(detect.status, 0) << detect.err;
    bool confident = false;
    for (const nlohmann::json& match : Document(detect.out)) {
      if (match.value("best", false)) confident = match["type"] == 9 && match["confidence"] >= 90;
    }
    EXPECT_TRUE(confident) << detect.out;
    const CliResult r = RunWithModule("SK", "convert --strict -t 13 -o out.plu " + fixture);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json read = Document(RunWithModule("SK", "show --json -f 13 out.plu").out);
    ASSERT_EQ(read.size(), master.size());
    for (std::size_t i = 0; i < master.size(); ++i) {
      for (const char* member : {"pluNumber", "name", "price"}) {
        EXPECT_EQ(read[i][member], master[i][member]) << i << ' ' << member;
      }
      EXPECT_EQ(read[i]["stock"], stock ? master[i]["stock"] : nlohmann::json("0.000")) << i;
      EXPECT_EQ(read[i]["department"], 1);
    }
  }
}

// --columns maps columns by title or position, for a table with titles and
// one without; a map that does not fit the table, or a table without PLU
// numbers, is refused before anything is written.
TEST_F(WorkbookCliTest, ColumnsAreMappedByHand) {
  const std::string partial = "'" + Fixture("calc-partial.csv") + "'";
  const std::string automatic = RunWithModule("SK", "show --json " + partial).out;
  const CliResult byHand =
      RunWithModule("SK", "show --json --columns 'plu=PLU,price=Price,2=name' " + partial);
  ASSERT_EQ(byHand.status, 0) << byHand.err;
  EXPECT_EQ(byHand.out, automatic);

  WriteFileText(Path("untitled.csv"), "Bread;7;1.20\r\nMilk;8;0.89\r\n");
  const CliResult positions =
      Run("convert -t 9 -o out.csv --columns '2=plu,name=1,price=3' untitled.csv");
  ASSERT_EQ(positions.status, 0) << positions.err;
  EXPECT_EQ(ReadFileText(Path("out.csv")),
            "7;Bread;1.20;0;0;0;0;0;1;1;0;8;0;0;00000000000000;0.000\r\n"
            "8;Milk;0.89;0;0;0;0;0;1;1;0;8;0;0;00000000000000;0.000\r\n");
  // Named once, whichever command reads the table.
  EXPECT_EQ(positions.err,
            "tarvex-cli: not in the source: flag6, flag7, printStockInReport, allowNegativeStock, "
            "allowFractions, salesUnit, department, saleMode, priceRegulation, vatLevel, "
            "extraNumber, barcode, stock: defaults\n");

  const CliResult noTitle = Run("show --columns 'price=Cena s DPH' " + partial);
  EXPECT_EQ(noTitle.status, 64);
  EXPECT_NE(noTitle.err.find("--columns: " + Fixture("calc-partial.csv") +
                             ": no column is titled \"Cena s DPH\"\n"),
            std::string::npos)
      << noTitle.err;
  for (const std::string wrong : {"price", "foo=bar", "0=name"}) {
    const CliResult r = Run("detect --columns '" + wrong + "' untitled.csv");
    EXPECT_EQ(r.status, 64) << wrong;
    EXPECT_NE(r.err.find("--columns"), std::string::npos) << r.err;
  }

  WriteFileText(Path("prices.csv"), "Name;Price\r\nBread;1.20\r\n");
  const CliResult noPlu = Run("convert -t 13 -o out.plu prices.csv");
  EXPECT_EQ(noPlu.status, 9);
  EXPECT_NE(noPlu.err.find("prices.csv: no column holds PLU numbers, so its rows are no records "
                           "of their own; to apply these columns to a master, use update\n"),
            std::string::npos)
      << noPlu.err;
  EXPECT_FALSE(Exists("out.plu"));
}

// Padding past a smaller register's PLU limit is no loss: the smaller one
// pads itself, into what the items alone give it.
TEST_F(WorkbookCliTest, PaddingBeyondTheDestinationsLimitIsNoLoss) {
  WriteFileBytes(Path("items.plu"), WriteImage(5, testing::NumberedRecords(2)));  // 2,100 records
  const CliResult direct = Run("convert --strict -t 0 -o k3.plu items.plu");
  ASSERT_EQ(direct.status, 0) << direct.err;
  EXPECT_EQ(direct.err, "");
  WriteFileBytes(Path("items.csv"), WriteImage(9, testing::NumberedRecords(2)));
  ASSERT_EQ(Run("convert -t 0 -o fromItems.plu items.csv").status, 0);
  EXPECT_EQ(ReadFileBytes(Path("k3.plu")), ReadFileBytes(Path("fromItems.plu")));
  // A real item past the limit still stops the run.
  std::vector<PLURecord> high = testing::NumberedRecords(2);
  high[1].pluNumber = 1500;
  WriteFileBytes(Path("high.plu"), WriteImage(5, high));
  EXPECT_EQ(Run("convert -t 0 -o high0.plu high.plu").status, 6);
}

// The padding of a register image stays in the register: a workbook holds
// the items only, is padded again when written back (the same bytes), and
// compares as the same as the image whichever side holds the padding; a CSV
// keeps the records as its format gives them.
TEST_F(WorkbookCliTest, PaddingStaysInTheRegister) {
  WriteFileBytes(Path("items.plu"), WriteImage(5, testing::NumberedRecords(12)));
  for (const std::string format : {"xlsx", "ods"}) {
    SCOPED_TRACE(format);
    const std::string book = "items." + format;
    const CliResult converted = Run("convert -v -t " + format + " -o " + book + " items.plu");
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_NE(converted.err.find("wrote 12 records to " + book +
                                 "; 2088 padding records of the source left out"),
              std::string::npos)
        << converted.err;
    EXPECT_EQ(Document(Run("show --json " + book).out).size(), 12u);
    for (const std::string& arguments : {"items.plu " + book, book + " items.plu"}) {
      const CliResult diff = Run("diff " + arguments);
      EXPECT_EQ(diff.status, 0) << arguments << ": " << diff.out;
    }
    ASSERT_EQ(Run("convert --strict -t 5 -o back.plu " + book).status, 0);
    EXPECT_EQ(ReadFileBytes(Path("back.plu")), ReadFileBytes(Path("items.plu")));
  }
  ASSERT_EQ(Run("convert -t 9 -o items.csv items.plu").status, 0);
  const std::string csv = ReadFileText(Path("items.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2100);
  EXPECT_EQ(Run("diff items.csv items.xlsx").status, 0);
}

// show leaves the padding out of its table with a count, lists it marked
// with --all, and marks it in JSON.
TEST_F(CliTest, ShowMarksPadding) {
  WriteFileBytes(Path("items.plu"), WriteImage(5, testing::NumberedRecords(3)));
  const CliResult table = Run("show items.plu");
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 4);  // titles and 3 items
  EXPECT_EQ(table.err, "tarvex-cli: 2,097 padding records left out (--all lists them)\n");
  const CliResult all = Run("show --all --limit 5 items.plu");
  EXPECT_EQ(all.err, "");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < all.out.size();) {
    const std::size_t end = all.out.find('\n', at);
    lines.push_back(all.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[0].ends_with("padding"));
  EXPECT_FALSE(lines[3].ends_with("padding"));
  EXPECT_TRUE(lines[4].ends_with("  padding")) << lines[4];
  const nlohmann::json json = Document(Run("show --json --limit 5 items.plu").out);
  ASSERT_EQ(json.size(), 5u);
  EXPECT_FALSE(json[2].contains("padding"));
  EXPECT_EQ(json[3]["padding"], true);
  EXPECT_EQ(json[3]["name"], "PLU 4");
}

// A file that is no workbook of the kind named, or a damaged one, is
// refused naming the file and why; nothing is written.
TEST_F(WorkbookCliTest, FilesThatAreNoReadableWorkbookAreRefused) {
  WriteCsv("items.csv", 2);
  const std::vector<std::uint8_t> book =
      ReadFileBytes(std::string(TARVEX_WORKBOOK_DIR) + "/tarvex.xlsx");
  WriteFileBytes(Path("half.xlsx"),
                 std::vector<std::uint8_t>(book.begin(), book.begin() + book.size() / 2));
  struct Case {
    std::string arguments;
    std::string reason;
  };
  const Case cases[] = {
      {"--from ods items.csv",
       "tarvex-cli: items.csv: not a readable OpenDocument spreadsheet (ODS): not a zip archive"},
      {"--from xlsx half.xlsx",
       "tarvex-cli: half.xlsx: not a readable Office Open XML workbook (XLSX): not a zip archive\n"},
      {"--from xlsx " + Book("tarvex.ods"),
       "not a readable Office Open XML workbook (XLSX): the part xl/workbook.xml is missing"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run("convert -t 9 -o out.csv " + c.arguments);
    EXPECT_EQ(r.status, 9) << c.arguments;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.arguments << ": " << r.err;
    EXPECT_FALSE(Exists("out.csv")) << c.arguments;
  }
}

// diff compares by PLU number whatever the two formats are: the same
// records (padding of a register image left out, fields one format lacks
// not compared), added, removed and changed ones; exit status 0 or 1.
TEST_F(CliTest, DiffShowsWhatDiffersBetweenTwoTables) {
  const auto records = [](std::vector<std::uint32_t> plus, std::int64_t priceOf2 = 150) {
    std::vector<PLURecord> list;
    for (const std::uint32_t plu : plus) {
      list.push_back(
          MakeRecord(plu, "Item " + std::to_string(plu), plu == 2 ? priceOf2 : 150, 1000, "123"));
    }
    return list;
  };
  WriteFileBytes(Path("items.csv"), WriteImage(9, records({1, 2, 3})));
  WriteFileBytes(Path("items.plu"), WriteImage(5, records({3, 1, 2})));
  WriteFileBytes(Path("items.13"), WriteImage(13, records({1, 2, 3})));
  WriteFileBytes(Path("dearer.csv"), WriteImage(9, records({1, 2, 3}, 275)));
  WriteFileBytes(Path("moved.csv"), WriteImage(9, records({2, 3, 4})));
  ASSERT_EQ(Run("convert -t xlsx items.csv").status, 0);
  // A price list of two columns: the fields it has no column for are not
  // compared (they would read as defaults, all of them "changed").
  WriteFileText(Path("prices.csv"), "PLU;Price\r\n1;1.50\r\n2;2.75\r\n3;1.50\r\n");
  struct Case {
    std::string arguments;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"items.csv items.xlsx", 0, ""},
      {"items.csv prices.csv", 1,
       "PLU  field  A: items.csv  B: prices.csv\n"
       "  2  price  1.50          2.75\n"
       "1 changed, 0 only in A, 0 only in B\n"},
      {"items.plu items.csv", 0, ""},  // 2,097 padding records left out
      {"--from-a 13 items.13 items.xlsx", 0, ""},
      {"items.csv dearer.csv", 1,
       "PLU  field  A: items.csv  B: dearer.csv\n"
       "  2  price  1.50          2.75\n"
       "1 changed, 0 only in A, 0 only in B\n"},
      {"items.xlsx moved.csv", 1,
       "PLU  field        A: items.xlsx  B: moved.csv\n"
       "  1  (only in A)  Item 1\n"
       "  4  (only in B)                 Item 4\n"
       "0 changed, 1 only in A, 1 only in B\n"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run("diff " + c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.arguments;
  }
  EXPECT_NE(Run("diff items.plu items.csv").err.find("A: 2,097 padding records left out"),
            std::string::npos);
  const CliResult all = Run("diff --all items.plu items.csv");
  EXPECT_EQ(all.status, 1);
  EXPECT_NE(all.out.find("0 changed, 2097 only in A, 0 only in B\n"), std::string::npos);

  const CliResult json = Run("diff --json items.plu dearer.csv");
  EXPECT_EQ(json.status, 1);
  const nlohmann::json result = Document(json.out);
  EXPECT_EQ(result["same"], false);
  EXPECT_EQ(result["a"]["type"], 5);
  EXPECT_EQ(result["a"]["records"], 2100);
  EXPECT_EQ(result["a"]["paddingLeftOut"], 2097);
  EXPECT_EQ(result["changed"],
            nlohmann::json::parse(
                R"([{"pluNumber":2,"fields":[{"member":"price","a":"1.50","b":"2.75"}]}])"));
  EXPECT_FALSE(result["notCompared"].empty());  // what type 5 holds and CSV does not, or back

  EXPECT_EQ(Run("diff items.csv missing.csv").status, 9);
  EXPECT_EQ(Run("diff - -").status, 64);
}

// Runs tarvex-cli with `arguments` in `folder`, its standard output `out`
// (a descriptor the child takes over) under a file-size limit of `fileLimit`
// bytes (0: none), its standard error into `errPath`; returns the exit
// status, or -1 when it did not exit. SIGPIPE is ignored, as a shell script
// that traps it does, so that a closed pipe is an error the program sees.
int RunWithOutput(const std::string& folder, const std::vector<std::string>& arguments, int out,
                  rlim_t fileLimit, const std::string& errPath) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_IGN);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (chdir(folder.c_str()) != 0 || err < 0 || dup2(err, STDERR_FILENO) < 0 ||
        dup2(out, STDOUT_FILENO) < 0) {
      _exit(127);
    }
    if (fileLimit > 0) {
      const rlimit limit{fileLimit, fileLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TARVEX_CLI_PATH));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TARVEX_CLI_PATH, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whatever a command ends with (a difference, losses refused, a refused
// source, success), a standard output that takes nothing fails it with
// 5: a pipe nobody reads, or a file under a size limit.
TEST_F(CliTest, AStandardOutputThatFailsFailsEveryCommand) {
  std::vector<PLURecord> many;
  std::vector<PLURecord> changed;
  for (std::uint32_t plu = 1; plu <= 400; ++plu) {
    many.push_back(MakeRecord(plu, "Item " + std::to_string(plu), 150, 1000, "123"));
    changed.push_back(MakeRecord(plu, "Item " + std::to_string(plu), 250, 1000, "123"));
  }
  WriteFileBytes(Path("a.csv"), WriteImage(9, many));
  WriteFileBytes(Path("b.csv"), WriteImage(9, changed));
  WriteFileText(Path("lossy.csv"),
                "1;Rozok s makom a syrom;0.15;0;0;1;1;1;1;1;1;8;2;0;8590000000017;25.000\r\n");
  WriteFileText(Path("none.txt"), "no table\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;  // with an output that takes everything
  };
  const Case cases[] = {
      {{"diff", "--json", "a.csv", "b.csv"}, 1},
      {{"diff", "a.csv", "b.csv"}, 1},
      {{"convert", "--strict", "--report", "-", "-t", "13", "-o", "out.plu", "lossy.csv"}, 10},
      {{"convert", "--report", "-", "-t", "13", "-o", "out.plu", "lossy.csv"}, 0},
      {{"show", "--json", "a.csv"}, 0},
      {{"detect", "a.csv"}, 0},
      {{"types"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const int file = open(Path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    EXPECT_EQ(RunWithOutput(m_dir.path().string(), c.arguments, file, 0, Path("err.txt")),
              c.status);
    close(file);
    const std::size_t size = std::filesystem::file_size(Path("out.txt"));
    ASSERT_GT(size, 0u);

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    close(pipe[0]);
    EXPECT_EQ(RunWithOutput(m_dir.path().string(), c.arguments, pipe[1], 0, Path("err.txt")), 5);
    close(pipe[1]);
    EXPECT_NE(ReadFileText(Path("err.txt")).find("standard output"), std::string::npos)
        << ReadFileText(Path("err.txt"));

    // Cut short: the limit takes all but the last bytes.
    if (size < 2) continue;
    const int limited = open(Path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(limited, 0);
    EXPECT_EQ(RunWithOutput(m_dir.path().string(), c.arguments, limited, size - 1, Path("err.txt")),
              5);
    close(limited);
  }
}

// A workbook destination that cannot be written whole under a file-size
// limit (libxlsxwriter's own files and the workbook itself count against
// it) leaves the old file as it was, exits 5, leaves no temporary file,
// and its report says nothing was written.
TEST_F(WorkbookCliTest, AWorkbookThatCannotBeWrittenWholeLeavesTheOldFile) {
  WriteCsv("items.csv", 6000);
  for (const std::string format : {"xlsx", "ods"}) {
    SCOPED_TRACE(format);
    const std::string old = "old." + format;
    ASSERT_EQ(Run("convert -t " + format + " -o " + old + " items.csv").status, 0);
    const std::vector<std::uint8_t> before = ReadFileBytes(Path(old));
    for (const rlim_t limit :
         {rlim_t{8192}, rlim_t{before.size() / 2}, rlim_t{before.size() - 1}}) {
      SCOPED_TRACE(limit);
      const int out = open(Path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(out, 0);
      EXPECT_EQ(RunWithOutput(m_dir.path().string(),
                              {"convert", "--force", "-t", format, "-o", old, "--report",
                               "report.json", "items.csv"},
                              out, limit, Path("err.txt")),
                5)
          << ReadFileText(Path("err.txt"));
      close(out);
      EXPECT_EQ(ReadFileBytes(Path(old)), before);
      const nlohmann::json report = nlohmann::json::parse(ReadFileText(Path("report.json")));
      EXPECT_EQ(report["recordsWritten"], 0);
      for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".tarvex-", 0), 0u) << entry.path();
      }
    }
  }
}

// The master of the update and merge tests: two items with bar codes, one without.
std::vector<PLURecord> UpdateMaster() {
  return {MakeRecord(1, "Rozok", 15, 25000, "8590000000015"),
          MakeRecord(42, "Chlieb", 1234, 7500, "8590000000022"),
          MakeRecord(999, "Mlieko", 9999, 0, "")};
}

TEST_F(CliTest, UpdateChangesTheFieldsOfMatchedRecordsAndNothingElse) {
  WriteFileText(Path("prices.csv"), "PLU;Price\n42;13.50\n");
  WriteFileText(Path("supplier.csv"), "EAN;Price\n8590000000022;13.50\n");
  std::vector<PLURecord> expected = UpdateMaster();
  expected[1].price = 1350;
  // A fixed layout, a text layout and the CSV type, matched by PLU number and by bar code.
  for (const int type : {0, 6, 9}) {
    for (const std::string changes : {"prices.csv", "--by barcode supplier.csv"}) {
      const std::string master = "master." + std::to_string(type);
      WriteFileBytes(Path(master), WriteImage(type, UpdateMaster()));
      const CliResult r = Run("update " + master + " " + changes + " -o out");
      ASSERT_EQ(r.status, 0) << type << " " << changes << ": " << r.err;
      // Every byte but the price's is the master's: the image written of the changed records.
      EXPECT_EQ(ReadFileBytes(Path("out")), WriteImage(type, expected)) << type << " " << changes;
      EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
                " 42  price  12.34             13.50\n1 changed, 0 removed, 0 added\n")
          << type << " " << changes;
    }
  }
}

// Workbooks made to cost memory or time without end (nesting, strings,
// repeats, spaces) are refused with their own reason within a 256 MB
// address space; the time bound only catches a run-away.
TEST_F(WorkbookCliTest, HostileWorkbooksAreRefusedInBoundedMemory) {
  const auto zip = [this](const std::string& name,
                          std::vector<std::pair<std::string, std::string>> parts) {
    CZipWriter writer;
    for (auto& [part, data] : parts) writer.Add(part, std::move(data), part == "mimetype");
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Finish(&bytes, &error)) << error;
    WriteFileBytes(Path(name), bytes);
  };
  const auto repeated = [](const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
  };
  const std::string workbook =
      R"(<workbook xmlns:r="r"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const auto xlsx = [&](const std::string& name, const std::string& sheet,
                        const std::string& shared) {
    zip(name, {{"xl/workbook.xml", workbook},
               {"xl/worksheets/sheet1.xml", sheet},
               {"xl/sharedStrings.xml", shared}});
  };
  const auto ods = [&](const std::string& name, const std::string& table) {
    zip(name, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
               {"content.xml", "<document-content><body><spreadsheet><table>" + table +
                                   "</table></spreadsheet></body></document-content>"}});
  };
  const std::string deep = repeated("<a>", 20'000'000);
  xlsx("deep.xlsx", "<worksheet>" + deep, "<sst/>");
  ods("deep.ods", deep);
  xlsx("strings.xlsx", "<worksheet/>", "<sst>" + repeated("<si/>", 13'000'000) + "</sst>");
  ods("repeats.ods",
      R"(<table-row number-rows-repeated="4096"><table-cell value-type="float" value="1" )"
      R"(number-columns-repeated="256"/></table-row>)");
  ods("spaces.ods", repeated("<table-row>" +
                                 repeated(R"(<table-cell><s c="16777000"/><p><s c="16000"/>)"
                                          R"(<s c="16000"/><s c="16000"/><s c="16000"/>)"
                                          R"(<s c="16000"/></p></table-cell>)",
                                          20) +
                                 "</table-row>",
                             20));
  const std::pair<const char*, const char*> cases[] = {
      {"deep.xlsx", "the XML nests more than 64 elements deep"},
      {"deep.ods", "the XML nests more than 64 elements deep"},
      {"strings.xlsx", "more than 1048576 shared strings"},
      {"repeats.ods", "the sheet's items pass the 2 MiB a source may hold"},
      {"spaces.ods", "a cell too large (more than 64 KiB of text)"},
  };
  const std::string ceiling =
      TARVEX_ADDRESS_CEILING_KB > 0
          ? "ulimit -v " + std::to_string(TARVEX_ADDRESS_CEILING_KB) + " && "
          : "";
  for (const auto& [name, reason] : cases) {
    for (const std::string command : {"detect", "show", "convert -t 9 -o out.csv"}) {
      SCOPED_TRACE(command + " " + name);
      const std::string line = "cd '" + m_dir.path().string() + "' && " + ceiling + "timeout 60 '" +
                               TARVEX_CLI_PATH + "' " + command + " " + name + " >/dev/null 2>'" +
                               Path(".err") + "'";
      const int raw = std::system(line.c_str());
      ASSERT_TRUE(WIFEXITED(raw));
      // A file no type reads: detect says why with 1, the others refuse it.
      EXPECT_EQ(WEXITSTATUS(raw), command == "detect" ? 1 : 9);
      EXPECT_NE(ReadFileText(Path(".err")).find(reason), std::string::npos)
          << ReadFileText(Path(".err"));
    }
  }
}

// A stop request (SIGINT, SIGTERM) during the reading of a workbook ends
// the reading: the command exits as a stopped one, saying so.
TEST_F(WorkbookCliTest, AStopEndsTheReadingOfAWorkbook) {
  CZipWriter writer;
  std::string sheet = "<worksheet><sheetData>";
  while (sheet.size() < (60u << 20)) sheet += "<row/><row/><row/><row/><row/><row/><row/><row/>";
  writer.Add("xl/workbook.xml",
             R"(<workbook xmlns:r="r"><sheets><sheet r:id="rId1"/></sheets></workbook>)");
  writer.Add("xl/worksheets/sheet1.xml", sheet + "</sheetData></worksheet>");
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(writer.Finish(&bytes, &error)) << error;
  WriteFileBytes(Path("slow.xlsx"), bytes);
  // The reading takes far longer than the delays: a program that was ready
  // for the signal is stopped by it, whenever in the reading it came.
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const int ms : {30, 100}) {
      SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(ms) + " ms");
      const int status = RunAndSignal(m_dir.path().string(), {"show", "slow.xlsx"}, signal,
                                      std::chrono::milliseconds(ms), Path("slow.err"));
      if (WIFSIGNALED(status)) continue;  // before the program was ready
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
      EXPECT_NE(ReadFileText(Path("slow.err")).find("the reading was stopped"), std::string::npos)
          << ReadFileText(Path("slow.err"));
    }
  }
}

// A batch with --force writes into no folder another user made in a
// world-writable sticky folder, neither the one -o names nor one per source.
TEST_F(CliTest, ABatchWritesIntoNoFolderOfAnotherUserInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root";
  WriteCsv("a.csv", 2);
  WriteCsv("b.csv", 2);
  std::filesystem::create_directories(Path("shared/newdir"));
  ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
  ASSERT_EQ(chown(Path("shared/newdir").c_str(), 65534, 65534), 0);
  for (const std::string arguments : {"-t 13 -o shared/newdir/", "-t 18 -o shared/newdir/"}) {
    SCOPED_TRACE(arguments);
    const CliResult r = Run("convert --force " + arguments + " a.csv b.csv");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("a folder in a shared folder that belongs to another user"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(Path("shared/newdir")));
  }
}

TEST_F(CliTest, UpdateAddsAndRemovesRecordsOnlyWhenAsked) {
  WriteFileBytes(Path("master.plu"), WriteImage(0, UpdateMaster()));
  WriteFileText(Path("changes.csv"), "PLU;Name;Price\n42;Chlieb biely;13.50\n7;Novy;2.00\n");
  const struct {
    std::string options;
    std::vector<std::uint32_t> numbers;
    std::string summary;
  } cases[] = {
      {"", {1, 42, 999}, "1 changed, 0 removed, 0 added\n"},
      {"--add", {1, 7, 42, 999}, "1 changed, 0 removed, 1 added\n"},
      {"--delete-missing", {42}, "1 changed, 2 removed, 0 added\n"},
      {"--add --delete-missing", {7, 42}, "1 changed, 2 removed, 1 added\n"},
  };
  for (const auto& c : cases) {
    // Each a new file: replacing the one before is looked at first.
    std::remove(Path("out.plu").c_str());
    const CliResult r = Run("update master.plu changes.csv -o out.plu " + c.options);
    ASSERT_EQ(r.status, 0) << c.options << ": " << r.err;
    std::vector<std::uint32_t> numbers;
    for (const PLURecord& record : ReadImage(0, ReadFileBytes(Path("out.plu")))) {
      if (NameOf(record).rfind("PLU ", 0) != 0) numbers.push_back(record.pluNumber);  // not padding
    }
    EXPECT_EQ(numbers, c.numbers) << c.options;
    EXPECT_TRUE(r.out.ends_with(c.summary)) << c.options << ": " << r.out;
  }
  // Not added, the record is named.
  EXPECT_NE(Run("update master.plu changes.csv -o named.plu").err.find("record 2 (PLU 7, Novy)"),
            std::string::npos);
  // Removing most of the master replaced is looked at first, as convert does.
  ASSERT_EQ(Run("update master.plu changes.csv -o master.plu --delete-missing").status, 11);
  EXPECT_EQ(ReadFileBytes(Path("master.plu")), WriteImage(0, UpdateMaster()));
  EXPECT_EQ(
      Run("update master.plu changes.csv -o copy.plu --delete-missing -b --accept-changes").status,
      0);
  // --fields takes only what it names.
  ASSERT_EQ(Run("update master.plu changes.csv -o price.plu --fields price").status, 0);
  EXPECT_EQ(NameOf(ReadImage(0, ReadFileBytes(Path("price.plu")))[1]), "Chlieb");
}

TEST_F(CliTest, UpdateDryRunPrintsTheChangesAndWritesNothing) {
  const std::vector<std::uint8_t> image = WriteImage(9, UpdateMaster());
  WriteFileBytes(Path("master.csv"), image);
  WriteFileText(Path("prices.csv"), "PLU;Price\n42;13.50\n");
  const CliResult dry = Run("update master.csv prices.csv --dry-run");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("1 changed"), std::string::npos);
  const CliResult json = Run("update master.csv prices.csv --dry-run --json -o elsewhere.csv");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)["changed"],
            nlohmann::json::parse(
                R"([{"pluNumber":42,"fields":[{"member":"price","a":"12.34","b":"13.50"}]}])"));
  EXPECT_FALSE(Exists("elsewhere.csv"));
  EXPECT_EQ(ReadFileBytes(Path("master.csv")), image);
  // The master itself may be the destination.
  ASSERT_EQ(Run("update master.csv prices.csv -o master.csv").status, 0);
  EXPECT_EQ(std::int64_t{ReadImage(9, ReadFileBytes(Path("master.csv")))[1].price}, 1350);
}

TEST_F(CliTest, UpdateRefusesKeysTwiceAndChangesItCannotApply) {
  std::vector<PLURecord> twice = UpdateMaster();
  twice.push_back(MakeRecord(1000, "Copy", 1, 0, "08590000000022"));
  WriteFileBytes(Path("twice.csv"), WriteImage(9, twice));
  WriteFileBytes(Path("master.csv"), WriteImage(9, UpdateMaster()));
  WriteFileText(Path("prices.csv"), "PLU;Price\n42;13.50\n42;1.00\n");
  WriteFileText(Path("supplier.csv"), "EAN;Price\n8590000000022;13.50\n");
  const struct {
    std::string arguments;
    int status;
    std::string says;
  } cases[] = {
      {"master.csv prices.csv -o out.csv", 9,
       "prices.csv: record 1 (PLU 42) and record 2 (PLU 42) both have PLU number 42; nothing was "
       "written"},
      {"--by barcode twice.csv supplier.csv -o out.csv", 9,
       "twice.csv: record 2 (PLU 42, Chlieb) and record 4 (PLU 1000, Copy) both have bar code "
       "8590000000022"},
      {"master.csv supplier.csv -o out.csv", 9,
       "supplier.csv: holds no pluNumber to match by; to match by bar code, use --by barcode"},
      {"--by barcode --add master.csv supplier.csv -o out.csv", 64,
       "--add needs the PLU numbers of the records it adds"},
      {"master.csv supplier.csv -o out.csv --by barcode --fields stock", 64,
       "--fields stock: supplier.csv holds no stock"},
      {"master.csv supplier.csv -o out.csv --by barcode --fields cost", 64,
       "--fields cost: no such field; the fields: pluNumber, name,"},
      {"master.csv supplier.csv --by barcode", 64, "update needs -o DEST"},
  };
  for (const auto& c : cases) {
    const CliResult r = Run("update " + c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << ": " << r.err;
    EXPECT_FALSE(Exists("out.csv")) << c.arguments;
  }
}

TEST_F(CliTest, UpdateLossesAreReportedAndRefusedWhenStrict) {
  const std::vector<std::uint8_t> image = WriteImage(0, UpdateMaster());
  WriteFileBytes(Path("master.plu"), image);
  WriteFileText(Path("names.csv"), "PLU;Name\n42;A name much longer than the field\n");
  const CliResult strict =
      Run("update master.plu names.csv -o master.plu --strict --report report.json");
  EXPECT_EQ(strict.status, 10) << strict.err;
  EXPECT_NE(strict.err.find("lost: name cut in 1 record (PLU 42)"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Path("master.plu")), image);
  const nlohmann::json report = nlohmann::json::parse(ReadFileText(Path("report.json")));
  ASSERT_EQ(report["events"].size(), 1u);
  EXPECT_EQ(report["events"][0]["kind"], "cut");
  EXPECT_EQ(report["events"][0]["before"], "A name much longer than the field");
  EXPECT_EQ(Run("update master.plu names.csv -o master.plu").status, 0);
  // What reading the changes could not take as written is a loss of the update too.
  WriteFileText(Path("shown.csv"), "PLU;Price;EAN\n42;13.50;8.59E+12\n1;0.20;8590000000015\n");
  const std::vector<std::uint8_t> updated = ReadFileBytes(Path("master.plu"));
  const CliResult shown =
      Run("update --from-changes 9 master.plu shown.csv -o master.plu --strict");
  EXPECT_EQ(shown.status, 10) << shown.err;
  EXPECT_NE(shown.err.find("lost: barcode not read whole"), std::string::npos) << shown.err;
  EXPECT_EQ(ReadFileBytes(Path("master.plu")), updated);
  // A letter of the changes that the code page lacks is lost once, in the
  // record of its PLU.
  WriteFileText(Path("letters.csv"), "PLU;Name\n42;Łosoś\n1;Café\n");
  const CliResult letters = Run("update master.plu letters.csv -o letters.plu");
  EXPECT_EQ(letters.status, 0) << letters.err;
  EXPECT_NE(letters.err.find("not in the code page in 1 record (PLU 42)"), std::string::npos)
      << letters.err;
  EXPECT_EQ(letters.err.find("already lost"), std::string::npos) << letters.err;
  // Written over the master, a letter that becomes "?" in place of one it
  // held looks like damage: not replaced unless accepted.
  std::vector<PLURecord> accented = UpdateMaster();
  accented[0] = MakeRecord(1, "Caf\xE9", 15, 25000, "8590000000015");
  const std::vector<std::uint8_t> master = WriteImage(9, accented);
  WriteFileBytes(Path("accented.csv"), master);
  WriteFileText(Path("czech.csv"), "PLU;Name\n1;Cafč\n");
  const CliResult damaged = Run("update accented.csv czech.csv -o accented.csv");
  EXPECT_EQ(damaged.status, 11) << damaged.err;
  EXPECT_NE(damaged.err.find("letters turned into \"?\" in 1 items"), std::string::npos)
      << damaged.err;
  EXPECT_EQ(ReadFileBytes(Path("accented.csv")), master);
}

TEST_F(CliTest, MergeJoinsTwoEditsAndNamesTheirConflicts) {
  const std::vector<PLURecord> base = UpdateMaster();
  std::vector<PLURecord> ours = base;
  ours[0].price = 20;
  ours.push_back(MakeRecord(500, "Syr", 300, 0, ""));
  std::vector<PLURecord> theirs = {base[0], base[1]};  // 999 removed
  theirs[1].stock = 1000;
  WriteFileBytes(Path("base.csv"), WriteImage(9, base));
  WriteFileBytes(Path("ours.plu"), WriteImage(0, ours));
  WriteFileBytes(Path("theirs.csv"), WriteImage(9, theirs));
  const CliResult merged = Run("merge base.csv ours.plu theirs.csv -o merged.plu");
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, "1 field taken from theirs.csv, 0 added, 1 removed\n");
  std::vector<PLURecord> expected = {ours[0], ours[1], ours[3]};
  expected[1].stock = 1000;
  // OURS' type, its records as it wrote them.
  EXPECT_EQ(ReadFileBytes(Path("merged.plu")), WriteImage(0, expected));

  theirs[0].price = 25;
  WriteFileBytes(Path("theirs.csv"), WriteImage(9, theirs));
  const CliResult conflict = Run("merge base.csv ours.plu theirs.csv -o conflict.plu");
  EXPECT_EQ(conflict.status, 1);
  EXPECT_NE(conflict.out.find("  1  price  0.15            0.20            0.25"),
            std::string::npos)
      << conflict.out;
  EXPECT_FALSE(Exists("conflict.plu"));
  const CliResult json = Run("merge --json base.csv ours.plu theirs.csv -o conflict.plu");
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(nlohmann::json::parse(json.out)["conflicts"],
            nlohmann::json::parse(R"([{"pluNumber":1,"member":"price","base":"0.15",)"
                                  R"("ours":"0.20","theirs":"0.25"}])"));
  for (const auto& [prefer, price] : {std::pair{"ours", 20}, std::pair{"theirs", 25}}) {
    const CliResult settled =
        Run(std::string("merge base.csv ours.plu theirs.csv -o settled.csv ") + "--to 9 --prefer " +
            prefer);
    ASSERT_EQ(settled.status, 0) << settled.err;
    EXPECT_EQ(std::int64_t{ReadImage(9, ReadFileBytes(Path("settled.csv")))[0].price}, price)
        << prefer;
  }
}

}  // namespace
}  // namespace tarvex

// The checks a batch makes before it writes anything, against made-up
// files whose look-ups are counted.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "engine/country_rules.h"
#include "engine/file_io.h"

namespace tarvex::cli {
namespace {

// Files that exist only here: a path in `files` names the file of its own
// name, one in `links` the file another path names.
class MadeUpFiles : public CFileIdentities {
 public:
  std::optional<FileIdentity> Of(const std::string& path) override {
    ++lookUps;
    const auto link = links.find(path);
    const std::string& name = link == links.end() ? path : link->second;
    const auto file = files.find(name);
    if (file == files.end()) return std::nullopt;
    return FileIdentity{7, static_cast<ino_t>(std::distance(files.begin(), file) + 1)};
  }

  std::set<std::string> files;
  std::map<std::string, std::string> links;
  std::size_t lookUps = 0;
};

ConvertOptions BatchOf(std::vector<std::string> sources, int to, std::string folder) {
  ConvertOptions options;
  options.from = 9;
  options.to = to;
  options.sources = std::move(sources);
  options.destination = std::move(folder);
  return options;
}

// Each source and each output is looked up once, so the work grows with
// the files and not with their pairs; with a report, that path once more.
TEST(BatchCheckTest, LooksUpEachFileOnce) {
  for (const std::size_t count : {std::size_t{10}, std::size_t{1000}}) {
    // A type writing files of its own name, one with a fixed name (a folder
    // per source), and one with a definition file (two outputs a source).
    for (const auto& [to, outputsPerSource] : {std::pair{0, 1}, {13, 1}, {18, 2}}) {
      SCOPED_TRACE(testing::Message() << count << " sources to type " << to);
      MadeUpFiles made;
      std::vector<std::string> sources;
      for (std::size_t i = 0; i < count; ++i) {
        sources.push_back("in/s" + std::to_string(i) + ".csv");
        made.files.insert(sources.back());
      }
      ConvertOptions options = BatchOf(sources, to, "out");
      options.reportPath = "report.json";
      const std::vector<std::string> destinations =
          BatchDestinations(BuiltinCountryRules(), options);
      std::ostringstream err;
      EXPECT_EQ(CheckBatch(BuiltinCountryRules(), options, destinations, made, err), kExitOk);
      EXPECT_EQ(err.str(), "");
      EXPECT_EQ(made.lookUps, count * (1 + outputsPerSource) + 1);
    }
  }
}

// What is refused names its reason: a source named twice or under a second
// name, two sources with one destination, an output over a source, a report
// over a file of the batch.
TEST(BatchCheckTest, RefusesWithTheReason) {
  struct Case {
    std::vector<std::string> sources;
    int to;
    std::string folder;
    std::string report;
    std::string err;
  };
  const Case cases[] = {
      {{"a.csv", "b.csv", "a.csv"},
       0,
       "out",
       "",
       "tarvex-cli: a.csv is named twice; nothing was converted\n"},
      {{"a.csv", "link.csv"},
       0,
       "out",
       "",
       "tarvex-cli: a.csv and link.csv are one file (hard links, or two paths to it); name it "
       "once; nothing was converted\n"},
      {{"a.csv", "other/a.csv"},
       0,
       "out",
       "",
       "tarvex-cli: a.csv and other/a.csv would both be written to out/a.plu; nothing was "
       "converted\n"},
      // A fixed file name: the folder per source is named after the source.
      {{"a.csv", "a.txt"},
       13,
       "out/",
       "",
       "tarvex-cli: a.csv and a.txt would both be written to out/a/PLU___PR.000; nothing was "
       "converted\n"},
      // ./out/a.plu and out/a.plu are one path.
      {{"a.csv", "./a.txt"},
       0,
       "",
       "",
       "tarvex-cli: a.csv and ./a.txt would both be written to ./a.plu; nothing was converted\n"},
      {{"a.txt", "out/a.csv"},
       9,
       "out",
       "",
       "tarvex-cli: a.txt would be written to out/a.csv, which is the source out/a.csv; nothing "
       "was converted\n"},
      {{"a.csv", "b.csv"},
       0,
       "out",
       "out/b.plu",
       "tarvex-cli: --report out/b.plu would replace out/b.plu, a file of this conversion; "
       "nothing was converted\n"},
      {{"a.csv", "b.csv"},
       18,
       "out",
       "out/b/head.out",
       "tarvex-cli: --report out/b/head.out would replace out/b/head.out, a file of this "
       "conversion; nothing was converted\n"},
      {{"a.csv", "b.csv"},
       0,
       "out",
       "link.csv",
       "tarvex-cli: --report link.csv would replace a.csv, a file of this conversion; nothing was "
       "converted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    MadeUpFiles made;
    made.files = {"a.csv", "b.csv", "a.txt", "./a.txt", "other/a.csv", "out/a.csv"};
    made.links = {{"link.csv", "a.csv"}};
    ConvertOptions options = BatchOf(c.sources, c.to, c.folder);
    options.reportPath = c.report;
    std::ostringstream err;
    EXPECT_EQ(CheckBatch(BuiltinCountryRules(), options,
                         BatchDestinations(BuiltinCountryRules(), options), made, err),
              kExitUsage);
    EXPECT_EQ(err.str(), c.err);
  }
}

}  // namespace
}  // namespace tarvex::cli

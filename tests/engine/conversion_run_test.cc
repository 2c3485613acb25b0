/*
 * Feeds small source images built in memory to RunConversion and checks the outcome, the progress
 * calls and the bytes left at the destination. A typical test encodes records with WriteImage,
 * wraps the image in a ConversionJob, passes a Recorder as observer and decodes the written file
 * with ReadImage. Country rules are the built-in ones or a set with a few hooks replaced, which is
 * how odd layouts, absurd counts and another character map reach the run. Destinations lie in the
 * fixture's temporary directory, except where a job gets a memory target.
 */
#include "engine/conversion_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/catalogue.h"
#include "engine/plu_table.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"
#include "text/localized_strings.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::ReadFileBytes;
using testing::ReadFileText;
using testing::ReadImage;
using testing::TempDir;
using testing::WriteImage;

// Records progress and asks for a stop after a given number of steps.
class Recorder : public ConversionObserver {
 public:
  explicit Recorder(std::uint32_t stopAfter = 0) : m_stopAfter(stopAfter) {}
  void SetProgressRange(std::uint32_t count) override { range = count; }
  void StepProgress(std::uint32_t position) override { steps.push_back(position); }
  // Compares the number of steps seen, not their positions. With a limit of 2 the answer turns
  // true after the second StepProgress and stays true; a limit of 0 never asks for a stop.
  bool StopRequested() override { return m_stopAfter != 0 && steps.size() >= m_stopAfter; }

  std::uint32_t range = 0;
  std::vector<std::uint32_t> steps;

 private:
  std::uint32_t m_stopAfter;
};

class ConversionRunTest : public ::testing::Test {
 protected:
  // The image must outlive the run: sourceImage also accepts a span, so treat it as a view and not
  // as a copy. A temporary image is fine only when RunConversion is called in the same full
  // expression.
  ConversionJob Job(const std::vector<std::uint8_t>& image, int from, int to,
                    const std::string& name = "out") {
    ConversionJob job;
    job.sourceImage = image;
    job.sourceType = from;
    job.destinationType = to;
    // No file is created at this path; the source bytes come from sourceImage.
    job.sourcePath = m_dir.Path("source");
    job.destinationPath = m_dir.Path(name);
    return job;
  }
  TempDir m_dir;
};

TEST_F(ConversionRunTest, NormalEndConvertsEveryRecord) {
  const std::vector<std::uint8_t> image = WriteImage(9, testing::NumberedRecords(5));
  Recorder progress;
  const ConversionOutcome outcome =
      RunConversion(BuiltinCountryRules(), Job(image, 9, 0), progress);
  EXPECT_EQ(outcome.result, kResultDone);
  EXPECT_EQ(outcome.recordsRead, 5u);
  // recordsWritten includes the padding, while recordsRead and the progress range count the five
  // source records alone.
  EXPECT_EQ(outcome.recordsWritten, 1000u);  // padded
  EXPECT_EQ(progress.range, 5u);
  EXPECT_EQ(progress.steps, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  // 1000 records of 63 bytes each.
  EXPECT_EQ(ReadFileBytes(m_dir.Path("out")).size(), 63000u);
  EXPECT_EQ(ResultMessageId(outcome.result), 0u);
}

// Padding records take the smallest PLU numbers that no written record
// holds, so that a register never sees two items under one number; a source
// numbered 1 to n is padded from n + 1 on, as it always was.
TEST_F(ConversionRunTest, PaddingNeverRepeatsAPluNumber) {
  struct Case {
    int type;
    std::vector<std::uint32_t> numbers;
  };
  // For {5, 2, 999} the padding starts 1, 3, 4, 6. The last case already holds 1000, the highest
  // number type 0 takes, so its 997 padding records have to use exactly the gaps: 2, then 4 to
  // 999.
  const Case cases[] = {{0, {5, 2, 999}}, {5, {5, 2, 999}}, {0, {1, 2, 3}}, {0, {1000, 1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<PLURecord> records;
    for (const std::uint32_t number : c.numbers) {
      records.push_back(MakeRecord(number, "Item", 100, 0, ""));
    }
    Recorder progress;
    // Every case writes to the same "out", so the file has to be read back before the next pass
    // replaces it.
    ASSERT_EQ(RunConversion(BuiltinCountryRules(), Job(WriteImage(9, records), 9, c.type), progress)
                  .result,
              kResultDone);
    const std::vector<PLURecord> written = ReadImage(c.type, ReadFileBytes(m_dir.Path("out")));
    std::vector<std::uint32_t> numbers;
    for (const PLURecord& r : written) numbers.push_back(r.pluNumber);
    // Guards the accesses below: std::equal reads as many numbers as the case has, and the first
    // padding number sits one past them.
    ASSERT_GT(numbers.size(), c.numbers.size());
    // The records first, then padding from the smallest free number, ascending.
    EXPECT_TRUE(std::equal(c.numbers.begin(), c.numbers.end(), numbers.begin()));
    // Skips the items, which keep their source order and need not be sorted.
    EXPECT_TRUE(std::is_sorted(numbers.begin() + static_cast<std::ptrdiff_t>(c.numbers.size()),
                               numbers.end()));
    // Sorted in a copy, because the order in the file is still needed for the first padding
    // number. After sorting, equal numbers are neighbours, so std::unique returns the end only if
    // there are none.
    std::vector<std::uint32_t> distinct = numbers;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // {1, 2, 3} has to be tested first, since its second number is 2 as well. {5, 2, 999} then
    // gives 1, and {1000, 1, 3} gives 2.
    const std::uint32_t firstFree = c.numbers == std::vector<std::uint32_t>{1, 2, 3} ? 4
                                    : c.numbers[1] == 2                              ? 1
                                                                                     : 2;
    EXPECT_EQ(numbers[c.numbers.size()], firstFree);
  }
}

// A run that leaves padding out (into a workbook) stops at the source's
// padding: the items only, and progress counts them alone.
TEST_F(ConversionRunTest, PaddingLeftOutEndsTheRunAtTheItems) {
  std::vector<std::uint8_t> image = WriteImage(5, testing::NumberedRecords(12));
  // Type 5 pads the 12 items to 2100 records of 74 bytes, plus 2 bytes: 155402 in all.
  ASSERT_EQ(image.size(), 2100u * 74 + 2);
  const std::size_t size = image.size();
  // Puts one byte behind the data the job will see. This has to happen before the span is taken,
  // because push_back may move the buffer and leave a span dangling.
  image.push_back(0);
  ConversionJob job = Job(image, 5, 9);
  job.sourceImage = std::span(image).first(size);
  job.leaveOutPadding = true;
  Recorder progress;
  const ConversionOutcome outcome = RunConversion(BuiltinCountryRules(), job, progress);
  EXPECT_EQ(outcome.result, kResultDone);
  EXPECT_EQ(outcome.recordsRead, 12u);
  EXPECT_EQ(outcome.recordsWritten, 12u);
  // 2100 records less the 12 items.
  EXPECT_EQ(outcome.paddingLeftOut, 2088u);
  EXPECT_EQ(progress.range, 12u);
  EXPECT_EQ(ReadImage(9, ReadFileBytes(m_dir.Path("out"))).size(), 12u);
}

// A stop is no failure: the destination is still padded to its full 1000 records and published,
// and the result has no message, just like a normal end.
TEST_F(ConversionRunTest, StopKeepsTheRecordsWrittenAndFinalizes) {
  const std::vector<std::uint8_t> image = WriteImage(9, testing::NumberedRecords(5));
  // The stop is requested once two steps are recorded, so items 1 and 2 are in the file and
  // padding begins at number 3.
  Recorder progress(2);
  const ConversionOutcome outcome =
      RunConversion(BuiltinCountryRules(), Job(image, 9, 0), progress);
  EXPECT_EQ(outcome.result, kResultStopped);
  EXPECT_EQ(ResultMessageId(outcome.result), 0u);
  const std::vector<PLURecord> written = ReadImage(0, ReadFileBytes(m_dir.Path("out")));
  ASSERT_EQ(written.size(), 1000u);
  EXPECT_EQ(testing::NameOf(written[1]), "Item 2");
  EXPECT_EQ(testing::NameOf(written[2]), "PLU 3");  // the record read at the stop is not written
}

TEST_F(ConversionRunTest, PluNumberAboveTheMaximumEndsTheRun) {
  std::vector<PLURecord> records = testing::NumberedRecords(4);
  // The third record gets a number one above type 0's limit of 1000. Items 1 and 2 stay in the
  // file and slot 3 holds padding, so item 4, valid in itself, does not move up into its place.
  records[2].pluNumber = 1001;
  const std::vector<std::uint8_t> image = WriteImage(9, records);
  Recorder progress;
  const ConversionOutcome outcome =
      RunConversion(BuiltinCountryRules(), Job(image, 9, 0), progress);
  EXPECT_EQ(outcome.result, kResultMaxPlu);
  EXPECT_EQ(LoadLocalizedString(BuiltinCountryRules(), ResultMessageId(outcome.result)),
            "Maximal PLU count for selected destination type reached.");
  EXPECT_FALSE(ResultShowsErrorIcon(outcome.result));
  const std::vector<PLURecord> written = ReadImage(0, ReadFileBytes(m_dir.Path("out")));
  ASSERT_EQ(written.size(), 1000u);
  EXPECT_EQ(testing::NameOf(written[1]), "Item 2");
  EXPECT_EQ(testing::NameOf(written[2]), "PLU 3");
}

// The result is kResultDone even though no file appears, so a caller cannot take that result as
// proof that a destination exists.
TEST_F(ConversionRunTest, EmptySourceLeavesNoDestination) {
  const std::vector<std::uint8_t> image = {'a', 'b', '\x01'};  // no text at all
  Recorder progress;
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), Job(image, 9, 5), progress).result, kResultDone);
  EXPECT_FALSE(std::filesystem::exists(m_dir.Path("out")));
}

// The directory "missing" does not exist under the temporary one, and the run reports an open
// error instead of creating it.
TEST_F(ConversionRunTest, DestinationThatCannotBeCreated) {
  const std::vector<std::uint8_t> image = WriteImage(9, testing::NumberedRecords(1));
  Recorder progress;
  const ConversionOutcome outcome =
      RunConversion(BuiltinCountryRules(), Job(image, 9, 0, "missing/out"), progress);
  EXPECT_EQ(outcome.result, kResultOpenError);
  EXPECT_EQ(LoadLocalizedString(BuiltinCountryRules(), ResultMessageId(outcome.result)),
            "File open error!!");
  EXPECT_TRUE(ResultShowsErrorIcon(outcome.result));
}

int SupportSeventeen(std::int32_t type, std::int32_t) { return type == 17 ? 1 : -1; }

// The hook accepts type 17, but the module supplies no layout for it. Support alone is not enough:
// the run ends as unsupported before a destination appears.
TEST_F(ConversionRunTest, TypeWithoutLayoutIsUnsupported) {
  CountryRules module;
  module.hooks.ImportSupportedConversion = SupportSeventeen;
  const std::vector<std::uint8_t> image = WriteImage(9, testing::NumberedRecords(2));
  Recorder progress;
  const ConversionOutcome outcome = RunConversion(module, Job(image, 9, 17), progress);
  EXPECT_EQ(outcome.result, kResultUnsupported);
  EXPECT_EQ(LoadLocalizedString(module, ResultMessageId(outcome.result)),
            "Unsupported conversion.");
  EXPECT_FALSE(std::filesystem::exists(m_dir.Path("out")));
}

// A CSV layout of 24 name columns: a record with a long name no longer fits
// the 1024-byte record buffer.
int WideCsvLayout(std::int32_t type, ProtocolEntry* entries, std::int32_t) {
  // Only the destination type of the test below gets this layout; for its source, type 6, the
  // entries stay untouched.
  if (type != 9) return -1;
  entries[0] = ProtocolEntry{kKindText, kFieldPluNumber, 0, 0, 0, kDelimItem, 0xFF, 0xFF, 0, 0};
  for (int i = 1; i <= 24; ++i) {
    entries[i] = ProtocolEntry{kKindWindowsText, kFieldName, 0, 0, 0, kDelimItem, 0, 0, 0, 0};
  }
  entries[25] = ProtocolEntry{kKindText, kFieldStock, 0, 0, 3, kDelimLine, 0, 0, 0, 0};
  // An empty entry closes the list, and the returned 27 counts it: one number column, 24 names,
  // one stock column and this one.
  entries[26] = ProtocolEntry{};
  return 27;
}

TEST_F(ConversionRunTest, CodecFailureIsCriticalAndPublishesNothing) {
  std::vector<PLURecord> records = testing::NumberedRecords(3);
  // The 50-character name repeated in 24 columns takes 1200 characters, more than the buffer's
  // 1024. Record 1, "Item 1", fits easily, yet nothing of it may be published once record 2 fails.
  records[1] = MakeRecord(2, std::string(50, 'L'), 0, 0, "");
  const std::vector<std::uint8_t> image = WriteImage(6, records);
  CountryRules module;
  module.hooks.ImportGetProtocol = WideCsvLayout;
  Recorder progress;
  const ConversionOutcome outcome = RunConversion(module, Job(image, 6, 9), progress);
  EXPECT_EQ(outcome.result, kResultCriticalError);
  EXPECT_EQ(LoadLocalizedString(module, ResultMessageId(outcome.result)),
            "Critical conversion error!!");
  EXPECT_FALSE(std::filesystem::exists(m_dir.Path("out")));
}

// The size limit and the ignored signal belong to a whole process, so the run happens in a forked
// child and the test process keeps its own settings.
TEST_F(ConversionRunTest, FullDiskIsAWriteError) {
  const std::vector<std::uint8_t> image = WriteImage(9, testing::NumberedRecords(20));
  const ConversionJob job = Job(image, 9, 0);
  // The child may write 4 KiB; the 63000-byte destination cannot fit.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process at the limit. When it is ignored, the write call fails
    // with an error instead, which the run can turn into a result.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    Recorder progress;
    // The result travels back as the exit status. _exit skips destructors and exit handlers, so
    // the child does not clean up the temporary directory that the parent still uses.
    _exit(RunConversion(BuiltinCountryRules(), job, progress).result);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to compare.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kResultWriteError);
  EXPECT_EQ(LoadLocalizedString(BuiltinCountryRules(), ResultMessageId(kResultWriteError)),
            "Can Not write to file!!!");
}

TEST_F(ConversionRunTest, NamesAreTranslatedOnceOnEachWay) {
  // In CP850, 0x81 is u with diaeresis, which CP1252 has at 0xFC; 0xB0 is a shading block with no
  // CP1252 counterpart, so it becomes "?".
  PLURecord record = MakeRecord(1, "M\x81sli \xB0", 100, 0, "");
  record.nameFromKind3 = 1;  // already in the DOS character set
  const std::vector<std::uint8_t> dos = WriteImage(0, {record});
  // Shared by all three runs. Its steps pile up, which does no harm as it has no stop limit and
  // they are not checked.
  Recorder progress;
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), Job(dos, 0, 9, "items.csv"), progress).result,
            kResultDone);
  const std::vector<std::uint8_t> csv = ReadFileBytes(m_dir.Path("items.csv"));
  EXPECT_EQ(std::string(csv.begin(), csv.begin() + 10), "1;M\xFCsli ?;");  // CP850 to CP1252

  // The source is the CSV just written, so the "?" is now an ordinary character and the shading
  // block cannot come back.
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, 0, "back.plu"), progress).result,
            kResultDone);
  const std::vector<PLURecord> back = ReadImage(0, ReadFileBytes(m_dir.Path("back.plu")));
  EXPECT_EQ(testing::NameOf(back[0]), "M\x81sli ?");

  // Between two fields of the same kind nothing is translated, not even to "?".
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), Job(dos, 0, 5, "same.plu"), progress).result,
            kResultDone);
  const std::vector<PLURecord> same = ReadImage(5, ReadFileBytes(m_dir.Path("same.plu")));
  EXPECT_EQ(testing::NameOf(same[0]), "M\x81sli \xB0");
}

// A module whose counts know no bounds.
int32_t CountsWithoutEnd(int32_t, const uint8_t*, uint32_t) { return INT32_MAX; }
// Like the hook above, ignores its arguments and returns 2147483647.
int32_t PaddingWithoutEnd(int32_t, uint32_t) { return INT32_MAX; }

// Answers no format can hold are taken at what the formats can hold, and
// each is named once.
TEST_F(ConversionRunTest, ModuleCountsAreHeldToWhatTheFormatsHold) {
  ModuleHooks hooks;
  hooks.ImportTestPLUs = CountsWithoutEnd;
  hooks.ImportGetNextFinalPLUCount = PaddingWithoutEnd;
  const CountryRules rules = CountryRules::FromHooks(hooks);
  const std::vector<std::uint8_t> csv = WriteImage(9, testing::NumberedRecords(5));
  // The count is cut to the image's size in bytes. The question is asked twice so that the check
  // on the refused answers can show a repeat is not named again.
  EXPECT_EQ(TestPLUs(rules, 9, csv), static_cast<int>(csv.size()));
  EXPECT_EQ(TestPLUs(rules, 9, csv), static_cast<int>(csv.size()));
  EXPECT_EQ(GetNextFinalPLUCount(rules, 0, 5), static_cast<int>(LargestSizeClass()));
  EXPECT_EQ(LargestSizeClass(), 18000u);
  // TakeNew hands over what has gathered since the last call: one entry for each of the two hooks,
  // then nothing.
  const std::vector<std::string> named = rules.refusedAnswers->TakeNew();
  ASSERT_EQ(named.size(), 2u);
  EXPECT_NE(named[0].find("ImportTestPLUs counted 2147483647 records of type 9"),
            std::string::npos);
  EXPECT_TRUE(rules.refusedAnswers->TakeNew().empty());

  // A conversion with them ends, padded at most to that class (type 0 holds
  // PLU numbers up to 1000 only).
  CMemoryTarget memory;
  ConversionJob job = Job(csv, 9, 0);
  job.output = &memory;
  // The count passed in is the byte size, far above the five records present; the run still ends
  // after reading five.
  job.sourceRecordCount = TestPLUs(rules, 9, csv);
  Recorder progress;
  const ConversionOutcome outcome = RunConversion(rules, job, progress);
  EXPECT_EQ(outcome.result, kResultDone);
  EXPECT_EQ(outcome.recordsRead, 5u);
  EXPECT_EQ(outcome.recordsWritten, 1000u);
}

int SelectPairOne(std::uint8_t*) { return 1; }

// Two runs with their own sources, destinations and country rules give the
// same bytes side by side in two threads as one after the other.
TEST_F(ConversionRunTest, RunsInTwoThreadsMatchRunsInTurn) {
  ModuleHooks hooks;
  hooks.ImportStringTable = SelectPairOne;
  const CountryRules central = CountryRules::FromHooks(hooks);
  const CountryRules& western = BuiltinCountryRules();

  std::vector<PLURecord> records = testing::NumberedRecords(900);
  // 0x8A is S with caron in both CP1250 and CP1252. CP852 has that letter at 0xE6, while CP850
  // lacks it, so the output byte shows which map was used.
  for (PLURecord& r : records) r.name[0] = 0x8A;  // differs between the two maps
  const std::vector<std::uint8_t> csv = WriteImage(9, records);
  const std::vector<std::uint8_t> text = WriteImage(6, testing::NumberedRecords(2500));

  // The suffix keeps the files of the two passes apart, so that they can be compared once both are
  // done.
  auto runBoth = [&](const std::string& suffix, bool parallel) {
    const ConversionJob a = Job(csv, 9, 0, "a" + suffix);
    const ConversionJob b = Job(text, 6, 13, "b" + suffix);
    // Starts as a failure, so a run that never stores its result cannot pass. Each thread writes
    // only its own variable and has its own Recorder.
    Result ra = kResultCriticalError;
    Result rb = kResultCriticalError;
    auto first = [&] {
      Recorder progress;
      ra = RunConversion(central, a, progress).result;
    };
    auto second = [&] {
      Recorder progress;
      rb = RunConversion(western, b, progress).result;
    };
    if (parallel) {
      std::thread t1(first);
      std::thread t2(second);
      // Both joins must come before the results are read: they make the threads' writes visible
      // here, and destroying a thread that is still joinable ends the program.
      t1.join();
      t2.join();
    } else {
      first();
      second();
    }
    EXPECT_EQ(ra, kResultDone);
    EXPECT_EQ(rb, kResultDone);
  };
  runBoth(".seq", false);
  runBoth(".par", true);
  EXPECT_EQ(ReadFileBytes(m_dir.Path("a.par")), ReadFileBytes(m_dir.Path("a.seq")));
  EXPECT_EQ(ReadFileBytes(m_dir.Path("b.par")), ReadFileBytes(m_dir.Path("b.seq")));
  // The country rules did reach the run: pair 1 maps 0x8A to the DOS side.
  EXPECT_EQ(ReadFileBytes(m_dir.Path("a.seq"))[5], 0xE6);
}

TEST(ConversionResultTest, MessagesOfEveryCode) {
  struct Case {
    int result;
    const char* message;
  };
  // Codes without a text of their own, here 9 and -1, fall back to the unknown-error message. The
  // texts are compared exactly, so their spelling has to match the string table.
  const Case cases[] = {{kResultReadError, "Can not read from file"},
                        {kResultBadData, "Bad data or corupted file."},
                        {9, "Unknown conversion error!!!"},
                        {-1, "Unknown conversion error!!!"}};
  for (const Case& c : cases) {
    EXPECT_EQ(LoadLocalizedString(BuiltinCountryRules(), ResultMessageId(c.result)), c.message)
        << c.result;
  }
}

}  // namespace
}  // namespace tarvex

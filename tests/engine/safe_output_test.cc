// What a run leaves on disk: the destination is replaced only by a complete
// output, whatever fails on the way, and nothing else is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::MakeRecord;
using testing::NumberedRecords;
using testing::ReadFileBytes;
using testing::ReadFileText;
using testing::TempDir;
using testing::WriteFileText;
using testing::WriteImage;

// Stands for the user's old file. It is not something a conversion writes, so finding it again
// proves that the file was left alone.
constexpr char kPrecious[] = "PRECIOUS\n";

// Stops the run after `stopAfter` records (0: never); or kills the process.
class Stopper : public ConversionObserver {
 public:
  // With the default arguments the observer neither stops nor kills, and such an object can be
  // used for several runs. One that stops keeps its count between runs and serves for one.
  explicit Stopper(std::uint32_t stopAfter = 0, bool kill = false)
      : m_stopAfter(stopAfter), m_kill(kill) {}
  void StepProgress(std::uint32_t position) override {
    // SIGKILL cannot be caught, so the process ends without destructors or other cleanup, as in a
    // crash in the middle of a run.
    if (m_kill && position >= m_stopAfter) ::kill(::getpid(), SIGKILL);
  }
  // Counts the questions and says yes to the one after the limit: with 2, the first two get no and
  // the third gets yes, so two records are written. Limit 0 and kill mode answer no without
  // counting.
  bool StopRequested() override { return m_stopAfter != 0 && !m_kill && ++m_asked > m_stopAfter; }

 private:
  std::uint32_t m_stopAfter;
  bool m_kill;
  std::uint32_t m_asked = 0;
};

class SafeOutputTest : public ::testing::Test {
 protected:
  // Fills in a job from an image in memory to a name in the test's folder. The source path and the
  // output target are left as they are; tests that need others set them afterwards.
  ConversionJob Job(const std::vector<std::uint8_t>& image, int from, int to,
                    const std::string& name = "user.out") {
    ConversionJob job;
    job.sourceImage = image;
    job.sourceType = from;
    job.destinationType = to;
    job.destinationPath = m_dir.Path(name);
    return job;
  }
  // The names in the folder other than `keep`: temporary files left behind.
  std::vector<std::string> Leftovers(const std::vector<std::string>& keep) const {
    // Hidden names are listed too, which matters because the temporary files start with a dot. The
    // order of a directory listing is unspecified, so a caller that compares the whole list has to
    // sort it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir.path())) {
      const std::string name = entry.path().filename().string();
      if (std::find(keep.begin(), keep.end(), name) == keep.end()) names.push_back(name);
    }
    return names;
  }
  // The framework builds a new fixture object for each test, so every test starts with a folder of
  // its own.
  TempDir m_dir;
};

TEST_F(SafeOutputTest, AnExistingDestinationSurvivesATooLargeFirstPlu) {
  // The CSV type can hold this number, while the types in the loop below cannot, so the run fails
  // on its first and only record.
  const std::vector<std::uint8_t> csv = WriteImage(9, {MakeRecord(99999999, "Big", 1, 0, "")});
  for (const int type : {0, 1, 5, 11, 13, 14, 16}) {
    SCOPED_TRACE(type);
    // Written anew in each round, so that damage done by one type cannot hide or cause a failure
    // in the next.
    WriteFileText(m_dir.Path("user.out"), kPrecious);
    Stopper observer;
    EXPECT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, type), observer).result,
              kResultMaxPlu);
    EXPECT_EQ(ReadFileText(m_dir.Path("user.out")), kPrecious);
    EXPECT_TRUE(Leftovers({"user.out"}).empty());
  }
}

TEST_F(SafeOutputTest, AStopBeforeTheFirstRecordKeepsTheOldFile) {
  WriteFileText(m_dir.Path("user.out"), kPrecious);
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(5));
  // Stopper cannot play this part, since its limit 0 means never and 1 already lets a record
  // through.
  class StopAtOnce : public ConversionObserver {
    bool StopRequested() override { return true; }
  } observer;
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, 0), observer).result, kResultStopped);
  EXPECT_EQ(ReadFileText(m_dir.Path("user.out")), kPrecious);
  EXPECT_TRUE(Leftovers({"user.out"}).empty());
}

TEST_F(SafeOutputTest, AStopAndATooLargePluStillPublishTheRecordsBefore) {
  WriteFileText(m_dir.Path("user.out"), kPrecious);
  std::vector<PLURecord> records = NumberedRecords(5);
  // The fourth record is the bad one, so three good ones stand before it.
  records[3].pluNumber = 99999999;
  const std::vector<std::uint8_t> csv = WriteImage(9, records);
  Stopper never;
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, 13), never).result, kResultMaxPlu);
  // A type-13 record has 42 bytes, so the three records before the bad one make 126. A run that
  // ends early this way still replaces the old file with what it has converted.
  EXPECT_EQ(ReadFileBytes(m_dir.Path("user.out")).size(), 3u * 42);

  Stopper afterTwo(2);
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, 13), afterTwo).result, kResultStopped);
  // The file shrinks from 126 to 84 bytes, which shows that the second run replaced the first
  // output and did not add to it.
  EXPECT_EQ(ReadFileBytes(m_dir.Path("user.out")).size(), 2u * 42);
}

TEST_F(SafeOutputTest, DestinationsThatAreNoRegularFilesAreRefused) {
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(2));
  fs::create_directory(m_dir.Path("folder"));
  ASSERT_EQ(::mkfifo(m_dir.Path("fifo").c_str(), 0600), 0);
  for (const char* name : {"folder", "fifo"}) {
    SCOPED_TRACE(name);
    Stopper observer;
    const ConversionOutcome outcome =
        RunConversion(BuiltinCountryRules(), Job(csv, 9, 9, name), observer);
    EXPECT_EQ(outcome.result, kResultOpenError);
    EXPECT_EQ(outcome.failureReason, "not a regular file");
  }
  EXPECT_TRUE(fs::is_directory(m_dir.Path("folder")));
  EXPECT_TRUE(fs::is_fifo(m_dir.Path("fifo")));
  EXPECT_TRUE(Leftovers({"folder", "fifo"}).empty());

  // A file no one may write is kept (root included, who could).
  WriteFileText(m_dir.Path("kept.csv"), kPrecious);
  ::chmod(m_dir.Path("kept.csv").c_str(), 0444);
  Stopper observer;
  const ConversionOutcome kept =
      RunConversion(BuiltinCountryRules(), Job(csv, 9, 9, "kept.csv"), observer);
  EXPECT_EQ(kept.result, kResultOpenError);
  EXPECT_EQ(kept.failureReason, "write-protected: make it writable to replace it");
  EXPECT_EQ(ReadFileText(m_dir.Path("kept.csv")), kPrecious);
}

TEST_F(SafeOutputTest, ALinkedDestinationIsReplacedWhereItPoints) {
  WriteFileText(m_dir.Path("real.csv"), kPrecious);
  ::chmod(m_dir.Path("real.csv").c_str(), 0640);
  // The target is relative, so it has to be resolved from the folder of the link and not from the
  // working directory.
  fs::create_symlink("real.csv", m_dir.Path("link.csv"));
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(2));
  Stopper observer;
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, 9, "link.csv"), observer).result,
            kResultDone);
  // Renaming the new file onto the link's own name would have replaced the link and left real.csv
  // with its old content.
  EXPECT_TRUE(fs::is_symlink(m_dir.Path("link.csv")));
  // Type 9 into type 9 copies the lines, so the output can be compared with the source byte for
  // byte.
  EXPECT_EQ(ReadFileBytes(m_dir.Path("real.csv")), csv);
  struct stat info;
  ASSERT_EQ(::stat(m_dir.Path("real.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file keeps its permissions
}

TEST_F(SafeOutputTest, TheDefinitionFileMayNotReplaceTheSource) {
  // A source named "head.out" in the folder of a type-18 destination.
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(2));
  testing::WriteFileBytes(m_dir.Path("head.out"), csv);
  ConversionJob job = Job(csv, 9, 18, "data.out");
  // The data comes from the image in memory; the path is given so that the run can tell which file
  // it must not overwrite.
  job.sourcePath = m_dir.Path("head.out");
  // The clash is not with data.out itself but with the definition file head.out that a type-18 run
  // puts beside it.
  EXPECT_TRUE(WritesOverSource(BuiltinCountryRules(), job));
  Stopper observer;
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), job, observer).result, kResultOpenError);
  EXPECT_EQ(ReadFileBytes(m_dir.Path("head.out")), csv);
  // The run is refused as a whole: without its definition file, the data file is not written
  // either.
  EXPECT_FALSE(fs::exists(m_dir.Path("data.out")));

  job.sourcePath = m_dir.Path("elsewhere.csv");
  EXPECT_FALSE(WritesOverSource(BuiltinCountryRules(), job));
  job.destinationType = 9;  // writes no definition file
  job.sourcePath = m_dir.Path("head.out");
  EXPECT_FALSE(WritesOverSource(BuiltinCountryRules(), job));
}

TEST_F(SafeOutputTest, TwoRunsIntoOnePathLeaveOneWholeOutput) {
  const std::vector<std::uint8_t> a = WriteImage(9, NumberedRecords(3000));
  std::vector<PLURecord> other = NumberedRecords(2000);
  // The two outputs differ in both length and price, so a file mixed from the two runs would match
  // neither expected image.
  for (PLURecord& r : other) r.price = 777;
  const std::vector<std::uint8_t> b = WriteImage(9, other);
  const std::vector<std::uint8_t> expectedA = a;  // CSV to CSV copies the lines
  const std::vector<std::uint8_t> expectedB = b;
  for (int round = 0; round < 10; ++round) {
    // Starts from a failure value, so that a run which did not deliver its result cannot pass as
    // done.
    Result ra = kResultCriticalError;
    Result rb = kResultCriticalError;
    // Each thread has its own job and observer and writes to a result of its own. What the two
    // runs share is the destination path.
    std::thread first([&] {
      Stopper observer;
      ra = RunConversion(BuiltinCountryRules(), Job(a, 9, 9, "shared.csv"), observer).result;
    });
    std::thread second([&] {
      Stopper observer;
      rb = RunConversion(BuiltinCountryRules(), Job(b, 9, 9, "shared.csv"), observer).result;
    });
    // Both threads must have ended before the results and the file are read, or the checks would
    // race with them.
    first.join();
    second.join();
    EXPECT_EQ(ra, kResultDone);
    EXPECT_EQ(rb, kResultDone);
    const std::vector<std::uint8_t> written = ReadFileBytes(m_dir.Path("shared.csv"));
    // Either run may come last and win. What counts is that the file is one complete output, and
    // that losing is not reported as an error.
    EXPECT_TRUE(written == expectedA || written == expectedB) << "round " << round;
  }
  EXPECT_TRUE(Leftovers({"shared.csv"}).empty());
}

// A child process runs the job and ends as `ending` makes it end.
int RunInChild(const ConversionJob& job, std::uint32_t killAfter, rlim_t fileSizeLimit) {
  // The limit and the kill apply to the child alone, so the test process survives to look at the
  // folder.
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal ends a process that writes past its file-size limit. Ignored, it lets
    // the write fail with an error that the run can report.
    signal(SIGXFSZ, SIG_IGN);
    if (fileSizeLimit) {
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    Stopper observer(killAfter, killAfter != 0);
    // The result travels as the exit status. _exit runs no destructors and no exit handlers, so
    // the child does not remove the temporary folder that its parent still needs.
    _exit(RunConversion(BuiltinCountryRules(), job, observer).result);
  }
  int status = 0;
  // This is the raw wait status; callers take it apart with WIFEXITED, WEXITSTATUS and
  // WIFSIGNALED.
  waitpid(child, &status, 0);
  return status;
}

TEST_F(SafeOutputTest, NoPartialFileEverStandsUnderTheDestinationName) {
  // 3000 records of 42 bytes make 126000 bytes, far beyond the 4096-byte limit used first, and the
  // kill at record 1500 falls in the middle.
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(3000));
  // A full disk (file-size limit).
  int status = RunInChild(Job(csv, 9, 13, "limited.plu"), 0, 4096);
  // A normal exit shows that the failed write came back as a result and did not bring the process
  // down.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kResultWriteError);
  EXPECT_FALSE(fs::exists(m_dir.Path("limited.plu")));
  EXPECT_TRUE(Leftovers({}).empty());

  // Killed half-way: at most a hidden temporary file can remain (none where
  // the file system has unnamed ones), never the real name; the next run
  // into the folder removes it.
  WriteFileText(m_dir.Path("killed.plu"), kPrecious);
  status = RunInChild(Job(csv, 9, 13, "killed.plu"), 1500, 0);
  // Makes sure the child really was killed. Had it finished, the checks below would say nothing
  // about an interrupted run.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFileText(m_dir.Path("killed.plu")), kPrecious);
  for (const std::string& name : Leftovers({"killed.plu"})) {
    // rfind with position 0 can match at the start alone, so this tests for the prefix.
    EXPECT_EQ(name.rfind(".tarvex-", 0), 0u) << name;
  }
}

// A process id that no process has: a child's, once it has been waited for.
pid_t DeadProcessId() {
  // The wait matters: until it is waited for, an ended child remains as a zombie and its id still
  // counts as existing.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SafeOutputTest, TemporaryFilesOfDeadProcessesAreRemoved) {
  // The name carries the id of the process that made the file, and that id decides whether the
  // file is stale.
  const std::string stale = ".tarvex-" + std::to_string(DeadProcessId()) + "-abcdef";
  const std::string live = ".tarvex-" + std::to_string(::getpid() == 1 ? 2 : 1) + "-abcdef";
  // Two of the names must stay whatever processes exist: ".tarvex-notes" has the prefix but no
  // process id, and ".x" lacks the prefix.
  for (const std::string& name : {stale, live, std::string(".tarvex-notes"), std::string(".x")}) {
    WriteFileText(m_dir.Path(name), kPrecious);
  }
  CFileTarget target;  // a fresh target looks at the folder once
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(2));
  ConversionJob job = Job(csv, 9, 13);
  job.output = &target;
  Stopper observer;
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), job, observer).result, kResultDone);
  std::vector<std::string> left = Leftovers({"user.out"});
  // Sorting gives the order expected below, where '1' comes before 'n' and ".t" before ".x".
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{live, ".tarvex-notes", ".x"}));
}

// The permissions a new file gets come from the umask, applied by the
// system; a replaced file keeps its own, but setuid and setgid only when
// it keeps its owner; any name the file system allows works.
TEST_F(SafeOutputTest, PermissionsFollowTheUmaskAndNeverGrantAnotherOwnersRights) {
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(2));
  Stopper observer;
  // The umask belongs to the whole process. It is put back straight after the run and before the
  // next ASSERT, which could leave the test early.
  const mode_t old = ::umask(077);
  const Result made =
      RunConversion(BuiltinCountryRules(), Job(csv, 9, 13, "new.plu"), observer).result;
  ::umask(old);
  ASSERT_EQ(made, kResultDone);
  struct stat info;
  ASSERT_EQ(::stat(m_dir.Path("new.plu").c_str(), &info), 0);
  // A new file asks for 0666, and the umask 077 takes away the rights of group and others, which
  // leaves 0600. The mask 07777 brings the setuid, setgid and sticky bits into the comparison.
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // 255 bytes is the usual limit for a file name, so a temporary name made by lengthening the
  // destination's name would not fit.
  const std::string longName(255, 'n');
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, 13, longName), observer).result,
            kResultDone);
  EXPECT_EQ(ReadFileBytes(m_dir.Path(longName)).size(), 2u * 42);

  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  struct Case {
    uid_t owner;
    mode_t before;
    mode_t after;
  };
  // The run as root gives the new file to user 0. For a file of user 65534 the bits 06000 must go,
  // so 06777 becomes 0777; a file root already owned keeps 06755; and 0640 has no such bits to
  // lose.
  const Case cases[] = {{65534, 06777, 0777}, {0, 06755, 06755}, {65534, 0640, 0640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    WriteFileText(m_dir.Path("user.out"), kPrecious);
    // The owner is set before the mode, since chown may clear the setuid and setgid bits.
    ASSERT_EQ(::chown(m_dir.Path("user.out").c_str(), c.owner, 0), 0);
    ASSERT_EQ(::chmod(m_dir.Path("user.out").c_str(), c.before), 0);
    ASSERT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, 13), observer).result, kResultDone);
    ASSERT_EQ(::stat(m_dir.Path("user.out").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after);
    EXPECT_EQ(info.st_uid, 0u);
  }
}

// A link is followed only where following it is safe: not a link to no
// file, and not one another user planted in a world-writable sticky folder.
TEST_F(SafeOutputTest, LinksThatAreNotSafeToFollowAreRefused) {
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(2));
  Stopper observer;
  fs::create_symlink("missing.plu", m_dir.Path("dangling.plu"));
  ConversionOutcome outcome =
      RunConversion(BuiltinCountryRules(), Job(csv, 9, 13, "dangling.plu"), observer);
  EXPECT_EQ(outcome.result, kResultOpenError);
  EXPECT_EQ(outcome.failureReason, "a symbolic link to a file that does not exist");
  EXPECT_TRUE(fs::is_symlink(m_dir.Path("dangling.plu")));
  // Following the link would have created this file; the refusal leaves both the link and the
  // missing target as they were.
  EXPECT_FALSE(fs::exists(m_dir.Path("missing.plu")));

  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root";
  // A private file, and a shared sticky folder where user 65534 plants links.
  WriteFileText(m_dir.Path("private.plu"), kPrecious);
  const std::string shared = m_dir.Path("shared");
  fs::create_directory(shared);
  // Mode 01777 is that of /tmp: everyone may create entries, and the sticky bit keeps users from
  // removing those of others.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  struct Case {
    uid_t linkOwner;
    uid_t folderOwner;
    bool followed;
  };
  // The link is followed when it belongs to the user running the conversion, here root, or to the
  // owner of the folder. The first case is neither, so it is refused.
  const Case cases[] = {{65534, 0, false}, {0, 0, true}, {65534, 65534, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.linkOwner) + " in a folder of " + std::to_string(c.folderOwner));
    WriteFileText(m_dir.Path("private.plu"), kPrecious);
    // The link of the round before has to go first, as creating a link under an existing name
    // fails. Removing it does not touch the file it points to.
    fs::remove(shared + "/out.plu");
    fs::create_symlink(m_dir.Path("private.plu"), shared + "/out.plu");
    // lchown changes the link itself; chown would follow it and give away private.plu instead.
    ASSERT_EQ(::lchown((shared + "/out.plu").c_str(), c.linkOwner, 0), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
    outcome = RunConversion(BuiltinCountryRules(), Job(csv, 9, 13, "shared/out.plu"), observer);
    if (c.followed) {
      EXPECT_EQ(outcome.result, kResultDone);
      EXPECT_EQ(ReadFileBytes(m_dir.Path("private.plu")).size(), 2u * 42);
    } else {
      EXPECT_EQ(outcome.result, kResultOpenError);
      EXPECT_EQ(outcome.failureReason,
                "a symbolic link in a shared folder that belongs to another user");
      EXPECT_EQ(ReadFileText(m_dir.Path("private.plu")), kPrecious);
    }
    // Followed or refused, the link itself stays in place.
    EXPECT_TRUE(fs::is_symlink(shared + "/out.plu"));
  }
}

// A folder another user made in a world-writable sticky folder is not
// written into, nor through a link planted in it, however deep the
// destination lies below it; this user's own folder there is.
TEST_F(SafeOutputTest, FoldersOfAnotherUserInASharedFolderAreNotWrittenInto) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root";
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(2));
  Stopper observer;
  const std::string shared = m_dir.Path("shared");
  fs::create_directories(shared + "/theirs/deeper");
  fs::create_directory(shared + "/mine");
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chown((shared + "/theirs").c_str(), 65534, 65534), 0);
  WriteFileText(m_dir.Path("private.plu"), kPrecious);
  fs::create_symlink(m_dir.Path("private.plu"), shared + "/theirs/link.plu");
  const std::pair<const char*, bool> cases[] = {
      {"shared/theirs/new.plu", false},
      {"shared/theirs/link.plu", false},
      {"shared/theirs/deeper/new.plu", false},
      {"shared/mine/new.plu", true},
  };
  for (const auto& [path, written] : cases) {
    SCOPED_TRACE(path);
    const ConversionOutcome outcome =
        RunConversion(BuiltinCountryRules(), Job(csv, 9, 13, path), observer);
    if (written) {
      EXPECT_EQ(outcome.result, kResultDone);
      EXPECT_TRUE(fs::exists(m_dir.Path(path)));
    } else {
      EXPECT_EQ(outcome.result, kResultOpenError);
      EXPECT_EQ(outcome.failureReason, "a folder in a shared folder that belongs to another user");
      EXPECT_FALSE(fs::exists(m_dir.Path(path)) && !fs::is_symlink(m_dir.Path(path)));
    }
  }
  EXPECT_EQ(ReadFileText(m_dir.Path("private.plu")), kPrecious);
  // Through a link of this user's own that points into their folder, too.
  fs::create_symlink(shared + "/theirs/new.plu", m_dir.Path("mine.plu"));
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), Job(csv, 9, 13, "mine.plu"), observer).result,
            kResultOpenError);
}

// A file system whose `failAt`-th call (counting every write, sync, close and
// rename of an output) fails with ENOSPC.
class FailingFileSystem : public CFileSystem {
 public:
  // `named`: as a file system without unnamed files, whose temporary files
  // have names from the start.
  explicit FailingFileSystem(int failAt, bool named = false) : m_failAt(failAt), m_named(named) {}
  // With named set, it reports what a system without unnamed files reports, so the target has to
  // take its other path. This call is not counted as one that can fail.
  int OpenUnnamed(int dir) override {
    if (!m_named) return CFileSystem::OpenUnnamed(dir);
    errno = EOPNOTSUPP;
    return -1;
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return Fails() ? -1 : CFileSystem::Write(fd, data, size);
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    return Fails() ? -1 : CFileSystem::WriteAt(fd, data, size, offset);
  }
  int Sync(int fd) override { return Fails() ? -1 : CFileSystem::Sync(fd); }
  int Close(int fd) override {
    // A close that fails still releases the descriptor, as close(2) does.
    const bool fail = Fails();
    const int result = CFileSystem::Close(fd);
    // The error is set after the real close, which may change errno itself. It replaces the ENOSPC
    // set by Fails, so a failing close reports EIO.
    if (fail) errno = EIO;
    return fail ? -1 : result;
  }
  // Rename and Link both give a finished file its name, so both go through Publishing, which notes
  // when the first of them happens.
  int Rename(int dir, const char* from, const char* to) override {
    return Publishing() ? -1 : CFileSystem::Rename(dir, from, to);
  }
  int Link(int fd, int dir, const char* name) override {
    return Publishing() ? -1 : CFileSystem::Link(fd, dir, name);
  }
  // Read after a run without failures, this is the highest call number worth failing.
  int Calls() const { return m_calls; }
  // The number of the first rename or link call, 0 while there was none.
  int FirstPublishing() const { return m_firstPublishing; }

 private:
  bool Publishing() {
    const bool fails = Fails();
    // Fails has already counted this call, so m_calls is its own number, starting from 1. Later
    // calls leave the value alone.
    if (m_firstPublishing == 0) m_firstPublishing = m_calls;
    return fails;
  }
  bool Fails() {
    // Counting starts at 1, so a failAt of 0 matches no call and the object merely counts. One
    // call fails and those after it work again, which lets the cleanup after a failure succeed.
    if (++m_calls != m_failAt) return false;
    errno = ENOSPC;
    return true;
  }
  int m_failAt;
  bool m_named;
  int m_calls = 0;
  int m_firstPublishing = 0;
};

struct FaultCase {
  int from;
  int to;
  int records;
};

TEST_F(SafeOutputTest, EveryFailingCallLeavesTheOldDestinationAndNoTemporaryFile) {
  const FaultCase cases[] = {
      {9, 9, 3000},  // text, several buffers
      {9, 0, 10},    // padded to its size class
      {9, 5, 10},    // padded, with a count trailer
      {9, 13, 20},   // whole records
      {9, 18, 5},    // with "head.out"
      {9, 19, 5},    // header patched at the end
      {19, 17, 5},   // the OrvikB export
  };
  for (const bool named : {false, true})
    for (const FaultCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) +
                   (named ? ", named temporary files" : ""));
      const std::vector<std::uint8_t> source = WriteImage(c.from, NumberedRecords(c.records));
      // A first run without failures finds out how many calls there are, and its output serves as
      // the model for the last check of this case.
      FailingFileSystem counting(0, named);
      CFileTarget countingTarget(counting);
      ConversionJob job = Job(source, c.from, c.to, "user.out");
      job.output = &countingTarget;
      Stopper observer;
      ASSERT_EQ(RunConversion(BuiltinCountryRules(), job, observer).result, kResultDone);
      const int calls = counting.Calls();
      // Guards against a target that bypasses the counting file system, which would leave the loop
      // below with nothing to test.
      ASSERT_GT(calls, 2);
      const std::vector<std::uint8_t> good = ReadFileBytes(m_dir.Path("user.out"));
      // Tells whether this type writes a definition file; head.out is removed at the end of each
      // case so that an old one cannot be mistaken for it.
      const bool definition = fs::exists(m_dir.Path("head.out"));

      for (int failAt = 1; failAt <= calls; ++failAt) {
        SCOPED_TRACE(failAt);
        // The old files are put back for each call number, as an earlier round may have replaced
        // head.out.
        WriteFileText(m_dir.Path("user.out"), kPrecious);
        if (definition) WriteFileText(m_dir.Path("head.out"), kPrecious);
        FailingFileSystem failing(failAt, named);
        CFileTarget target(failing);
        job.output = &target;
        const ConversionOutcome outcome = RunConversion(BuiltinCountryRules(), job, observer);
        EXPECT_EQ(outcome.result, kResultWriteError);
        EXPECT_FALSE(outcome.failureReason.empty());
        // This has to hold even when the last counted call fails, so no step that can fail may
        // come after the destination has got its name.
        EXPECT_EQ(ReadFileText(m_dir.Path("user.out")), kPrecious);
        // Every file is written and synced before the first is renamed: only a
        // failure between the renames leaves a new definition file.
        if (definition && failAt <= counting.FirstPublishing()) {
          // Up to and including the first publishing call nothing has been renamed yet. If that is
          // call 8, failures at 1 to 8 must leave the old text, while from 9 on head.out may
          // already be the new one.
          EXPECT_EQ(ReadFileText(m_dir.Path("head.out")), kPrecious);
        }
        EXPECT_TRUE(Leftovers({"user.out", "head.out"}).empty());
      }
      // And without a failure, the same bytes as before.
      FailingFileSystem never(0, named);
      CFileTarget neverFailing(never);
      job.output = &neverFailing;
      ASSERT_EQ(RunConversion(BuiltinCountryRules(), job, observer).result, kResultDone);
      EXPECT_EQ(ReadFileBytes(m_dir.Path("user.out")), good);
      fs::remove(m_dir.Path("head.out"));
    }
}

TEST_F(SafeOutputTest, AWriteFailureIsNotHiddenByATooLargePlu) {
  std::vector<PLURecord> records = NumberedRecords(10);
  // The bad number comes eleventh, after ten good records, so this run meets both a write failure
  // and a number that is too large.
  records.push_back(MakeRecord(99999999, "Big", 1, 0, ""));
  const std::vector<std::uint8_t> csv = WriteImage(9, records);
  FailingFileSystem failing(1);  // the first write of the destination
  CFileTarget target(failing);
  ConversionJob job = Job(csv, 9, 0);
  job.output = &target;
  Stopper observer;
  // Reporting the number would suggest that the ten records before it had been published, as they
  // are when writing works, so the write error takes precedence.
  EXPECT_EQ(RunConversion(BuiltinCountryRules(), job, observer).result, kResultWriteError);
  EXPECT_FALSE(fs::exists(m_dir.Path("user.out")));
}

TEST(MemoryTargetTest, RunsWriteNothingToDisk) {
  const std::vector<std::uint8_t> csv = WriteImage(9, NumberedRecords(3));
  CMemoryTarget memory;
  ConversionJob job;
  job.sourceImage = csv;
  job.sourceType = 9;
  job.destinationType = 18;
  // No folder "out" is created for this run: the path serves as the key under which the memory
  // target keeps the file.
  job.destinationPath = "out/data.out";
  job.output = &memory;
  ConversionObserver observer;
  ASSERT_EQ(RunConversion(BuiltinCountryRules(), job, observer).result, kResultDone);
  // Two files, data.out and its definition file, which is named beside the destination just as on
  // disk.
  EXPECT_EQ(memory.Files().size(), 2u);
  EXPECT_EQ(memory.Files().count("out/head.out"), 1u);
  EXPECT_FALSE(fs::exists("out/data.out"));
}

}  // namespace
}  // namespace tarvex

/*
 * Checks what the catalogue answers about each conversion type: its directions, record length,
 * record count of an image, size class, methods and protocol layout. The first half uses the
 * built-in rules; the second binds hooks in a CountryRules object and checks how their answers
 * combine with the built-in ones. In general -1 from a hook means the built-in answer applies,
 * while other values are taken as they are or carry a special signal. Hooks that record calls or
 * follow a script share globals with the tests, so those must be reset before each use.
 */
#include "engine/catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/builtin_layouts.h"

namespace tarvex {
namespace {

// The iterator range copies the full length of the string, including any NUL inside it.
std::vector<std::uint8_t> Image(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A type-5 image: `records` records of 74 bytes, then a 16-bit trailer.
std::vector<std::uint8_t> Type5Image(std::size_t records, std::uint16_t trailer) {
  std::vector<std::uint8_t> image(74 * records, ' ');
  // The trailer is stored low byte first: 2100 is 0x0834 and becomes 0x34, 0x08.
  image.push_back(static_cast<std::uint8_t>(trailer & 0xFF));
  image.push_back(static_cast<std::uint8_t>(trailer >> 8));
  return image;
}

TEST(CatalogueTest, BuiltInDirections) {
  struct Case {
    int type;
    bool source;
    bool destination;
  };
  // Types 2 and 4 are sources only, 18 and 19 destinations only, and 10 and 17 neither. 20 and -1
  // lie just outside the valid range.
  const Case cases[] = {{0, true, true},   {2, true, false},   {4, true, false},
                        {5, true, true},   {9, true, true},    {10, false, false},
                        {16, true, true},  {17, false, false}, {18, false, true},
                        {19, false, true}, {20, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SupportedConversion(BuiltinCountryRules(), c.type, kAsSource), c.source) << c.type;
    EXPECT_EQ(SupportedConversion(BuiltinCountryRules(), c.type, kAsDestination), c.destination)
        << c.type;
  }
}

TEST(CatalogueTest, RecordLengthsNeedSourceSupport) {
  EXPECT_EQ(GetPLUlen(BuiltinCountryRules(), 0), 63);
  EXPECT_EQ(GetPLUlen(BuiltinCountryRules(), 5), 74);
  // A text source has no fixed record length and reports 0, which differs from the -1 of a type
  // that is no source.
  EXPECT_EQ(GetPLUlen(BuiltinCountryRules(), 9), 0);
  EXPECT_EQ(GetPLUlen(BuiltinCountryRules(), 16), 38);
  for (int type : {10, 17, 18, 19, 20, -1})
    EXPECT_EQ(GetPLUlen(BuiltinCountryRules(), type), -1) << type;
}

struct SizeCase {
  int type;
  std::size_t size;
  int records;
};

TEST(CatalogueTest, FixedFormatsAcceptOnlyTheirSizeClasses) {
  // Being a multiple of the record length is not enough. For type 0, 63000 bytes are 1000 records
  // of 63, but 63063 bytes are 1001 whole records and still count as 0 because no size class has
  // that count.
  const SizeCase cases[] = {
      {0, 63000, 1000},    {0, 62999, 0},     {0, 63063, 0},      {1, 145700, 3100},
      {1, 47, 0},          {2, 151200, 2400}, {2, 630000, 10000}, {2, 63000, 0},
      {3, 153600, 2400},   {3, 384000, 6000}, {3, 640000, 10000}, {4, 639000, 9000},
      {4, 1278000, 18000}, {4, 71, 0},        {0, 0, 0},
  };
  for (const SizeCase& c : cases) {
    const std::vector<std::uint8_t> image(c.size, ' ');
    EXPECT_EQ(TestPLUs(BuiltinCountryRules(), c.type, image), c.records)
        << c.type << " size " << c.size;
  }
}

TEST(CatalogueTest, CountTrailerMustMatchTheRecords) {
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 5, Type5Image(3, 3)), 3);
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 5, Type5Image(3, 4)), 0);
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 5, Type5Image(2100, 2100)), 2100);
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 5, Type5Image(0, 0)), 0);
  // Removing a byte from the front leaves the trailer at 3 but only 221 bytes of records, which is
  // no multiple of 74.
  std::vector<std::uint8_t> oneByteShort = Type5Image(3, 3);
  oneByteShort.erase(oneByteShort.begin());
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 5, oneByteShort), 0);
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 5, {}), 0);
}

TEST(CatalogueTest, TextFormatsCountTheLinesOfCleanText) {
  struct Case {
    // A std::string is needed so that a case with an explicit length can keep its embedded NUL; a
    // plain literal would end there.
    std::string text;
    int records;
  };
  const Case cases[] = {
      {"1;a\r\n2;b\r\n", 2},
      {"1;a\r2;b\r", 2},
      {"1;a\n2;b\n", 2},        // Linux line ends
      {"1;a\r\n2;b", 2},        // a last line without a line end is a line too
      {"1;a\n2;b\n\n", 3},      // an empty line counts as before
      {"1\ta\n\r", 2},          // LF then CR: two line ends
      {"caf\xE9 \xC8\r\n", 1},  // bytes 0x80-0xFE are text
      {"1;a\r\n\f", 0},         // form feed
      {"1;a\r\n\xFF", 0},
      {std::string("1;a\r\n\0", 6), 0},
      {"\x1A\r\n", 0},  // DOS end-of-file mark
      {"", 0},
  };
  for (const Case& c : cases) {
    // Types 6 to 9 must all give the same count, so each text runs through every one of them.
    for (int type = 6; type <= 9; ++type) {
      EXPECT_EQ(TestPLUs(BuiltinCountryRules(), type, Image(c.text)), c.records)
          << type << " " << c.text;
    }
  }
}

// The line count skips plain text a word at a time: every arrangement of
// line ends, tabs and refused bytes around the word boundaries must count as
// the byte-by-byte rule above does.
TEST(CatalogueTest, TextLineCountAgreesWithTheByteRuleAtEveryAlignment) {
  // Plain reference version of the counting rule. open remembers whether text has followed the
  // last line end, so "1;a\r\n2;b" gives one line at the CR LF and one more at the end.
  auto byByte = [](const std::vector<std::uint8_t>& image) {
    int lines = 0;
    bool open = false;
    for (std::size_t i = 0; i < image.size(); ++i) {
      const std::uint8_t b = image[i];
      if (b == '\r' || b == '\n') {
        ++lines;
        open = false;
        // Skips the LF of a CR LF pair so that it counts once. LF followed by CR is not a pair and
        // stays two line ends.
        if (b == '\r' && i + 1 < image.size() && image[i + 1] == '\n') ++i;
      } else if ((b < 0x20 && b != '\t') || b == 0xFF) {
        // One refused byte voids the whole image, whatever was counted before it.
        return 0;
      } else {
        open = true;
      }
    }
    return lines + (open ? 1 : 0);
  };
  // The values sit on both sides of each limit: 0x1F is refused and 0x20 accepted, 0xFE accepted
  // and 0xFF refused. 0x7F and 0x80 differ in the top bit, which a word-wide test could easily get
  // wrong.
  const std::uint8_t alphabet[] = {'a', '\r', '\n', '\t', 0x01, 0x1F, 0x20, 0x7F, 0x80, 0xFE, 0xFF};
  // The fixed seed makes every run produce the same images, so a failure can be repeated.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 20000; ++round) {
    seed = seed * 1103515245u + 12345u;
    // Lengths run from 0 to 80, which covers the empty image and many different tails after the
    // last whole word. The upper half of the seed is used because the low bits of such a generator
    // repeat quickly.
    std::vector<std::uint8_t> image((seed >> 16) % 81, 'x');
    for (std::uint8_t& byte : image) {
      seed = seed * 1103515245u + 12345u;
      // Mostly plain text, so that whole words are skipped too.
      const std::uint32_t pick = (seed >> 16) % 64;
      // 11 of the 64 picks replace the byte; the others leave the 'x' in place.
      if (pick < std::size(alphabet)) byte = alphabet[pick];
    }
    // ASSERT stops at the first mismatch instead of reporting thousands of rounds.
    ASSERT_EQ(TestPLUs(BuiltinCountryRules(), 9, image), byByte(image))
        << std::string(image.begin(), image.end());
  }
}

TEST(CatalogueTest, RegisterImagesAreWholeRecords) {
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 11, std::vector<std::uint8_t>(46 * 7)), 7);
  // One byte beyond seven records makes the image invalid; the remainder is not ignored in favour
  // of 7.
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 13, std::vector<std::uint8_t>(42 * 7 + 1)), 0);
  EXPECT_EQ(TestPLUs(BuiltinCountryRules(), 16, std::vector<std::uint8_t>(38)), 1);
  for (int type = 11; type <= 16; ++type)
    EXPECT_EQ(TestPLUs(BuiltinCountryRules(), type, {}), 0) << type;
}

TEST(CatalogueTest, TypesThatAreNoSourceCountZero) {
  const std::vector<std::uint8_t> image(94 + 56, 0);
  // The answer is 0 and not an error value, for types outside the range as well as for known ones
  // that cannot be read.
  for (int type : {10, 17, 18, 19, 20, 255, -1})
    EXPECT_EQ(TestPLUs(BuiltinCountryRules(), type, image), 0) << type;
}

TEST(CatalogueTest, DefaultFileMasks) {
  EXPECT_EQ(DefaultFileMask(0), "*.plu");
  EXPECT_EQ(DefaultFileMask(5), "*.plu");
  EXPECT_EQ(DefaultFileMask(8), "*.prs");
  EXPECT_EQ(DefaultFileMask(9), "*.csv");
  // Types 10 and 17 have a mask although the built-in rules support them in neither direction.
  // Only types outside the range get an empty string.
  EXPECT_EQ(DefaultFileMask(10), "PLU___PR.000");
  EXPECT_EQ(DefaultFileMask(16), "PLU___PR.000");
  EXPECT_EQ(DefaultFileMask(17), "*.csv");
  EXPECT_EQ(DefaultFileMask(18), "data.out");
  EXPECT_EQ(DefaultFileMask(19), "*.plu");
  EXPECT_EQ(DefaultFileMask(20), "");
  EXPECT_EQ(DefaultFileMask(-1), "");
}

TEST(CatalogueTest, MethodsOfDestinations) {
  // Both arrays are indexed by type, so a new conversion type needs an entry in each or the loop
  // reads past their ends.
  const int initialize[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4};
  const int finalize[] = {1, 1, 1, 1, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 4};
  for (int type = 0; type < kConversionTypeCount; ++type) {
    EXPECT_EQ(InitializeMethod(BuiltinCountryRules(), type), initialize[type]) << type;
    EXPECT_EQ(FinalizeMethod(BuiltinCountryRules(), type), finalize[type]) << type;
  }
  // -1 marks an unknown type, while 0 is a valid method number.
  EXPECT_EQ(InitializeMethod(BuiltinCountryRules(), -1), -1);
  EXPECT_EQ(InitializeMethod(BuiltinCountryRules(), 20), -1);
  EXPECT_EQ(FinalizeMethod(BuiltinCountryRules(), 20), -1);
}

TEST(CatalogueTest, SizeClassesCompareCountsAsUnsigned) {
  struct Case {
    int type;
    std::uint32_t count;
    int target;
  };
  // The target is the smallest class that holds the count, so type 5 turns 2401 into 6000. -1
  // means no class is large enough, and 0 means the type gives no count at all. Types 6 and 16
  // have no classes and return the count itself. 0xFFFFFFFF would pass as -1 in a signed
  // comparison and wrongly get the class 1000.
  const Case cases[] = {
      {0, 0, 1000},     {0, 1000, 1000},      {0, 1001, -1},   {1, 3100, 3100},  {2, 2400, 2400},
      {2, 2401, 10000}, {2, 10001, -1},       {3, 6000, 6000}, {3, 6001, 10000}, {4, 9001, 18000},
      {5, 2100, 2100},  {5, 2101, 2400},      {5, 2401, 6000}, {5, 9000, 9000},  {5, 10001, 18000},
      {5, 18001, -1},   {0, 0xFFFFFFFFu, -1}, {6, 123, 123},   {16, 7, 7},       {10, 5, 0},
      {17, 5, 0},       {18, 5, 0},           {19, 5, 0},      {-1, 5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetNextFinalPLUCount(BuiltinCountryRules(), c.type, c.count), c.target)
        << c.type << " " << c.count;
  }
}

TEST(CatalogueTest, BuiltInProtocols) {
  ProtocolEntry buffer[kProtocolBufferEntries];
  EXPECT_EQ(GetProtocol(BuiltinCountryRules(), 0, buffer, kProtocolBufferEntries), 18);
  // The returned count includes the terminator: entry 17 is the 18th, with kind 0 and the record
  // length of 63 as its width.
  EXPECT_EQ(buffer[17].kind, 0);
  EXPECT_EQ(buffer[17].width, 63);

  ProtocolEntry other[kProtocolBufferEntries];
  EXPECT_EQ(GetProtocol(BuiltinCountryRules(), 11, buffer, kProtocolBufferEntries), 19);
  EXPECT_EQ(GetProtocol(BuiltinCountryRules(), 12, other, kProtocolBufferEntries), 19);
  // The whole buffers are compared and other was never initialised, so GetProtocol must also set
  // the entries after the 19 it reports.
  EXPECT_EQ(std::memcmp(buffer, other, sizeof buffer), 0);

  // -3 stands for a known type without a layout, -2 for a type outside the range.
  EXPECT_EQ(GetProtocol(BuiltinCountryRules(), 10, buffer, kProtocolBufferEntries), -3);
  EXPECT_EQ(GetProtocol(BuiltinCountryRules(), 17, buffer, kProtocolBufferEntries), -3);
  EXPECT_EQ(GetProtocol(BuiltinCountryRules(), 20, buffer, kProtocolBufferEntries), -2);
}

TEST(CatalogueTest, TooSmallCapacityClearsTheBufferAndFails) {
  ProtocolEntry buffer[8];
  // The non-zero fill shows which entries the call touches. Exactly the five within the given
  // capacity must be cleared, and entry 5 must keep its pattern.
  std::memset(buffer, 0x77, sizeof buffer);
  EXPECT_EQ(GetProtocol(BuiltinCountryRules(), 0, buffer, 5), -1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buffer[i].kind, 0) << i;
  EXPECT_EQ(buffer[5].kind, 0x77);
}

// --- With a country module -------------------------------------------------

int RefuseTypeZero(int32_t type, int32_t) { return type == 0 ? 0 : -1; }
// 2 is neither a yes nor the -1 that asks for the built-in answer, so it has to count as a
// refusal.
int AnswerTwo(int32_t, int32_t) { return 2; }

TEST(CatalogueModuleTest, SupportIsExactlyOne) {
  CountryRules module;
  module.hooks.ImportSupportedConversion = RefuseTypeZero;
  EXPECT_FALSE(SupportedConversion(module, 0, kAsSource));
  EXPECT_FALSE(SupportedConversion(module, 0, kAsDestination));
  // The refusal reaches the other functions too: by the built-in rules this image would hold 1000
  // records.
  EXPECT_EQ(TestPLUs(module, 0, std::vector<std::uint8_t>(63000, ' ')), 0);
  EXPECT_EQ(GetPLUlen(module, 0), -1);
  EXPECT_TRUE(SupportedConversion(module, 1, kAsDestination));  // -1: built-in answer

  module.hooks.ImportSupportedConversion = AnswerTwo;
  EXPECT_FALSE(SupportedConversion(module, 1, kAsSource));
}

int SupportAll(int32_t, int32_t) { return 1; }
int LengthZero(int32_t) { return 0; }
// Gives a length only to type 10, which has none built in; every other type falls back through -1.
int Length27(int32_t type) { return type == 10 ? 27 : -1; }

TEST(CatalogueModuleTest, ModuleRecordLengthsDriveTheCounts) {
  CountryRules module;
  module.hooks.ImportGetPLUlen = Length27;
  EXPECT_EQ(GetPLUlen(module, 10), 27);  // asked before the support test
  module.hooks.ImportSupportedConversion = SupportAll;
  // With the support hook bound, type 10 becomes a source and 108 bytes divide into 4 records of
  // 27.
  EXPECT_EQ(TestPLUs(module, 10, std::vector<std::uint8_t>(27 * 4)), 4);
  EXPECT_EQ(TestPLUs(module, 17, std::vector<std::uint8_t>(10)), -1);  // a source, but untestable

  // A length of 0 cannot divide an image: no records.
  module.hooks.ImportGetPLUlen = LengthZero;
  EXPECT_EQ(TestPLUs(module, 5, Type5Image(3, 3)), 0);
  for (int type = 10; type <= 16; ++type) {
    // 46 bytes are one whole record of type 11 by the built-in length, so a 0 here shows that the
    // module's length was used and did not lead to a division by zero.
    EXPECT_EQ(TestPLUs(module, type, std::vector<std::uint8_t>(46)), 0) << type;
  }
}

int g_testCalls = 0;
int CountingTest(int32_t type, const uint8_t*, uint32_t size) {
  ++g_testCalls;
  // Returning the size makes the hook's answer recognisable: "abc" gives 3, where the built-in
  // text rule would count 1 line.
  return type == 6 ? static_cast<int>(size) : -1;
}

TEST(CatalogueModuleTest, TestHookIsAskedOnlyForSources) {
  CountryRules module;
  module.hooks.ImportTestPLUs = CountingTest;
  // The counter is global and outlives a test, so it starts from 0 here.
  g_testCalls = 0;
  EXPECT_EQ(TestPLUs(module, 6, Image("abc")), 3);
  EXPECT_EQ(TestPLUs(module, 7, Image("a\r")), 1);  // -1: built-in rule
  EXPECT_EQ(TestPLUs(module, 18, Image("a\r")), 0);
  // Types 6 and 7 reached the hook. Type 18 is no source and was turned away before it.
  EXPECT_EQ(g_testCalls, 2);
}

int DecodeSeven(int32_t, PLURecord*, const uint8_t*, int32_t) { return 7; }
int EncodeNine(int32_t, uint8_t*, const PLURecord*) { return 9; }

TEST(CatalogueModuleTest, RecordHooksOnlyForSupportedDirections) {
  std::uint8_t bytes[4] = {};
  PLURecord record{};
  // Without a hook there is no record conversion, even though type 0 is supported in both
  // directions.
  EXPECT_EQ(DecodePLU(BuiltinCountryRules(), 0, &record, bytes, 0), -1);
  EXPECT_EQ(EncodePLU(BuiltinCountryRules(), 0, bytes, &record), -1);

  CountryRules module;
  module.hooks.ImportDecodePLU = DecodeSeven;
  module.hooks.ImportEncodePLU = EncodeNine;
  EXPECT_EQ(DecodePLU(module, 0, &record, bytes, 0), 7);
  EXPECT_EQ(EncodePLU(module, 0, bytes, &record), 9);
  EXPECT_EQ(DecodePLU(module, 18, &record, bytes, 0), -1);  // no source
  EXPECT_EQ(EncodePLU(module, 2, bytes, &record), -1);      // no destination
}

int FinalizeSix(int32_t type) { return type == 18 ? 6 : -1; }
int InitializeTwo(int32_t type) { return type == 0 ? 2 : -1; }

TEST(CatalogueModuleTest, MethodHooksWinUnlessMinusOne) {
  CountryRules module;
  module.hooks.ImportFinalizeMethod = FinalizeSix;
  module.hooks.ImportInitializeMethod = InitializeTwo;
  // The hook's 6 replaces the built-in 5 for type 18, while type 17 gets -1 from the same hook and
  // keeps its 5.
  EXPECT_EQ(FinalizeMethod(module, 18), 6);
  EXPECT_EQ(FinalizeMethod(module, 17), 5);
  EXPECT_EQ(InitializeMethod(module, 0), 2);
  EXPECT_EQ(InitializeMethod(module, 19), 4);
}

int FinalCountHook(int32_t type, uint32_t count) {
  if (type == 0) return -2;
  if (type == 1) return static_cast<int>(count) + 1;
  return -1;
}

TEST(CatalogueModuleTest, SizeClassSignals) {
  CountryRules module;
  module.hooks.ImportGetNextFinalPLUCount = FinalCountHook;
  EXPECT_EQ(GetNextFinalPLUCount(module, 0, 5), -1);  // -2: no size class fits
  // Any other answer is passed on unchanged: 6 is no built-in size class, and the built-in rule
  // would have given 3100.
  EXPECT_EQ(GetNextFinalPLUCount(module, 1, 5), 6);
  EXPECT_EQ(GetNextFinalPLUCount(module, 2, 5), 2400);
}

// A protocol hook that records what it saw and answers from a script.
struct ProtocolScript {
  // One answer is used per call, in order.
  std::vector<int> answers;
  std::vector<ProtocolEntry> seen;  // buffer entry 0 at each call
  int calls = 0;
  bool unbindAfterFirst = false;
};
ProtocolScript g_script;
CountryRules* g_scriptRules = nullptr;  // the rules the scripted hook belongs to

int ScriptedProtocol(int32_t, ProtocolEntry* entries, int32_t) {
  // The entry is copied before the amendment below, so seen holds what GetProtocol passed in.
  g_script.seen.push_back(entries[0]);
  // at() throws when GetProtocol calls more often than scripted, which fails the test instead of
  // reading past the answers.
  const int answer = g_script.answers.at(static_cast<std::size_t>(g_script.calls++));
  // The hook removes itself during its own call, so a second lookup finds none.
  if (g_script.unbindAfterFirst) g_scriptRules->hooks.ImportGetProtocol = nullptr;
  if (answer > 0) entries[0].width = 99;  // the module amends the first entry
  return answer;
}

class CatalogueProtocolTest : public ::testing::Test {
 protected:
  // Call this before each GetProtocol: it restarts the script, binds the hook again and refills
  // the buffer. Entries a test prepares by hand must be written afterwards, or the fill overwrites
  // them.
  void Use(std::vector<int> answers, bool unbind = false) {
    g_script = ProtocolScript{std::move(answers), {}, 0, unbind};
    m_module.hooks.ImportGetProtocol = ScriptedProtocol;
    g_scriptRules = &m_module;
    std::memset(m_buffer, 0xCC, sizeof m_buffer);
  }
  CountryRules m_module;
  ProtocolEntry m_buffer[kProtocolBufferEntries];
};

TEST_F(CatalogueProtocolTest, MinusOneTakesTheBuiltInLayout) {
  Use({-1});
  EXPECT_EQ(GetProtocol(m_module, 0, m_buffer, kProtocolBufferEntries), 18);
  // 180 bytes are the 18 entries of 10 bytes each, terminator included.
  EXPECT_EQ(std::memcmp(m_buffer, BuiltinLayout(0).data(), 180), 0);
}

TEST_F(CatalogueProtocolTest, MinusTwoPatchesTheBuiltInLayout) {
  // -2 asks for the built-in layout to be put in the buffer and the hook to be called again; the
  // second answer is then the entry count.
  Use({-2, 18});
  EXPECT_EQ(GetProtocol(m_module, 0, m_buffer, kProtocolBufferEntries), 18);
  ASSERT_EQ(g_script.calls, 2);
  // The second call saw the built-in entries, and its amendment stays.
  EXPECT_EQ(std::memcmp(&g_script.seen[1], &BuiltinLayout(0)[0], sizeof(ProtocolEntry)), 0);
  EXPECT_EQ(m_buffer[0].width, 99);
  EXPECT_EQ(m_buffer[1].width, BuiltinLayout(0)[1].width);
}

TEST_F(CatalogueProtocolTest, MinusTwoWithoutSecondHookIsNoLayout) {
  // The first call answers -2 and unbinds itself, so nobody is left to patch the layout and the
  // result is -1 instead of the unpatched entries.
  Use({-2}, /*unbind=*/true);
  EXPECT_EQ(GetProtocol(m_module, 0, m_buffer, kProtocolBufferEntries), -1);
}

TEST_F(CatalogueProtocolTest, MinusThreeSelectsTheAlternativeRegisterLayout) {
  Use({-3});
  // The result does not depend on type 14's own layout: 17 entries come from the alternative one,
  // and the last carries its record length of 34.
  EXPECT_EQ(GetProtocol(m_module, 14, m_buffer, kProtocolBufferEntries), 17);
  EXPECT_EQ(m_buffer[16].width, 34);
  EXPECT_EQ(std::memcmp(m_buffer, BuiltinLayout(kAlternativeRegisterType).data(), 170), 0);
}

TEST_F(CatalogueProtocolTest, OtherAnswersAreTheModulesOwnLayout) {
  Use({3});
  // The 0xCC fill is no terminator, so entry 2 is zeroed by hand. The second Use wipes it out
  // again, which sets up the failing case.
  m_buffer[2] = ProtocolEntry{};  // the module's terminator
  EXPECT_EQ(GetProtocol(m_module, 10, m_buffer, kProtocolBufferEntries), 3);
  EXPECT_EQ(m_buffer[0].width, 99);
  // Without a terminator among the entries it claims, a writer would count
  // records it never writes: no layout.
  Use({3});
  EXPECT_EQ(GetProtocol(m_module, 10, m_buffer, kProtocolBufferEntries), 0);
  // 0 is an answer of its own and does not fall back to the built-in layout of type 0.
  Use({0});
  EXPECT_EQ(GetProtocol(m_module, 0, m_buffer, kProtocolBufferEntries), 0);
}

TEST_F(CatalogueProtocolTest, CountsBeyondTheCapacityAreNoLayout) {
  Use({101});
  EXPECT_EQ(GetProtocol(m_module, 0, m_buffer, kProtocolBufferEntries), 0);
  // The count given after -2 goes through the same limit as a first answer.
  Use({-2, 200});
  EXPECT_EQ(GetProtocol(m_module, 0, m_buffer, kProtocolBufferEntries), 0);
}

}  // namespace
}  // namespace tarvex

// Plays a country module whose every hook answer comes from the input, and
// runs what a program does with a module: binds its rules, analyses a small
// source and converts it into a type the input picks, in memory. Whatever a
// module answers within its contract (it writes only into the buffers it is
// given), nothing may crash, hang or touch memory outside the program's
// buffers.
//
// The input is a stream of answers, taken in the order the hooks are
// called; when it runs out every hook has no opinion (-1).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/plu_table.h"
#include "engine/source_analysis.h"

namespace {

using namespace tarvex;

// The answers of the current input. A fuzz target runs one input at a time.
struct Answers {
  std::span<const std::uint8_t> bytes;
  std::size_t next = 0;

  std::uint8_t Byte() { return next < bytes.size() ? bytes[next++] : 0xFF; }
  // `n` bytes as Byte() would give them one by one, in one copy.
  void Fill(std::uint8_t* out, std::size_t n) {
    const std::size_t taken = std::min(n, bytes.size() - next);
    if (taken != 0) std::memcpy(out, bytes.data() + next, taken);
    std::memset(out + taken, 0xFF, n - taken);
    next += taken;
  }
  // Mostly small answers and the hooks' special values, sometimes any.
  std::int32_t Answer() {
    const std::uint8_t kind = Byte();
    if (kind < 0xC0) return static_cast<std::int32_t>(kind) - 4;  // -4 ... 187
    std::int32_t value = 0;
    for (int i = 0; i < 4; ++i) value = static_cast<std::int32_t>((value << 8) | Byte());
    return value;
  }
} g_answers;

std::int32_t Supported(std::int32_t, std::int32_t) { return g_answers.Answer(); }
std::int32_t Length(std::int32_t) { return g_answers.Answer(); }
std::int32_t Test(std::int32_t, const std::uint8_t*, std::uint32_t) { return g_answers.Answer(); }
std::int32_t Initialize(std::int32_t) { return g_answers.Answer(); }
std::int32_t Finalize(std::int32_t) { return g_answers.Answer(); }
// The program pads a destination to the answer, or to the built-in size
// classes (1,000 records and more) when a module has none, and each padding
// record costs the fuzzer as much as a converted one while it takes the path
// the one before it took. So an answer is taken whole (none, or a count above
// 7) only when the next byte asks for it, else its three low bits: enough to
// pad the two records of the source with numbers around theirs. An input
// that runs out gives 7, the most. (Large answers have a test of their own.)
std::int32_t FinalCount(std::int32_t, std::uint32_t) {
  const std::int32_t answer = g_answers.Answer();
  if (g_answers.Byte() == 0xA5) return answer;
  return answer & 0x07;
}

std::int32_t Protocol(std::int32_t, ProtocolEntry* entries, std::int32_t capacity) {
  const std::int32_t answer = g_answers.Answer();
  // Entries made of the input's bytes, within the buffer given.
  const std::int32_t filled = std::min(std::max(answer, 0), capacity);
  g_answers.Fill(reinterpret_cast<std::uint8_t*>(entries),
                 static_cast<std::size_t>(filled) * sizeof(ProtocolEntry));
  return answer;
}

std::int32_t Decode(std::int32_t, PLURecord* record, const std::uint8_t*, std::int32_t) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(record);
  g_answers.Fill(bytes, g_answers.Byte() % (sizeof(PLURecord) + 1));
  return g_answers.Answer();
}

std::int32_t Encode(std::int32_t, std::uint8_t* buffer, const PLURecord*) {
  const std::int32_t answer = g_answers.Answer();
  // A module writes at most the record buffer the program gives it.
  const std::size_t filled = std::min<std::size_t>(std::max(answer, 0), 1024);
  std::memset(buffer, g_answers.Byte(), filled);
  return answer;
}

std::int32_t LoadString(void*, std::uint32_t, char* buffer, std::int32_t capacity) {
  const std::int32_t answer = g_answers.Answer();
  std::memset(buffer, g_answers.Byte(), static_cast<std::size_t>(capacity));
  return answer;
}

std::int32_t StringTable(std::uint8_t* map) {
  if (g_answers.Byte() & 1) std::memset(map, g_answers.Byte(), 512);
  return g_answers.Answer();
}

// A small CSV, read under the module's rules; held with the zero byte after
// it that a program holds a source with.
std::span<const std::uint8_t> Source() {
  static const std::vector<std::uint8_t> csv = [] {
    const std::string text =
        "1;Rozok;0.15;0;0;1;0;1;1;1;0;8;2;0;08590000000017;25.000\r\n"
        "2;Chlieb;1.20;0;0;1;0;1;1;2;0;8;1;0;00000000000024;3.500\r\n";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
  }();
  return std::span(csv).first(csv.size() - 1);
}

// Options taken from the file, as the front ends leave them.
CsvOptions FromTheFile() {
  CsvOptions options;
  options.given = 0;
  return options;
}

// The options the analysis settles on for the source.
const CsvOptions& SettledOptions() {
  static const CsvOptions settled =
      AnalyseImage(BuiltinCountryRules(), Source(), FromTheFile(), "items.csv").options;
  return settled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_answers = Answers{{data, size}};
  ModuleHooks hooks;
  hooks.ImportSupportedConversion = Supported;
  hooks.ImportGetPLUlen = Length;
  hooks.ImportTestPLUs = Test;
  hooks.ImportDecodePLU = Decode;
  hooks.ImportEncodePLU = Encode;
  hooks.ImportInitializeMethod = Initialize;
  hooks.ImportFinalizeMethod = Finalize;
  hooks.ImportGetProtocol = Protocol;
  hooks.ImportGetNextFinalPLUCount = FinalCount;
  hooks.ImportStringTable = StringTable;
  hooks.ImportLoadString = LoadString;
  const CountryRules rules = CountryRules::FromHooks(hooks, 0x534B, "Tarvex ver.2.00 SK");

  // One stage per input, as the first answer picks: the analysis of a
  // source, or a conversion from a type the module recognises the source as
  // (as after `--from`). Both in one input would double each input's path
  // and halve the fuzzer's speed without reaching anything new.
  const bool analyse = (g_answers.Byte() & 1) == 0;
  if (analyse) {
    (void)AnalyseImage(rules, Source(), FromTheFile(), "items.csv");
    rules.refusedAnswers->TakeNew();
    return 0;
  }
  const int sourceType = g_answers.Byte() % kConversionTypeCount;
  const int records = TestPLUs(rules, sourceType, Source());
  if (records <= 0) return 0;
  // A conversion into a type the input picks: padded, trailed, text,
  // whole-record, with a definition file, OrvikB.
  static constexpr int kDestinations[] = {0, 5, 9, 13, 18, 19};
  CMemoryTarget memory;
  LossReport report;
  ConversionJob job;
  job.sourceImage = Source();
  job.sourceType = sourceType;
  job.sourceRecordCount = records;
  job.destinationType = kDestinations[g_answers.Byte() % std::size(kDestinations)];
  job.destinationPath = "out/data";
  job.output = &memory;
  job.report = &report;
  job.sourceOptions = SettledOptions();
  ConversionObserver observer;
  RunConversion(rules, job, observer);
  rules.refusedAnswers->TakeNew();
  return 0;
}

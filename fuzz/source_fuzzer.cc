// Feeds arbitrary bytes to the whole source analysis (size limit, OrvikB
// probe, the options the file shows, its text decoding, the scan and bids of
// every type) and to the reason no type reads them, in memory. Nothing may
// crash or touch memory outside its buffers, whatever the bytes are. Reading
// a recognised type is the reader target's, which takes one type per input
// and so runs several times faster.
//
// The last byte picks the CSV options.
#include <cstddef>
#include <cstdint>

#include "engine/source_analysis.h"
#include "fuzz/fuzz_input.h"
#include "text/source_fit_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvex;
  const CsvOptions csv = fuzz::OptionsFrom(size ? data[size - 1] : 0);
  const SourceAnalysis source = AnalyseImage(BuiltinCountryRules(), {data, size}, csv);
  (void)source.TiedBest();
  (void)UnreadText(CTextSource::Program(), BuiltinCountryRules(), source,
                   ExplainUnread(BuiltinCountryRules(), source));
  return 0;
}

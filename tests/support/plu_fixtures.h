// Fixtures made by the tests themselves: PLU records, and table images of any
// readable type written through the program's own writer.
#ifndef TARVEX_TESTS_SUPPORT_PLU_FIXTURES_H_
#define TARVEX_TESTS_SUPPORT_PLU_FIXTURES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/file_io.h"
#include "engine/loss_report.h"
#include "engine/plu_record.h"
#include "engine/source_analysis.h"

namespace tarvex::testing {

// A record with the given number, name, price (minor units), stock
// (thousandths) and bar code; the small numbers are valid in every layout.
PLURecord MakeRecord(std::uint32_t plu, const std::string& name, std::int64_t price,
                     std::int64_t stock, const std::string& barcode);

// Records 1 to `count`, named "Item 1", "Item 2", ... with price 1.00 x n
// and stock n (in the run's default units).
std::vector<PLURecord> NumberedRecords(std::uint32_t count);

std::string NameOf(const PLURecord& record);
std::string BarcodeOf(const PLURecord& record);

// The built-in rules with destination support lent to every type that has a
// layout, so that fixtures of types that are sources only can be written.
const CountryRules& EveryTypeWritable();

// The file image of `records` written as `type` (padded and finalized as the
// type requires) under `rules`, with the default CSV options.
std::vector<std::uint8_t> WriteImage(int type, const std::vector<PLURecord>& records,
                                     const CountryRules& rules = EveryTypeWritable());

// The OrvikB image of `records` as WriteImage(19, ...) writes it, with one
// more field after its 13: descriptor (`id`, `typeCode`, `size`), holding
// `values[i]` (little-endian, in `size` bytes) in record i (0 where `values`
// has none).
std::vector<std::uint8_t> OrvikBWithField(const std::vector<PLURecord>& records, std::uint16_t id,
                                          std::uint16_t typeCode, std::uint16_t size,
                                          const std::vector<std::uint64_t>& values);

// Every record the source table of `type` reads from `image` under `rules`
// and `options`.
std::vector<PLURecord> ReadImage(int type, const std::vector<std::uint8_t>& image,
                                 const CountryRules& rules = BuiltinCountryRules(),
                                 const TextOptions& options = TextOptions{});

// Files no type reads, made as they turn up: `image` with its last
// `bytes` bytes cut off (a copy that did not finish), and the first bytes
// of a PNG picture, its signature and header chunk, chosen by mistake.
std::vector<std::uint8_t> CutShort(std::vector<std::uint8_t> image, std::size_t bytes);
std::vector<std::uint8_t> PngStart();

// Converts what `analysis` reads as `sourceType` into `destinationType`
// within `memory`, as a front end's job does, every loss in `report`.
ConversionOutcome ConvertAnalysis(const CountryRules& rules, const SourceAnalysis& analysis,
                                  int sourceType, int destinationType, CMemoryTarget& memory,
                                  LossReport& report);

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_SUPPORT_PLU_FIXTURES_H_

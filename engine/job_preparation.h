// The conversion job both front ends run, prepared in one place: which
// type reads the analysed source, which is written, where, and the
// refusals that come before any run, so that the command line refuses
// exactly what the desktop program would not allow.
#ifndef TARVEX_ENGINE_JOB_PREPARATION_H_
#define TARVEX_ENGINE_JOB_PREPARATION_H_

#include <string>

#include "engine/conversion_run.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/source_analysis.h"

namespace tarvex {

// Why a job is refused before it runs.
enum class JobRefusal {
  kNone,
  kNotReadable,       // the source type does not read this source
  kNotWritable,       // the destination type cannot be written from it
  kWritesOverSource,  // the destination, or its definition file, is the source
  kNoPluNumbers,      // a table of titled columns without the PLU number's: no records of
                      // their own, only what to apply to a master
};

struct PreparedJob {
  ConversionJob job;  // ready to run when `refusal` is kNone
  JobRefusal refusal = JobRefusal::kNone;
};

// The options a destination is written with: `options`, but for decimals
// the user did not give, which are those `read` (the source's) has. The
// decimals are the unit of every amount a record holds, so a destination
// written with others would scale each price and stock by a power of ten.
CsvOptions DestinationOptions(const CsvOptions& options, const CsvOptions& read);

// The job converting `source` (analysed from `sourcePath`; empty for
// standard input) read as `sourceType` into `destinationType` at
// `destinationPath`, the destination written with `options`. An OrvikB
// source is read as type 19, into its export type or any writable one.
PreparedJob PrepareJob(const CountryRules& rules, const SourceAnalysis& source,
                       const std::string& sourcePath, int sourceType, int destinationType,
                       const std::string& destinationPath, const CsvOptions& options);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_JOB_PREPARATION_H_

/*
 * Fills in a ConversionJob from the analysed source, then tests it for reasons to refuse. The job
 * is filled in whatever the outcome, so callers must look at the refusal before running it. The
 * tests run in a fixed order and the first that applies is reported.
 */
#include "engine/job_preparation.h"

#include <algorithm>
#include <vector>

#include "engine/catalogue.h"

namespace tarvex {

CsvOptions DestinationOptions(const CsvOptions& options, const CsvOptions& read) {
  CsvOptions written = options;
  if (!options.IsGiven(CsvOptions::kDecimalsGiven)) written.decimalCount = read.decimalCount;
  return written;
}

PreparedJob PrepareJob(const CountryRules& rules, const SourceAnalysis& source,
                       const std::string& sourcePath, int sourceType, int destinationType,
                       const std::string& destinationPath, const CsvOptions& options) {
  PreparedJob prepared;
  ConversionJob& job = prepared.job;
  job.sourceType = sourceType;
  job.destinationType = destinationType;
  job.sourcePath = sourcePath;
  job.destinationPath = destinationPath;
  job.options = options;
  // What a reader of the type reads: the encoding only where it means something.
  job.sourceOptions = source.OptionsFor(sourceType);
  // Needs sourceOptions from above: if it holds 3 decimals and the user gave none, the destination
  // gets 3 too.
  job.options = DestinationOptions(options, *job.sourceOptions);
  job.sourceEvents = source.EventsFor(sourceType);
  job.sourceImage = source.ImageFor(sourceType);
  // An OrvikB file is read as type 19 only, and may be exported too: the
  // export reads the file itself.
  const bool orvikB = source.status == SourceStatus::kOrvikB;
  // This one pairing skips the writable list and leaves sourceRecordCount unset.
  const bool exported = orvikB && destinationType == ExportTypeOf(kOrvikBType);
  const std::vector<int> writable = WritableTypes(rules);
  if ((!orvikB && source.status != SourceStatus::kImage) || !source.Recognises(sourceType)) {
    prepared.refusal = JobRefusal::kNotReadable;
  } else if (source.columns.Active() && !source.columns.HasPluNumber()) {
    // Comes before the destination test, so a table without PLU numbers is reported as such even
    // when the destination is not writable either.
    prepared.refusal = JobRefusal::kNoPluNumbers;
  } else if (!exported && destinationType != kNoDestination &&
             std::find(writable.begin(), writable.end(), destinationType) == writable.end()) {
    prepared.refusal = JobRefusal::kNotWritable;
  } else if (!exported) {
    job.sourceRecordCount = source.MatchOf(sourceType)->records;  // counted by the analysis
  }
  // Runs last because it needs the job's paths and types, and must not replace an earlier reason;
  // exports are tested too.
  if (prepared.refusal == JobRefusal::kNone && WritesOverSource(rules, job)) {
    prepared.refusal = JobRefusal::kWritesOverSource;
  }
  return prepared;
}

}  // namespace tarvex

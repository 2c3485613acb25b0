#include "engine/job_preparation.h"

#include <algorithm>
#include <vector>

#include "engine/catalogue.h"

namespace tarvex {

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
  job.sourceOptions = source.options;
  job.sourceEvents = source.readingEvents;
  job.sourceImage = source.Image();
  if (source.status == SourceStatus::kOrvikB) {
    // An OrvikB file is locked to its export, which reads the file itself.
    if (sourceType != kOrvikBType) {
      prepared.refusal = JobRefusal::kNotReadable;
    } else if (destinationType != ExportTypeOf(kOrvikBType)) {
      prepared.refusal = JobRefusal::kNotWritable;
    }
  } else if (source.status != SourceStatus::kImage || !source.Recognises(sourceType)) {
    prepared.refusal = JobRefusal::kNotReadable;
  } else if (source.columns.Active() && !source.columns.HasPluNumber()) {
    prepared.refusal = JobRefusal::kNoPluNumbers;
  } else if (const std::vector<int> writable = WritableTypes(rules);
             std::find(writable.begin(), writable.end(), destinationType) == writable.end()) {
    prepared.refusal = JobRefusal::kNotWritable;
  } else {
    job.sourceRecordCount = source.MatchOf(sourceType)->records;  // counted by the analysis
  }
  if (prepared.refusal == JobRefusal::kNone && WritesOverSource(rules, job)) {
    prepared.refusal = JobRefusal::kWritesOverSource;
  }
  return prepared;
}

}  // namespace tarvex

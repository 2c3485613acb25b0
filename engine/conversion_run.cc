#include "engine/conversion_run.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/orvikb_format.h"
#include "engine/orvikb_transfer.h"
#include "engine/plu_except.h"
#include "engine/plu_table.h"
#include "fields/codec_errors.h"

namespace tarvex {
namespace {

COutputTarget& TargetOf(const ConversionJob& job) {
  return job.output ? *job.output : CFileTarget::Disk();
}

// A write that failed turns an end that would publish into a write error:
// result 5 is never hidden by another.
Result AfterFinish(Result result, bool finished) {
  return !finished && ResultKeepsDestination(result) ? kResultWriteError : result;
}

ConversionOutcome ExportOrvikB(const ConversionJob& job, ConversionObserver& observer) {
  ConversionOutcome outcome;
  COrvikBTransfer transfer(job.sourceImage, nullptr, job.options.itemSeparator,
                           job.options.stringSeparator, CsvOptions::kLineEnd);
  if (transfer.RecordCount() == 0) {
    // No OrvikB file at all.
    outcome.result = kResultBadData;
    return outcome;
  }
  std::unique_ptr<COutput> destination =
      TargetOf(job).Create(job.destinationPath, &outcome.failureReason);
  if (!destination) {
    outcome.result = kResultOpenError;
    outcome.failurePath = job.destinationPath;
    return outcome;
  }
  transfer.SetDestination(destination.get());
  observer.SetProgressRange(transfer.RecordCount());
  for (;;) {
    outcome.result = transfer.TransferRecord();
    if (outcome.result != kRecordMoved) break;
    if (observer.StopRequested()) {
      outcome.result = kResultStopped;
      break;
    }
    observer.StepProgress(transfer.RecordsDone());
  }
  outcome.recordsRead = outcome.recordsWritten = transfer.RecordsDone();
  outcome.result = AfterFinish(outcome.result, !destination->Failed());
  if (ResultKeepsDestination(outcome.result) && !destination->Commit()) {
    outcome.result = kResultWriteError;
  }
  if (destination->Failed()) {
    outcome.failurePath = destination->Path();
    outcome.failureReason = destination->Reason();
  }
  return outcome;
}

ConversionOutcome ConvertTables(const CountryRules& rules, const ConversionJob& job,
                                ConversionObserver& observer) {
  ConversionOutcome outcome;
  PLURecord record;
  ClearRecord(record);
  auto source = CPLUTable::OpenSource(rules, job.sourceType, job.sourceImage,
                                      TextOptions::ForSource(job.options));
  std::unique_ptr<CPLUTable> destination;
  try {
    destination = CPLUTable::OpenDestination(rules, job.destinationType, job.destinationPath,
                                             TextOptions::ForDestination(job.options),
                                             TargetOf(job), &outcome.failureReason);
  } catch (const CPLUexcept&) {
    outcome.result = kResultOpenError;
    outcome.failurePath = job.destinationPath;
    return outcome;
  }
  observer.SetProgressRange(static_cast<std::uint32_t>(std::max(source->RecordCount(), 0)));
  for (;;) {
    outcome.result = source->ReadRecord(record);
    if (outcome.result != kRecordMoved) break;
    if (observer.StopRequested()) {
      outcome.result = kResultStopped;
      break;
    }
    outcome.result = destination->WriteRecord(record);
    if (outcome.result != kRecordMoved) break;
    observer.StepProgress(source->RecordsDone());
  }
  outcome.recordsRead = source->RecordsDone();
  outcome.result = AfterFinish(outcome.result, destination->Finish());
  if (ResultKeepsDestination(outcome.result) && !destination->Publish()) {
    outcome.result = kResultWriteError;
  }
  outcome.recordsWritten = destination->RecordsDone();
  outcome.failurePath = destination->FailurePath();
  outcome.failureReason = destination->FailureReason();
  return outcome;
}

}  // namespace

bool ResultKeepsDestination(Result result) {
  return result == kResultDone || result == kResultStopped || result == kResultMaxPlu;
}

std::string DefinitionFilePath(const CountryRules& rules, int type,
                               const std::string& destinationPath) {
  const int method = FinalizeMethod(rules, type);
  if (method != kFinalDefinitionFile && method != kFinalCommentedDefinitionFile) return {};
  const std::size_t slash = destinationPath.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : destinationPath.substr(0, slash + 1);
  return folder + kDefinitionFileName;
}

bool WritesOverSource(const CountryRules& rules, const ConversionJob& job) {
  if (job.sourcePath.empty()) return false;
  if (SameFile(job.destinationPath, job.sourcePath)) return true;
  const std::string definition =
      DefinitionFilePath(rules, job.destinationType, job.destinationPath);
  return !definition.empty() && SameFile(definition, job.sourcePath);
}

ConversionOutcome RunConversion(const CountryRules& rules, const ConversionJob& job,
                                ConversionObserver& observer) {
  if (WritesOverSource(rules, job)) {
    ConversionOutcome refused;
    refused.result = kResultOpenError;
    refused.failurePath = job.destinationPath;
    return refused;
  }
  try {
    return job.IsOrvikBExport() ? ExportOrvikB(job, observer)
                                : ConvertTables(rules, job, observer);
  } catch (const CPLUexcept& e) {
    // Tables built so far were destroyed, and their outputs discarded, on the way here.
    ConversionOutcome outcome;
    outcome.result = e.code() == kFileOpenError   ? kResultOpenError
                     : e.code() == kFileReadError ? kResultReadError
                                                  : kResultCriticalError;
    return outcome;
  } catch (const CMemoryErrors&) {
    ConversionOutcome outcome;
    outcome.result = kResultCriticalError;
    return outcome;
  }
}

}  // namespace tarvex

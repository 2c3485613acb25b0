#include "engine/conversion_run.h"

#include <algorithm>
#include <memory>

#include "engine/orvikb_transfer.h"
#include "engine/plu_except.h"
#include "engine/plu_table.h"
#include "fields/codec_errors.h"

namespace tarvex {
namespace {

// A failed close turns an otherwise good end into a write error.
Result AfterClose(Result result, bool closed) {
  return (!closed && (result == kResultDone || result == kResultStopped)) ? kResultWriteError
                                                                          : result;
}

ConversionOutcome ExportOrvikB(const ConversionJob& job, ConversionObserver& observer) {
  COrvikBTransfer transfer(job.sourcePath, job.destinationPath, job.options.itemSeparator,
                           job.options.stringSeparator, CsvOptions::kLineEnd);
  ConversionOutcome outcome;
  if (transfer.RecordCount() == 0) {
    // The file changed since it was chosen, or is no OrvikB file at all.
    outcome.result = kResultBadData;
    return outcome;
  }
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
  outcome.result = AfterClose(outcome.result, transfer.CloseDestination());
  return outcome;
}

ConversionOutcome ConvertTables(const CountryRules& rules, const ConversionJob& job,
                                ConversionObserver& observer) {
  ConversionOutcome outcome;
  PLURecord record;
  ClearRecord(record);
  auto source = CPLUTable::OpenSource(rules, job.sourceType, job.sourceImage,
                                      TextOptions::ForSource(job.options));
  auto destination = CPLUTable::OpenDestination(rules, job.destinationType, job.destinationPath,
                                                TextOptions::ForDestination(job.options));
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
  const bool closed = destination->Close();
  outcome.recordsWritten = destination->RecordsDone();
  outcome.result = AfterClose(outcome.result, closed);
  return outcome;
}

}  // namespace

ConversionOutcome RunConversion(const CountryRules& rules, const ConversionJob& job,
                                ConversionObserver& observer) {
  try {
    return job.IsOrvikBExport() ? ExportOrvikB(job, observer) : ConvertTables(rules, job, observer);
  } catch (const CPLUexcept& e) {
    // Tables built so far were destroyed, and a destination finalized, on the way here.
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

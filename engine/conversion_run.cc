/*
 * Carries out one conversion job and reports how it ended. RunConversion refuses a job that would
 * write over its own source, then hands it to ExportOrvikB or to ConvertTables and turns
 * exceptions into results. ConvertTables moves records one at a time through a single PLURecord,
 * while LossWatch sees each of them before it is written and feeds the loss report. Output is
 * published only after the last record, once the result and the losses found allow it, so the
 * finishing steps must keep their order.
 */
#include "engine/conversion_run.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/code_page.h"
#include "engine/item_identity.h"
#include "engine/loss_event_builder.h"
#include "engine/orvikb_format.h"
#include "engine/orvikb_transfer.h"
#include "engine/padding.h"
#include "engine/plu_except.h"
#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "engine/type_bids.h"
#include "fields/codec_errors.h"

namespace tarvex {
namespace {

COutputTarget& TargetOf(const ConversionJob& job) {
  return job.output ? *job.output : CFileTarget::Disk();
}

// A write that failed turns an end that would publish into a write error:
// result 5 is never hidden by another.
Result AfterFinish(Result result, bool finished) {
  // A stopped run whose output failed becomes a write error, while a read error stays one, as its
  // output is not kept anyway.
  return !finished && ResultKeepsDestination(result) ? kResultWriteError : result;
}

ConversionOutcome ExportOrvikB(const ConversionJob& job, ConversionObserver& observer) {
  ConversionOutcome outcome;
  COrvikBTransfer transfer(job.sourceImage, nullptr, job.options.itemSeparator,
                           job.options.stringSeparator, CsvOptions::kLineEnd);
  // Tested before the destination is created, so a source without records leaves no output behind.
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
    // Any value but kRecordMoved ends the loop and is the result of the run, the normal end
    // included.
    if (outcome.result != kRecordMoved) break;
    // Asked after a record has moved, so that record is in the counts.
    if (observer.StopRequested()) {
      outcome.result = kResultStopped;
      break;
    }
    observer.StepProgress(transfer.RecordsDone());
  }
  outcome.recordsRead = outcome.recordsWritten = transfer.RecordsDone();
  if (job.report) {
    job.report->sourceType = job.sourceType;
    job.report->destinationType = job.destinationType;
    job.report->recordsRead = job.report->recordsWritten = transfer.RecordsDone();
  }
  outcome.result = AfterFinish(outcome.result, !destination->Failed());
  // Only a kept result is committed; a destination that had already failed was turned into a write
  // error above and does not get here.
  if (ResultKeepsDestination(outcome.result) && !destination->Commit()) {
    outcome.result = kResultWriteError;
  }
  // Asked again after Commit, so that a failure while committing gives its path and reason too.
  if (destination->Failed()) {
    outcome.failurePath = destination->Path();
    outcome.failureReason = destination->Reason();
  }
  return outcome;
}

// The largest PLU number the layout of `type` holds; 0 when it has no
// PLU number field.
std::uint32_t PluLimitOf(const CountryRules& rules, int type) {
  for (const ProtocolEntry& entry : LayoutOf(rules, type)) {
    if (entry.kind == kKindEnd) break;
    if (entry.fieldId == kFieldPluNumber) return MaxPluNumber(entry);
  }
  return 0;
}

// Collects what the loss report learns from the source side: lines that do
// not fit a text layout, members the destination does not carry, and items
// that are not what they claim. `records`: about how many the source holds;
// `events`: the report's, null without one.
class LossWatch {
 public:
  // Without a report the watch stays idle: the constructor returns early and Read does nothing.
  // `events` must be given whenever the job has a report, because the methods use it unchecked.
  LossWatch(const CountryRules& rules, const ConversionJob& job, std::size_t records,
            CLossEventBuilder* events)
      : m_report(job.report),
        m_events(events),
        m_lostLetters(rules.charMap, WindowsCodePageName(rules), rules.IsModuleBound()),
        m_checkLetters(!job.namesReadBefore),
        m_identity(job.report ? records : 0) {
    if (!m_report) return;
    m_report->sourceType = job.sourceType;
    m_report->destinationType = job.destinationType;
    m_report->priceDecimals = job.options.DecimalCount();
    sourceLayout = SourceLayoutOf(rules, job.sourceType, job.sourceImage);
    if (job.sourceType == kOrvikBType)
      m_report->unreadFields = OrvikBFieldsNotRead(job.sourceImage);
    // A run that only reads has an empty layout here, and the test below then counts no member as
    // dropped.
    const std::vector<ProtocolEntry> destinationLayout = job.destinationType == kNoDestination
                                                             ? std::vector<ProtocolEntry>{}
                                                             : LayoutOf(rules, job.destinationType);
    const MemberSet inSource = MembersCarried(sourceLayout);
    const MemberSet inDestination = MembersCarried(destinationLayout);
    for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
      if (!inSource[m]) continue;
      if (!destinationLayout.empty() && !inDestination[m]) {
        m_dropped.push_back({&RecordMembers()[m], 0});
      }
    }
    const ConversionTypeInfo* info = BuiltinTypeInfo(job.sourceType);
    // Only sources counted by text lines get a line check; for others `m_lines` stays empty and
    // Read skips that part.
    if (info && info->countRule == RecordCountRule::kTextLines) {
      m_lines.emplace(rules, job.sourceType, job.sourceImage, job.SourceOptions());
    }
    m_decoding = job.sourceEvents;
  }

  // A record was read; `ordinal` counts from 1.
  void Read(const PLURecord& record, std::uint32_t ordinal) {
    if (!m_report) return;
    for (DroppedMember& d : m_dropped) {
      // Counts the records that really hold a value, so Complete can leave out members that were
      // empty throughout.
      if (HoldsValue(record, *d.member)) ++d.values;
    }
    // Must come before the letter check, which takes its answer. `m_nextDecoding` keeps the place
    // in the job's events between calls.
    const bool decodingReported = m_events->CarryUpTo(m_decoding, &m_nextDecoding, ordinal, record);
    if (m_checkLetters) m_lostLetters.Read(record, ordinal, decodingReported);
    m_identity.Read(record, ordinal, *m_events);
    // The line check walks the lines in step with the records.
    while (m_lines && m_linesChecked < ordinal) {
      if (!m_lines->Next(&m_line)) {
        m_lines.reset();
        break;
      }
      m_linesChecked = static_cast<std::uint32_t>(m_line.line + 1);
    }
    if (m_lines && m_linesChecked == ordinal && m_line.kind != LineProblem::kNone) {
      const LineProblem& problem = m_line;
      const LossEvent::Kind kind = problem.kind == LineProblem::kFieldCount ? LossEvent::kFieldCount
                                   : problem.kind == LineProblem::kBlank    ? LossEvent::kEmptyLine
                                                                         : LossEvent::kNotANumber;
      LossDetail detail;
      // Only a wrong number of items has details to give; the other kinds carry just the text of
      // the problem.
      if (problem.kind == LineProblem::kFieldCount) {
        detail = {LossDetail::kLineItems,
                  {std::to_string(problem.FileLine() + 1), std::to_string(problem.items),
                   std::to_string(m_report->sourceType), std::to_string(problem.expected)}};
      }
      m_events->Add(kind, ordinal, nullptr, record, {problem.text, std::move(detail)});
    }
  }

  // The record `ordinal` has a PLU number the destination cannot hold: it
  // and every record after it stay behind.
  void PluLimit(const PLURecord& record, std::uint32_t ordinal) {
    // Uses the events without a test, so it may be called only when the job has a report.
    m_events->Add(LossEvent::kPluLimit, ordinal, MemberOfField(kFieldPluNumber), record,
                  {{}, {LossDetail::kNotWritten, {}}});
  }

  // Every record has been read: what needed the whole source is decided.
  void SourceRead() {
    if (m_report) m_lostLetters.Finish(*m_events);
  }

  void Complete(std::uint32_t read, std::uint32_t written, std::uint32_t padding) {
    // Needs a report, like PluLimit. `written` counts records of the source alone; the padding the
    // destination added is passed separately.
    m_report->recordsRead = read;
    m_report->recordsWritten = written;
    m_report->paddingRecords = padding;
    for (const DroppedMember& d : m_dropped) {
      if (d.values > 0) m_report->dropped.push_back(d);
    }
  }

  // Public because ConvertTables hands it to the destination's loss check; empty when there is no
  // report.
  std::vector<ProtocolEntry> sourceLayout;

 private:
  LossReport* m_report;
  CLossEventBuilder* m_events;
  CLostLetterCheck m_lostLetters;
  bool m_checkLetters;
  CItemIdentityCheck m_identity;
  std::vector<DroppedMember> m_dropped;
  std::optional<CTextLineCheck> m_lines;  // for a text source
  LineProblem m_line{};                   // the line last checked
  // The number of the line in `m_line`, counted from 1 to compare with record ordinals.
  std::uint32_t m_linesChecked = 0;
  std::span<const LossEvent> m_decoding;  // the job's, in line order
  std::size_t m_nextDecoding = 0;
};

// Publishes the finished destination of a run that keeps it, and says in
// `outcome` what was committed and, where it failed, why.
void PublishDestination(const ConversionJob& job, CPLUTable& destination,
                        ConversionOutcome& outcome) {
  // A strict run refused for its losses keeps its result but publishes nothing, so both conditions
  // are needed.
  const bool keeps = ResultKeepsDestination(outcome.result) && !outcome.refusedForLosses;
  if (keeps && !destination.Publish()) outcome.result = kResultWriteError;
  // The counts say what was committed: nothing, when nothing was.
  if (!keeps || outcome.result == kResultWriteError) {
    outcome.recordsWritten = 0;
    if (job.report) job.report->recordsWritten = job.report->paddingRecords = 0;
  }
  // Read after Publish, so that a failure there is included.
  outcome.failurePath = destination.FailurePath();
  outcome.failureReason = destination.FailureReason();
}

ConversionOutcome ConvertTables(const CountryRules& rules, const ConversionJob& job,
                                ConversionObserver& observer) {
  ConversionOutcome outcome;
  PLURecord record;
  ClearRecord(record);
  // An exception from here goes up to RunConversion; only the destination's is caught in this
  // function.
  auto source =
      CPLUTable::OpenSource(rules, job.sourceType, job.sourceImage,
                            TextOptions::ForSource(job.SourceOptions()), job.sourceRecordCount);
  std::unique_ptr<CPLUTable> destination;  // none: the source is only read
  // Caught on the spot so that the outcome can name the destination's path, which RunConversion
  // would not add.
  try {
    if (job.destinationType != kNoDestination) {
      destination = CPLUTable::OpenDestination(rules, job.destinationType, job.destinationPath,
                                               TextOptions::ForDestination(job.options),
                                               TargetOf(job), &outcome.failureReason);
    }
  } catch (const CPLUexcept&) {
    outcome.result = kResultOpenError;
    outcome.failurePath = job.destinationPath;
    return outcome;
  }
  std::optional<CLossEventBuilder> events;
  if (job.report) {
    // What the report held before (a table's reading, say) counts as the run's.
    job.report->Tally(0);
    // Built after the Tally above, so that what the report already held is counted before new
    // events arrive.
    events.emplace(*job.report);
  }
  LossWatch watch(rules, job, static_cast<std::size_t>(std::max(source->RecordCount(), 0)),
                  events ? &*events : nullptr);
  if (events) {
    source->CheckReading(&*events);
    if (destination) {
      destination->CheckLosses(&*events, watch.sourceLayout, job.options.itemSeparator,
                               job.readBackEveryRecord);
    }
  }
  constexpr std::uint32_t kNoEnd = std::numeric_limits<std::uint32_t>::max();
  // Without leaveOutPadding the end is the largest number there is, which the loop does not reach
  // in practice.
  const std::uint32_t end = job.leaveOutPadding ? PaddingStart(rules, job.sourceType,
                                                               job.sourceImage, job.SourceOptions())
                                                : kNoEnd;
  observer.SetProgressRange(
      std::min(static_cast<std::uint32_t>(std::max(source->RecordCount(), 0)), end));
  std::uint32_t written = 0;
  for (;;) {
    if (source->RecordsDone() >= end) {
      outcome.result = kResultDone;
      // With 100 records and padding from index 40, the loop stops after 40 reads and reports 60
      // left out.
      outcome.paddingLeftOut = static_cast<std::uint32_t>(source->RecordCount()) - end;
      break;
    }
    outcome.result = source->ReadRecord(record);
    if (outcome.result != kRecordMoved) break;
    // Comes before the write, so the report also covers a record that the destination then
    // refuses.
    watch.Read(record, source->RecordsDone());
    // The record in hand has been read but not written, so a stopped run can show one more read
    // than written.
    if (observer.StopRequested()) {
      outcome.result = kResultStopped;
      break;
    }
    if (!destination) {
      observer.StepProgress(source->RecordsDone());
      continue;
    }
    outcome.result = destination->WriteRecord(record);
    // The padding of a register image past the destination's limit holds
    // no item: the destination pads itself, and nothing is lost.
    if (outcome.result == kResultMaxPlu &&
        source->RecordsDone() - 1 >=
            (end != kNoEnd
                 ? end
                 : PaddingStart(rules, job.sourceType, job.sourceImage, job.SourceOptions()))) {
      outcome.result = kResultDone;
      outcome.paddingLeftOut =
          static_cast<std::uint32_t>(source->RecordCount()) - (source->RecordsDone() - 1);
      break;
    }
    if (outcome.result == kResultMaxPlu) {
      outcome.pluBeyondLimit = record.pluNumber;
      outcome.pluLimit = PluLimitOf(rules, job.destinationType);
      // The refused record counts as left behind too: with 500 records and the 301st refused, 199
      // + 1 = 200. The 64-bit difference, held at 0 or more, keeps a count below the records done
      // from wrapping.
      outcome.recordsLeft = static_cast<std::uint32_t>(
          std::max<std::int64_t>(std::int64_t{source->RecordCount()} - source->RecordsDone(), 0) +
          1);
      if (job.report) watch.PluLimit(record, source->RecordsDone());
    }
    if (outcome.result != kRecordMoved) break;
    ++written;
    observer.StepProgress(source->RecordsDone());
  }
  outcome.recordsRead = source->RecordsDone();
  if (destination) {
    // Finish comes before the count is taken, because the destination's own count may then include
    // its padding; the difference from `written` is reported as such.
    outcome.result = AfterFinish(outcome.result, destination->Finish());
    outcome.recordsWritten = destination->RecordsDone();
  }
  if (job.report) {
    // Adds the last events, so it has to precede the Any() test that decides on a refusal.
    watch.SourceRead();
    watch.Complete(outcome.recordsRead, written, outcome.recordsWritten - written);
    outcome.refusedForLosses =
        job.strict && job.report->Any() && ResultKeepsDestination(outcome.result);
  }
  // Last of all, as it reads both the final result and refusedForLosses, and clears the written
  // counts in the report if nothing is committed.
  if (destination) PublishDestination(job, *destination, outcome);
  return outcome;
}

}  // namespace

bool ResultKeepsDestination(Result result) {
  // The results after which the records written so far are worth keeping: a complete run, a
  // stopped one and one that met the PLU limit.
  return result == kResultDone || result == kResultStopped || result == kResultMaxPlu;
}

std::string DefinitionFilePath(const CountryRules& rules, int type,
                               const std::string& destinationPath) {
  const int method = FinalizeMethod(rules, type);
  // Empty for a type that writes no definition file, which WritesOverSource takes as nothing to
  // compare.
  if (method != kFinalDefinitionFile && method != kFinalCommentedDefinitionFile) return {};
  return DefinitionFileBeside(destinationPath);
}

bool WritesOverSource(const CountryRules& rules, const ConversionJob& job) {
  // A source without a path is no file that could be overwritten.
  if (job.sourcePath.empty() || job.destinationType == kNoDestination) return false;
  if (SameFile(job.destinationPath, job.sourcePath)) return true;
  const std::string definition =
      DefinitionFilePath(rules, job.destinationType, job.destinationPath);
  // The definition file is written beside the destination, so it can hit the source even when the
  // destination itself does not.
  return !definition.empty() && SameFile(definition, job.sourcePath);
}

ConversionOutcome RunConversion(const CountryRules& rules, const ConversionJob& job,
                                ConversionObserver& observer) {
  // Done before any table is opened, since creating the destination could already destroy the
  // source.
  if (WritesOverSource(rules, job)) {
    ConversionOutcome refused;
    refused.result = kResultOpenError;
    refused.failurePath = job.destinationPath;
    return refused;
  }
  try {
    return job.IsOrvikBExport() ? ExportOrvikB(job, observer) : ConvertTables(rules, job, observer);
  } catch (const CPLUexcept& e) {
    // Tables built so far were destroyed, and their outputs discarded, on the way here.
    ConversionOutcome outcome;
    // Exceptions other than a failed open or read become a critical error. The outcome starts
    // anew, so its counts and paths are not those of the broken run.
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

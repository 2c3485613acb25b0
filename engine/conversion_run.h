// The conversion run without a user interface: moves every record of a
// source image into a destination file (or exports an OrvikB file to CSV),
// reports progress, honours a stop request between records and maps every
// failure to a result code. Both front ends drive it; the desktop program
// pumps its window messages from the progress callback.
#ifndef TARVEX_ENGINE_CONVERSION_RUN_H_
#define TARVEX_ENGINE_CONVERSION_RUN_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/catalogue.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/file_io.h"
#include "engine/loss_report.h"
#include "engine/result.h"

namespace tarvex {

// The destination type of a job that only reads its source, with every
// check of the loss report, and writes nothing (tarvex-cli check).
inline constexpr int kNoDestination = -1;

struct ConversionJob {
  std::span<const std::uint8_t> sourceImage;  // the source file as AnalyseSource read it
  int sourceType = 0;
  int destinationType = 0;  // or kNoDestination
  std::string sourcePath;   // only to keep the run from writing over the source
  std::string destinationPath;
  CsvOptions options;  // how the destination is written, and the source read
  // How the source is read when that differs from `options`: what a source
  // analysis found in the file (SourceAnalysis::options) describes that
  // file only, not what is to be written.
  std::optional<CsvOptions> sourceOptions;
  COutputTarget* output = nullptr;   // where files are written; null: the disk
  LossReport* report = nullptr;      // filled with what the run could not carry over
  bool strict = false;               // any loss in the report: publish nothing
  bool readBackEveryRecord = false;  // the report reads back every record, not only the doubtful
  // The padding records at the end of the source (engine/padding.h) are not
  // converted: a workbook holds the items only, and a register type pads
  // again when the workbook is written back into it.
  bool leaveOutPadding = false;
  // The source's record count as the analysis found it for sourceType (its
  // SourceTypeMatch::records), so that the run need not count again; -1: count.
  int sourceRecordCount = -1;
  // What decoding the source's text found (SourceAnalysis::readingEvents):
  // they join the report.
  std::span<const LossEvent> sourceEvents;
  // The source is an image made of tables whose reading was reported (an
  // update's, a merge's): a '?' in its names is no letter lost before
  // Tarvex read them, and is not reported as one.
  bool namesReadBefore = false;

  const CsvOptions& SourceOptions() const { return sourceOptions ? *sourceOptions : options; }

  // Type 19 into its export type 17 is the OrvikB export, which reads the
  // source file itself; into any other type it is read through its header
  // like any source.
  bool IsOrvikBExport() const {
    return ExportTypeOf(sourceType) >= 0 && destinationType == ExportTypeOf(sourceType);
  }
};

// What the run tells its front end, and asks it.
class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;
  virtual void SetProgressRange(std::uint32_t /*count*/) {}
  // Called after every record; the place where a front end stays responsive.
  virtual void StepProgress(std::uint32_t /*position*/) {}
  virtual bool StopRequested() { return false; }
};

struct ConversionOutcome {
  Result result = kResultDone;
  std::uint32_t recordsRead = 0;
  std::uint32_t recordsWritten = 0;
  std::uint32_t paddingLeftOut = 0;  // source records not read (leaveOutPadding)
  // For a write or open failure: the file, and why in the system's words.
  std::string failurePath;
  std::string failureReason;
  bool refusedForLosses = false;  // a strict run met losses and published nothing
  // For kResultMaxPlu: the PLU number that did not fit, the largest the
  // destination holds, and the records left behind (that one and those after it).
  std::uint32_t pluBeyondLimit = 0;
  std::uint32_t pluLimit = 0;
  std::uint32_t recordsLeft = 0;
};

// Whether a run ending with `result` publishes its destination: a normal
// end, a stop, and a PLU number too large (with the records before it).
bool ResultKeepsDestination(Result result);

// Whether the destination of `job`, or the definition file written beside
// it, would be the source file itself. Such a job is refused.
bool WritesOverSource(const CountryRules& rules, const ConversionJob& job);

// The definition file "head.out" beside `destinationPath`, when `type` writes one; else "".
std::string DefinitionFilePath(const CountryRules& rules, int type,
                               const std::string& destinationPath);

// Runs `job` under `rules`. The run owns its PLU record, so runs with their
// own jobs and observers may go on in several threads at once. What a run
// writes replaces the destination only when ResultKeepsDestination; every
// other end leaves the files that were there as they were.
ConversionOutcome RunConversion(const CountryRules& rules, const ConversionJob& job,
                                ConversionObserver& observer);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_CONVERSION_RUN_H_

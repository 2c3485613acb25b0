// The conversion run without a user interface: moves every record of a
// source image into a destination file (or exports an OrvikB file to CSV),
// reports progress, honours a stop request between records and maps every
// failure to a result code. Both front ends drive it; the desktop program
// pumps its window messages from the progress callback.
#ifndef TARVEX_ENGINE_CONVERSION_RUN_H_
#define TARVEX_ENGINE_CONVERSION_RUN_H_

#include <cstdint>
#include <span>
#include <string>

#include "engine/csv_options.h"

namespace tarvex {

enum ConversionResult : int {
  kResultStopped = 0,        // stopped by the user between records
  kResultDone = 1,           // the source is exhausted: normal end
  kResultUnsupported = 2,    // no layout and no working module hook
  kResultOpenError = 3,      // a file could not be opened or created
  kResultReadError = 4,      // a file could not be read
  kResultWriteError = 5,     // the destination could not be written
  kResultMaxPlu = 6,         // a PLU number above the destination's maximum
  kResultBadData = 7,        // malformed OrvikB source
  kResultCriticalError = 8,  // any other engine failure
};

struct ConversionJob {
  std::span<const std::uint8_t> sourceImage;  // unused by the OrvikB export
  int sourceType = 0;
  int destinationType = 0;
  std::string sourcePath;
  std::string destinationPath;
  CsvOptions options;

  // Type 19 into type 17 is the OrvikB export, which reads the source file itself.
  bool IsOrvikBExport() const { return sourceType == 19 && destinationType == 17; }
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
  int result = kResultDone;
  std::uint32_t recordsRead = 0;
  std::uint32_t recordsWritten = 0;
};

ConversionOutcome RunConversion(const ConversionJob& job, ConversionObserver& observer);

// The string id of the message a result shows, or 0 for none (codes 0 and 1).
std::uint32_t ResultMessageId(int result);
// Whether that message shows the error icon (all but result 6).
bool ResultShowsErrorIcon(int result);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_CONVERSION_RUN_H_

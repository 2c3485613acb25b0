// The engine's result codes 0-8: what a run ends with, and what each table
// operation and OrvikB transfer step answers. A step that moved one record
// answers kRecordMoved (0) and the run goes on; any other code ends the run
// with that result. A run stopped by the user ends with kResultStopped, which
// is 0 as well: the run sets it explicitly, never by passing a step's answer on.
#ifndef TARVEX_ENGINE_RESULT_H_
#define TARVEX_ENGINE_RESULT_H_

namespace tarvex {

enum Result : int {
  kRecordMoved = 0,          // a step moved one record; more may follow
  kResultStopped = 0,        // the run was stopped by the user between records
  kResultDone = 1,           // the source is exhausted: normal end
  kResultUnsupported = 2,    // no layout and no working module hook
  kResultOpenError = 3,      // a file could not be opened or created
  kResultReadError = 4,      // a file could not be read
  kResultWriteError = 5,     // the destination could not be written
  kResultMaxPlu = 6,         // a PLU number above the destination's maximum
  kResultBadData = 7,        // malformed OrvikB source
  kResultCriticalError = 8,  // any other engine failure
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_RESULT_H_

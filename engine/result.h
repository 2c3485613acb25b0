// The engine's result codes 0-8: what a run ends with (each has its message).
// A table operation or OrvikB transfer step answers kRecordMoved when it
// moved one record and the run goes on, any other code to end the run with
// it. kRecordMoved is no result code of a run, so that a step's answer passed
// on by mistake can never read as a run the user stopped (code 0).
#ifndef TARVEX_ENGINE_RESULT_H_
#define TARVEX_ENGINE_RESULT_H_

namespace tarvex {

enum Result : int {
  kRecordMoved = -1,         // a step moved one record; more may follow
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

// WriteNotes: what the writer's rules made of one record on its way out.
//
// The loss report compares the record read back from the destination with
// what each field was meant to hold. The writer notes that as it writes,
// so the report takes it from here and never works the rules out again.
#ifndef TARVEX_ENGINE_WRITE_NOTES_H_
#define TARVEX_ENGINE_WRITE_NOTES_H_

#include <cstdint>

#include "fields/field_rules.h"

namespace tarvex {

struct WriteNotes {
  // The price and the stock as their fields store them: a price moved to
  // the field's four decimals, a stock in the field's units.
  std::int64_t storedPrice = 0;
  std::int64_t storedStock = 0;
  // The stock field marks a limit: a stock beyond it is written as 0 (then
  // `stockZeroed`), and what is stored is not compared.
  bool stockLimitMarked = false;
  bool stockZeroed = false;
  // A character of the name had no counterpart in the destination's
  // character set and became '?'.
  bool nameUnmappable = false;
  // What the rules did to the record beyond the codec's steps (a name's
  // characters unmapped, a stock zeroed, an amount beyond its scaling): any
  // but kStepExact, and the record is to be read back and compared.
  FieldResult results = kStepExact;
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_WRITE_NOTES_H_

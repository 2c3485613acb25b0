// The CMemoryErrors code an action raises, for tests of the field codec.
#ifndef TARVEX_TESTS_SUPPORT_CODEC_ERROR_H_
#define TARVEX_TESTS_SUPPORT_CODEC_ERROR_H_

#include <functional>

#include "fields/codec_errors.h"

namespace tarvex::testing {

// The code of the CMemoryErrors that `action` raises, or 0 when it raises none.
inline int CodecErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CMemoryErrors& e) {
    return e.code();
  }
  return 0;
}

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_SUPPORT_CODEC_ERROR_H_

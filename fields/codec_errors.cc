/*
 * Turns a codec error's stored code into fixed English text for whoever catches the exception.
 */
#include "fields/codec_errors.h"

namespace tarvex {

// Returns only string literals, so nothing is allocated and the pointer outlives the exception.
const char* CMemoryErrors::what() const noexcept {
  switch (m_code) {
    case kCodecFloatSizeMismatch: return "field codec: float size differs from its value";
    case kCodecNoBuffer: return "field codec: no buffer";
    case kCodecOutsideBuffer: return "field codec: field outside its buffer";
    case kCodecTooWide: return "field codec: field too wide";
    case kCodecBadArgument: return "field codec: bad argument";
    // Reached by codes outside the enum, since the constructor accepts any 32-bit value.
    default: return "field codec: error";
  }
}

}  // namespace tarvex

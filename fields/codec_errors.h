// CMemoryErrors: the field codec's report of misuse or of a field that does
// not fit its buffer. Only the conversion run catches it.
#ifndef TARVEX_FIELDS_CODEC_ERRORS_H_
#define TARVEX_FIELDS_CODEC_ERRORS_H_

#include <cstdint>
#include <exception>

namespace tarvex {

enum CodecErrorCode : std::int32_t {
  kCodecFloatSizeMismatch = 1,  // WriteFloat: size differs from the value's tag
  kCodecNoBuffer = 2,           // the buffer an operation needs is missing
  kCodecOutsideBuffer = 3,      // a write would reach outside its buffer
  kCodecTooWide = 4,            // more than 8 bytes, or a bit field beyond 64 bits
  kCodecBadArgument = 5,        // bad field id, delimiter mode or decimal count
};

class CMemoryErrors : public std::exception {
 public:
  explicit CMemoryErrors(std::int32_t code) noexcept : m_code(code) {}

  std::int32_t code() const noexcept { return m_code; }
  const char* what() const noexcept override;

 private:
  std::int32_t m_code;
};

}  // namespace tarvex

#endif  // TARVEX_FIELDS_CODEC_ERRORS_H_

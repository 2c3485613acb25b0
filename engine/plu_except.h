// CPLUexcept: a file of a conversion could not be opened or read. Only the
// conversion run catches it and turns it into a result code.
#ifndef TARVEX_ENGINE_PLU_EXCEPT_H_
#define TARVEX_ENGINE_PLU_EXCEPT_H_

#include <cstdint>
#include <exception>

namespace tarvex {

enum PluExceptCode : std::int32_t {
  kFileOpenError = 1,  // a file could not be opened or created
  kFileReadError = 2,  // a file could not be read
};

class CPLUexcept : public std::exception {
 public:
  explicit CPLUexcept(std::int32_t code) noexcept : m_code(code) {}

  std::int32_t code() const noexcept { return m_code; }
  const char* what() const noexcept override {
    return m_code == kFileOpenError ? "file open error" : "file read error";
  }

 private:
  std::int32_t m_code;
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_PLU_EXCEPT_H_

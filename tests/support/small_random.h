// A seeded, repeatable source of small numbers for tests that try many
// generated cases: the same seed gives the same cases on every machine.
#ifndef TARVEX_TESTS_SUPPORT_SMALL_RANDOM_H_
#define TARVEX_TESTS_SUPPORT_SMALL_RANDOM_H_

#include <cstdint>

namespace tarvex::testing {

class SmallRandom {
 public:
  explicit SmallRandom(std::uint32_t seed) : m_seed(seed) {}
  // The next number, 0-65535.
  std::uint32_t operator()() {
    m_seed = m_seed * 1103515245u + 12345u;
    return m_seed >> 16;
  }

 private:
  std::uint32_t m_seed;
};

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_SUPPORT_SMALL_RANDOM_H_

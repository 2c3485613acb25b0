// Comparisons of one and two bytes, as the coverage instrumentation reports
// them to libFuzzer.
//
// libFuzzer takes four- and eight-byte comparisons into the table it draws
// new words from; one- and two-byte ones go only to its value profile, which
// is off unless -use_value_profile=1 is given. The program compares single
// bytes at every item it reads (separators, digits, field kinds), so those
// reports were a third of the instructions an input of the source analysis
// cost, for nothing. The targets are linked with --wrap so that the
// instrumentation calls these instead; they pass a comparison on only when
// the value profile is on, as a tail call, so that libFuzzer still sees the
// caller's address.
#include <cstdint>
#include <string_view>

extern "C" {
void __real___sanitizer_cov_trace_cmp1(std::uint8_t a, std::uint8_t b);
void __real___sanitizer_cov_trace_const_cmp1(std::uint8_t a, std::uint8_t b);
void __real___sanitizer_cov_trace_cmp2(std::uint16_t a, std::uint16_t b);
void __real___sanitizer_cov_trace_const_cmp2(std::uint16_t a, std::uint16_t b);
}

namespace {

bool valueProfile = false;

}  // namespace

// Code here must not be instrumented itself: its own comparisons would come
// back here.
#define TARVEX_UNINSTRUMENTED __attribute__((no_sanitize("coverage")))

extern "C" {

TARVEX_UNINSTRUMENTED int LLVMFuzzerInitialize(int* argc, char*** argv) {
  constexpr std::string_view kFlag = "-use_value_profile=";
  for (int i = 1; i < *argc; ++i) {
    const std::string_view argument = (*argv)[i];
    // The last one given wins, as in libFuzzer; any value but 0 turns it on.
    if (argument.starts_with(kFlag)) valueProfile = argument.substr(kFlag.size()) != "0";
  }
  return 0;
}

TARVEX_UNINSTRUMENTED void __wrap___sanitizer_cov_trace_cmp1(std::uint8_t a, std::uint8_t b) {
  if (valueProfile) [[clang::musttail]]
    return __real___sanitizer_cov_trace_cmp1(a, b);
}

TARVEX_UNINSTRUMENTED void __wrap___sanitizer_cov_trace_const_cmp1(std::uint8_t a, std::uint8_t b) {
  if (valueProfile) [[clang::musttail]]
    return __real___sanitizer_cov_trace_const_cmp1(a, b);
}

TARVEX_UNINSTRUMENTED void __wrap___sanitizer_cov_trace_cmp2(std::uint16_t a, std::uint16_t b) {
  if (valueProfile) [[clang::musttail]]
    return __real___sanitizer_cov_trace_cmp2(a, b);
}

TARVEX_UNINSTRUMENTED void __wrap___sanitizer_cov_trace_const_cmp2(std::uint16_t a,
                                                                   std::uint16_t b) {
  if (valueProfile) [[clang::musttail]]
    return __real___sanitizer_cov_trace_const_cmp2(a, b);
}

}  // extern "C"

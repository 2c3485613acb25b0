// A country module for binding tests, shaped by compile definitions:
// FIXTURE_CODE exports ImportCountryCode with that value, FIXTURE_STRING_TABLE
// exports ImportStringTable (selecting pair 1), FIXTURE_LOAD_STRING exports an
// ImportLoadString with one answer of each kind. FIXTURE_CRASH_IN_HOOK makes
// ImportGetProtocol fault for type 5, FIXTURE_CRASH_AT_UNLOAD makes the
// module's finaliser fault: damage that binding alone does not show.
#define TARVEX_BUILDING_MODULE
#include <csignal>
#include <cstring>

#include "modules/api/tarvex_module.h"

extern "C" {

#ifdef FIXTURE_CODE
CountryCode ImportCountryCode(int32_t) { return FIXTURE_CODE; }
#endif

#ifdef FIXTURE_STRING_TABLE
int32_t ImportStringTable(uint8_t*) { return 1; }
#endif

#ifdef FIXTURE_LOAD_STRING
int32_t ImportLoadString(void*, uint32_t id, char* buffer, int32_t capacity) {
  switch (id) {
    case 5000: std::strcpy(buffer, "minus three"); return -3;
    case 5001: std::strcpy(buffer, "ignored"); return 0;
    case 5002: std::strcpy(buffer, "ignored"); return -1;
    case 5003: std::strcpy(buffer, "ignored"); return -2;
    case 5004: std::memset(buffer, 'x', static_cast<size_t>(capacity)); return capacity;  // no zero
    case 5005: std::strcpy(buffer, "Modul 5"); return 7;
    default: return 0;
  }
}
#endif

#ifdef FIXTURE_CRASH_IN_HOOK
int32_t ImportGetProtocol(int32_t type, ProtocolEntry*, int32_t) {
  if (type == 5) std::raise(SIGSEGV);
  return -1;
}
#endif

}  // extern "C"

#ifdef FIXTURE_CRASH_AT_UNLOAD
__attribute__((destructor)) static void CrashAtUnload() { std::raise(SIGSEGV); }
#endif

// Installs fake country-module hooks for the lifetime of a test and puts the
// previous ones back afterwards, so that tests need no module library.
#ifndef TARVEX_TESTS_SUPPORT_SCOPED_COUNTRY_MODULE_H_
#define TARVEX_TESTS_SUPPORT_SCOPED_COUNTRY_MODULE_H_

#include "modules/loader/country_module.h"

namespace tarvex::testing {

class ScopedCountryModule {
 public:
  ScopedCountryModule() : m_saved(TheCountryModule()) { TheCountryModule() = CountryModule{}; }
  ~ScopedCountryModule() { TheCountryModule() = m_saved; }

  ScopedCountryModule(const ScopedCountryModule&) = delete;
  ScopedCountryModule& operator=(const ScopedCountryModule&) = delete;

  CountryModule* operator->() { return &TheCountryModule(); }

 private:
  CountryModule m_saved;
};

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_SUPPORT_SCOPED_COUNTRY_MODULE_H_

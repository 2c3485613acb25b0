#include "workbook/shared_library.h"

#include <dlfcn.h>

namespace tarvex {
namespace {

std::string LastError(const std::string& fallback) {
  const char* text = dlerror();
  return text ? text : fallback;
}

}  // namespace

CSharedLibrary::CSharedLibrary(const char* soname) : m_soname(soname) {
  m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) m_error = LastError(m_soname + ": cannot be loaded");
}

void* CSharedLibrary::Find(const char* symbol) {
  if (!m_handle) return nullptr;
  dlerror();  // clears an earlier reason, so that the one given is this symbol's
  void* address = dlsym(m_handle, symbol);
  if (!address && Usable()) m_error = LastError(m_soname + ": no " + symbol);
  return address;
}

}  // namespace tarvex

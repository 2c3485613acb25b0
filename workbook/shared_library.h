// A shared library opened at its first use instead of at every start of the
// program. The workbook libraries bring in OpenSSL's libcrypto, and loading
// them took more time than all else a short command does; most commands
// never touch a workbook.
#ifndef TARVEX_WORKBOOK_SHARED_LIBRARY_H_
#define TARVEX_WORKBOOK_SHARED_LIBRARY_H_

#include <memory>
#include <string>
#include <utility>

namespace tarvex {

class CSharedLibrary {
 public:
  // Opens `soname` with every symbol resolved now; on failure Usable() is
  // false and Error() says why. The library stays loaded for the life of the
  // program (libraries such as libcrypto leave handlers behind that must not
  // outlive their code).
  explicit CSharedLibrary(const char* soname);
  CSharedLibrary(const CSharedLibrary&) = delete;
  CSharedLibrary& operator=(const CSharedLibrary&) = delete;

  // Sets `*function` to the library's `symbol`. A symbol that is missing
  // leaves it null and makes the whole library unusable, Error() naming it.
  template <typename Function>
  void Bind(Function*& function, const char* symbol) {
    function = reinterpret_cast<Function*>(Find(symbol));
  }

  bool Usable() const { return m_error.empty(); }
  // "libzip.so.4: cannot open shared object file: ...", or empty.
  const std::string& Error() const { return m_error; }

 private:
  void* Find(const char* symbol);

  std::string m_soname;
  void* m_handle = nullptr;
  std::string m_error;
};

// The functions `bind` binds in `soname`, loaded at the first call for each
// `Functions` type (a magic static: two threads load it once); null, with
// `*error` naming the library (`what`) and the reason, where it or one of the
// functions cannot be found.
template <typename Functions>
const Functions* LoadedFunctions(const char* soname, const char* what,
                                 void (*bind)(CSharedLibrary&, Functions&), std::string* error) {
  static const auto loaded = [soname, bind] {
    auto library = std::make_unique<CSharedLibrary>(soname);
    Functions functions;
    bind(*library, functions);
    return std::pair(std::move(library), functions);
  }();
  if (!loaded.first->Usable()) {
    *error = std::string(what) + " cannot be used (" + loaded.first->Error() + ")";
    return nullptr;
  }
  return &loaded.second;
}

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_SHARED_LIBRARY_H_

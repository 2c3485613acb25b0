// Names in paths and file names, as the engine, the loader and the front
// ends split and compare them: a path's folder ends at its last '/', and
// names compare without regard to ASCII case where the program offers a
// file-name mask.
#ifndef TARVEX_ENGINE_PATH_NAMES_H_
#define TARVEX_ENGINE_PATH_NAMES_H_

#include <algorithm>
#include <string_view>

namespace tarvex {

// The name after the path's last '/'; the whole path when it has none.
constexpr std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The path up to and including its last '/'; empty when it has none, so
// that FolderOf(path) + BaseName(path) == path.
constexpr std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Equal but for the case of ASCII letters.
constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

}  // namespace tarvex

#endif  // TARVEX_ENGINE_PATH_NAMES_H_

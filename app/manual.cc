/*
 * Tries two places relative to the program's folder and returns the first that holds the page.
 */
#include "app/manual.h"

#include <filesystem>
#include <system_error>

#include "modules/loader/module_binding.h"

namespace tarvex {

std::string ManualStartPage() {
  const std::string program = ProgramDirectory();
  if (program.empty()) return {};
  for (const char* place : {"help/index.html", TARVEX_MANUAL_FROM_PROGRAM "/index.html"}) {
    const std::filesystem::path page = (std::filesystem::path(program) / place).lexically_normal();
    // With an error_code nothing is thrown: a place that cannot be read counts as absent.
    std::error_code error;
    if (std::filesystem::is_regular_file(page, error)) return page.string();
  }
  return {};
}

}  // namespace tarvex

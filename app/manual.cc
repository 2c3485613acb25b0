/*
 * Finds the manual's start page on disk and rewrites manual HTML so that the controls it names
 * carry the captions of the window. ManualInWindowWords scans for marked names, asks its callback
 * for each caption and passes it through ShownCaption; all other text is copied unchanged.
 */
#include "app/manual.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "modules/loader/module_binding.h"

namespace tarvex {

std::string ManualStartPage() {
  const std::string program = ProgramDirectory();
  if (program.empty()) return {};
  // The first place that holds the page wins, so a manual beside the program goes before the
  // installed one.
  for (const char* place : {"help/index.html", TARVEX_MANUAL_FROM_PROGRAM "/index.html"}) {
    const std::filesystem::path page = (std::filesystem::path(program) / place).lexically_normal();
    // With an error code the check does not throw; a path that cannot be examined counts as not
    // found.
    std::error_code error;
    if (std::filesystem::is_regular_file(page, error)) return page.string();
  }
  return {};
}

namespace {

// A caption as the window shows it: "&&" is one "&", a lone "&" marks the
// mnemonic and is not shown.
std::string ShownCaption(std::string_view caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // "Cut && &Paste" comes out as "Cut", an escaped ampersand and "Paste". A single mark at the
      // very end is dropped too.
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        shown += "&amp;";
        ++i;
      }
      continue;
    }
    if (caption[i] == '\n') {
      shown += ' ';
    } else if (caption[i] == '<') {
      shown += "&lt;";
    } else if (caption[i] == '>') {
      shown += "&gt;";
    } else {
      shown += caption[i];
    }
  }
  return shown;
}

}  // namespace

std::string ManualInWindowWords(std::string_view html,
                                const std::function<std::string(std::uint32_t)>& text) {
  static constexpr std::string_view kMark = "<b data-text=\"";
  static constexpr std::string_view kClose = "</b>";
  std::string out;
  out.reserve(html.size());
  // Everything before `done` is already in `out`. A mark that is skipped leaves `done` alone, so
  // its text is copied later with the next stretch or the tail.
  std::size_t done = 0;
  for (std::size_t at = html.find(kMark); at != std::string_view::npos;
       at = html.find(kMark, at + 1)) {
    const std::size_t digits = at + kMark.size();
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(html.data() + digits, html.data() + html.size(), id);
    const std::size_t idEnd = static_cast<std::size_t>(end - html.data());
    // Leaves the mark as written when no number follows, when it overflows 32 bits, or when the
    // attribute does not end right after it.
    if (error != std::errc() || html.compare(idEnd, 2, "\">") != 0) continue;
    const std::size_t close = html.find(kClose, idEnd + 2);
    if (close == std::string_view::npos) continue;
    const std::string caption = text(id);
    if (caption.empty()) continue;
    out.append(html, done, at - done);
    out += "<b>";
    out += ShownCaption(caption);
    out += kClose;
    done = close + kClose.size();
    // Continues the search from the closing tag, beyond the name just replaced.
    at = close;
  }
  out.append(html, done);
  return out;
}

}  // namespace tarvex

#include "text/code_page_hint.h"

#include <array>
#include <cstdint>

#include "engine/code_page.h"
#include "text/text_encoding.h"

namespace tarvex {
namespace {

// The Windows code pages of the names, and the modules that read them
// (the built-in rules: CP1252).
struct CodePageModules {
  const char* codePage;
  std::vector<std::string> modules;
};
const std::vector<CodePageModules>& Candidates() {
  static const std::vector<CodePageModules> candidates = {
      {"CP1252", {}},
      {"CP1250", {"SK", "PL", "RO"}},
      {"CP1251", {"MK"}},
      {"CP1253", {"GR"}},
  };
  return candidates;
}

enum class Script { kNone, kLatin, kGreek, kCyrillic };

// The script of code point `c` when it is a letter.
Script ScriptOf(std::uint32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Script::kLatin;
  if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) return Script::kLatin;
  if (c >= 0x386 && c <= 0x3CE && c != 0x387) return Script::kGreek;
  if (c >= 0x400 && c <= 0x4FF && !(c >= 0x482 && c <= 0x489)) return Script::kCyrillic;
  return Script::kNone;
}

// The code points of UTF-8 `text`.
std::vector<std::uint32_t> CodePoints(const std::string& text) {
  std::vector<std::uint32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::uint32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    points.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return points;
}

// The script of each byte from 0x80 on in `codePage`, worked out once.
using ScriptTable = std::array<Script, 128>;
ScriptTable ScriptsOf(const char* codePage) {
  ScriptTable scripts{};
  CTextConverter converter("UTF-8", codePage, "\xEF\xBF\xBD");
  for (int c = 0x80; c <= 0xFF; ++c) {
    std::string utf8;
    converter.Convert(std::string(1, static_cast<char>(c)), utf8);
    const std::vector<std::uint32_t> points = CodePoints(utf8);
    scripts[c - 0x80] = points.size() == 1 ? ScriptOf(points[0]) : Script::kNone;
  }
  return scripts;
}
const ScriptTable& ScriptTableOf(const std::string& codePage) {
  static const std::vector<ScriptTable> tables = [] {
    std::vector<ScriptTable> all;
    for (const CodePageModules& candidate : Candidates())
      all.push_back(ScriptsOf(candidate.codePage));
    return all;
  }();
  for (std::size_t i = 0; i < Candidates().size(); ++i) {
    if (codePage == Candidates()[i].codePage) return tables[i];
  }
  static const ScriptTable none{};  // a code page of no candidate: no letters beyond ASCII
  return none;
}

// Whether `word` (ASCII letters and bytes beyond ASCII) reads as letters of
// one script in the code page of `scripts`.
bool WordFits(const std::string& word, const ScriptTable& scripts) {
  Script script = Script::kNone;
  for (const char c : word) {
    const auto b = static_cast<unsigned char>(c);
    const Script s = b < 0x80 ? Script::kLatin : scripts[b - 0x80];
    if (s == Script::kNone || (script != Script::kNone && s != script)) return false;
    script = s;
  }
  return true;
}

// Whether byte `b` can stand in a word: an ASCII letter, or a byte beyond
// ASCII that is a letter in one of the code pages at least. A byte that is
// a sign in all of them (the degree of "10°") is no mojibake.
bool IsWordByte(unsigned char b) {
  if (b < 0x80) return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
  for (const CodePageModules& candidate : Candidates()) {
    if (ScriptTableOf(candidate.codePage)[b - 0x80] != Script::kNone) return true;
  }
  return false;
}

// The words of `names` with a byte beyond ASCII: only they can tell code pages apart.
std::vector<std::string> TellingWords(const std::vector<std::string>& names) {
  std::vector<std::string> words;
  for (const std::string& name : names) {
    std::string word;
    bool telling = false;
    for (std::size_t i = 0; i <= name.size(); ++i) {
      const auto b = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
      if (i < name.size() && IsWordByte(b)) {
        word += static_cast<char>(b);
        telling = telling || b >= 0x80;
        continue;
      }
      if (telling) words.push_back(word);
      word.clear();
      telling = false;
    }
  }
  return words;
}

bool AllFit(const std::vector<std::string>& words, const std::string& codePage) {
  const ScriptTable& scripts = ScriptTableOf(codePage);
  for (const std::string& word : words) {
    if (!WordFits(word, scripts)) return false;
  }
  return true;
}

}  // namespace

CodePageFit FitNames(const std::vector<std::string>& names, const std::string& boundCodePage) {
  const std::vector<std::string> words = TellingWords(names);
  if (words.empty() || AllFit(words, boundCodePage)) return {};
  for (const CodePageModules& candidate : Candidates()) {
    if (candidate.codePage == boundCodePage) continue;
    if (!AllFit(words, candidate.codePage)) continue;
    // Bytes in the bound code page, read as the other one's.
    return {candidate.codePage, candidate.modules};
  }
  return {};
}

std::string CodePageHint(const CountryRules& rules, const CTextSource& texts,
                         const TextTable& preview) {
  std::vector<std::string> names;
  for (const std::vector<std::string>& row : preview.rows) {
    for (std::size_t c = 0; c < row.size() && c < preview.numeric.size(); ++c) {
      if (!preview.numeric[c]) names.push_back(Utf8ToWindowsText(rules, row[c]));
    }
  }
  const CodePageFit fit = FitNames(names, ModuleTextCodePage(rules));
  if (fit.codePage.empty()) return {};
  std::string modules;
  for (std::size_t i = 0; i < fit.modules.size(); ++i) {
    modules += (i == 0 ? "" : i + 1 == fit.modules.size() ? texts(kStrOr) : ", ") + fit.modules[i];
  }
  const std::string region = texts(CodePageRegionId(fit.codePage));
  return modules.empty() ? FormatText(texts(kStrNamesLookNoModule), {region, fit.codePage})
                         : FormatText(texts(kStrNamesLook), {region, fit.codePage, modules});
}

}  // namespace tarvex

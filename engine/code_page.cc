#include "engine/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tarvex {
namespace {

// Code pages of modules that build their own map, by country letters.
struct CountryCodePage {
  const char letters[3];
  const char* codePage;
};
constexpr CountryCodePage kOwnMaps[] = {{"MK", "CP1251"}, {"GR", "CP1253"}};

iconv_t Handle(void* cd) { return static_cast<iconv_t>(cd); }

// The length of the UTF-8 sequence that `lead` starts; 1 for a stray byte.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::string WindowsCodePageName(const CountryRules& rules) {
  switch (rules.charMap.Selector()) {
    case 1: return "CP1250";
    case 2: return "CP1252";
    case 3: return "CP1257";
    case 4:
    case 5: return "CP1251";
    default: break;
  }
  const CountryCode code = rules.code;
  const char letters[3] = {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF),
                           0};
  for (const CountryCodePage& own : kOwnMaps) {
    if (std::string_view(own.letters) == letters) return own.codePage;
  }
  return "CP1252";
}

CTextConverter::CTextConverter(const std::string& to, const std::string& from,
                               std::string replacement)
    : m_cd(iconv_open(to.c_str(), from.c_str())),
      m_replacement(std::move(replacement)),
      m_fromUtf8(from == "UTF-8") {}

CTextConverter::~CTextConverter() {
  if (Valid()) iconv_close(Handle(m_cd));
}

bool CTextConverter::Valid() const { return Handle(m_cd) != reinterpret_cast<iconv_t>(-1); }

std::size_t CTextConverter::Convert(std::string_view text, std::string& out) {
  if (!Valid()) {
    out += text;
    return 0;
  }
  std::string in(text);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  std::size_t replaced = 0;
  char buffer[1024];
  // The bytes handed to one call. At a character it cannot convert, the C
  // library converts the bytes it was given once more up to that character:
  // a whole line of such characters took time quadratic in its length (a
  // minute for 2 MiB of CJK text), a short window keeps it linear.
  constexpr std::size_t kWindow = 64;
  std::size_t window = kWindow;
  while (inLeft > 0) {
    const std::size_t given = std::min(inLeft, window);
    std::size_t givenLeft = given;
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(Handle(m_cd), &inPtr, &givenLeft, &outPtr, &outLeft);
    const int error = errno;
    const std::size_t taken = given - givenLeft;
    inLeft -= taken;
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (done != static_cast<std::size_t>(-1) || error == E2BIG) {
      window = kWindow;
      continue;
    }
    // A window that ends inside a character: the next one starts at it, and
    // is wider when that character alone did not fit.
    if (error == EINVAL && given < taken + inLeft) {
      window = taken == 0 ? window * 2 : kWindow;
      continue;
    }
    window = kWindow;
    // A character the target lacks, or bytes that are none: one replacement
    // for a whole character where the bytes form one, else for the one
    // stray byte, so that no separator after it is swallowed.
    std::size_t skip = m_fromUtf8 ? Utf8Length(static_cast<unsigned char>(*inPtr)) : 1;
    if (skip > inLeft) skip = 1;
    for (std::size_t k = 1; k < skip; ++k) {
      if ((static_cast<unsigned char>(inPtr[k]) & 0xC0) != 0x80) skip = 1;
    }
    out += m_replacement;
    ++replaced;
    inPtr += skip;
    inLeft -= skip;
    iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
  }
  return replaced;
}

std::array<bool, 256> LettersOf(const std::string& codePage) {
  std::array<bool, 256> letters{};
  for (int c = 0; c < 128; ++c) letters[c] = std::isalpha(c) != 0;
  // Each byte as one UTF-32 character; a byte with none as character 0.
  CTextConverter converter("UTF-32LE", codePage, std::string(4, '\0'));
  if (!converter.Valid()) return letters;
  std::string high(128, '\0');
  for (int c = 0; c < 128; ++c) high[c] = static_cast<char>(128 + c);
  std::string wide;
  converter.Convert(high, wide);
  if (wide.size() != 4 * high.size()) return letters;
  for (std::size_t i = 0; i < high.size(); ++i) {
    const auto* u = reinterpret_cast<const unsigned char*>(wide.data() + 4 * i);
    const std::uint32_t code = u[0] | u[1] << 8 | u[2] << 16 | std::uint32_t{u[3]} << 24;
    const bool latin = code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7;
    const bool greek = code >= 0x386 && code <= 0x3FF && code != 0x387;
    const bool cyrillic = code >= 0x400 && code <= 0x4FF;
    letters[128 + i] = latin || greek || cyrillic;
  }
  return letters;
}

bool LooksLikeUtf8(std::string_view bytes) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    // ASCII in runs of 32 bytes, then 8: most of a file is ASCII, and a
    // whole file is looked at.
    if (i + 32 <= bytes.size()) {
      std::uint64_t words[4];
      std::memcpy(words, bytes.data() + i, 32);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
        i += 32;
        continue;
      }
    }
    if (std::uint64_t word; i + 8 <= bytes.size()) {
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(lead);
    if (length == 1 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    // Overlong three-byte forms and surrogates are no UTF-8.
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90) || lead > 0xF4) {
      return false;
    }
    beyondAscii = true;
    i += length;
  }
  return beyondAscii;
}

}  // namespace tarvex

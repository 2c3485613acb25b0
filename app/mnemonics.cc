/*
 * Gives captions distinct Alt letters by placing an '&' before one letter of each. AssignMnemonics
 * first keeps the usable marks already present, then has FreeLetter choose for the remaining
 * captions, with one table of taken letters shared by both passes. Letters are compared in lower
 * case.
 */
#include "app/mnemonics.h"

#include <array>
#include <cstddef>

namespace tarvex {
namespace {

// Accepts ASCII only, which keeps indexes into the 128-entry `taken` table in range; callers test
// this before they index.
bool IsKey(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the mark of `caption` is (the index of its '&'), or npos.
std::size_t MarkAt(const std::string& caption) {
  // Stops one short of the end, so a final '&' is no mark and a mark found has a character after
  // it, which MnemonicOf reads.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return i;
    ++i;  // "&&"
  }
  return std::string::npos;
}

void RemoveMark(std::string& caption) {
  if (const std::size_t at = MarkAt(caption); at != std::string::npos) caption.erase(at, 1);
}

// The index of the letter to mark in `caption` (no mark in it), or npos.
std::size_t FreeLetter(const std::string& caption, const std::array<bool, 128>& taken) {
  const auto free = [&](std::size_t i) {
    return IsKey(caption[i]) && !taken[static_cast<unsigned char>(Lower(caption[i]))] &&
           (i == 0 || caption[i - 1] != '&');
  };
  const auto wordStart = [&](std::size_t i) {
    return i == 0 || caption[i - 1] == ' ' || caption[i - 1] == '-';
  };
  // Preference is the first character, then the start of a later word, then any other position.
  // With 's' taken, "Save as" gets the 'a' at index 5, not the one at index 1.
  if (!caption.empty() && free(0)) return 0;
  for (std::size_t i = 1; i < caption.size(); ++i) {
    if (wordStart(i) && free(i)) return i;
  }
  for (std::size_t i = 1; i < caption.size(); ++i) {
    if (free(i)) return i;
  }
  return std::string::npos;
}

}  // namespace

char MnemonicOf(const std::string& caption) {
  const std::size_t at = MarkAt(caption);
  return at == std::string::npos ? '\0' : Lower(caption[at + 1]);
}

void AssignMnemonics(std::vector<std::string>& captions) {
  std::array<bool, 128> taken{};
  std::vector<bool> done(captions.size(), false);
  // Marks the translator chose come first.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const char own = MnemonicOf(captions[i]);
    // When two captions bring the same letter, the first keeps it; the later one loses its mark
    // and gets another letter in the second pass, if one is free.
    if (own == '\0' || !IsKey(own) || taken[static_cast<unsigned char>(own)]) {
      RemoveMark(captions[i]);
      continue;
    }
    taken[static_cast<unsigned char>(own)] = true;
    done[i] = true;
  }
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (done[i]) continue;
    const std::size_t at = FreeLetter(captions[i], taken);
    // With no free letter left, the caption stays without a mark.
    if (at == std::string::npos) continue;
    // Recorded before the insertion, which moves the letter from `at` to `at + 1`.
    taken[static_cast<unsigned char>(Lower(captions[i][at]))] = true;
    captions[i].insert(at, 1, '&');
  }
}

}  // namespace tarvex

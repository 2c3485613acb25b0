/*
 * Keeps the program's caption in one function-local string, which a valid country code replaces
 * and a reset restores.
 */
#include "modules/loader/app_caption.h"

namespace tarvex {
namespace {

std::string& Caption() {
  static std::string caption = kDefaultAppCaption;
  return caption;
}

bool IsCapitalLetter(unsigned c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string AppCaption() { return Caption(); }

bool ApplyCountryCode(CountryCode code) {
  const unsigned first = (code >> 8) & 0xFF;
  const unsigned second = code & 0xFF;
  if (!IsCapitalLetter(first) || !IsCapitalLetter(second)) return false;
  if ((code >> 21) & 7) return false;
  const bool slovakTitle = (code >> 16) & 1;
  const unsigned version = (code >> 17) & 0xF;
  std::string text = " ver.2.00 ";
  // Index 8 is the last zero of "2.00", so version 10 reads 2.0A; code 0x4752 has version 0 and
  // gives "Tarvex ver.2.00 GR".
  text[8] = "0123456789ABCDEF"[version];
  Caption() = std::string(slovakTitle ? "Tarveks" : "Tarvex") + text + static_cast<char>(first) +
              static_cast<char>(second);
  return true;
}

void ResetAppCaption() { Caption() = kDefaultAppCaption; }

}  // namespace tarvex

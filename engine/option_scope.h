// Which CSV options mean something for which conversion type: the one
// table both front ends ask. The command line refuses an option given for
// a type it means nothing for; the desktop program does not apply it; the
// source analysis offers the decoded text only to the types that read it.
//
// What the options do, type by type (as the built-in layouts have them):
// - item separator: every type. It ends the items of text lines, and also a
//   name or number in a fixed field (a name in a register image ends at it);
//   an OrvikB file is exported with it.
// - decimals: every type: the run's decimal count of prices.
// - string separator: the readers and writers of quoted items: the CSV type
//   (9), any layout with quoted items, and the OrvikB export, which quotes
//   the name.
// - decimal separator: sources that hold amounts as text (types 0-9).
// - encoding: sources of text lines (types 6-9), whose text is taken from
//   UTF-8 into the code page before they read it. Fixed records, register
//   images and OrvikB read the file's bytes: their names are in the
//   register's character set or the code page, never UTF-8.
// - output encoding: CSV destinations (type 9) only.
#ifndef TARVEX_ENGINE_OPTION_SCOPE_H_
#define TARVEX_ENGINE_OPTION_SCOPE_H_

#include <cstdint>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"

namespace tarvex {

// The bit of the output encoding beside the CsvOptions::Given bits (which
// are the options a source is read with).
inline constexpr std::uint8_t kOutputEncodingOption = 32;

// Whether `type` reads lines of text, and so the text a UTF-8 file decodes to.
bool ReadsTextLines(int type);

// The options that mean something for `type` as a source (CsvOptions::Given
// bits) and as a destination (those bits and kOutputEncodingOption).
std::uint8_t SourceOptionsOf(const CountryRules& rules, int type);
std::uint8_t DestinationOptionsOf(const CountryRules& rules, int type);

// The types that can be read (OrvikB included), or written, under `rules`
// for which `option` means something, ascending.
std::vector<int> SourceTypesTaking(const CountryRules& rules, std::uint8_t option);
std::vector<int> DestinationTypesTaking(const CountryRules& rules, std::uint8_t option);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_OPTION_SCOPE_H_

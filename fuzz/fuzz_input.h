// How the fuzz targets read their input: CSV options from one byte, and
// images stretched from a small input to one of the exact sizes the
// fixed-size types accept (63,000 bytes and more), which a fuzzer's short
// inputs would never reach otherwise.
#ifndef TARVEX_FUZZ_FUZZ_INPUT_H_
#define TARVEX_FUZZ_FUZZ_INPUT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/catalogue.h"
#include "engine/csv_options.h"

namespace tarvex::fuzz {

inline CsvOptions OptionsFrom(std::uint8_t b) {
  CsvOptions csv;
  csv.itemSeparator = (b & 1) ? ',' : ';';
  csv.stringSeparator = "\0\"'\0"[(b >> 1) & 3];
  csv.decimalCount = static_cast<std::int8_t>((b >> 3) & 3);
  csv.ignoreDecimalSeparator = (b >> 5) & 1;
  // Options the source shows taken from it, as the front ends do; and UTF-8
  // given, so that texts are decoded whatever they hold.
  if ((b >> 6) & 1) csv.given = 0;
  if ((b >> 7) & 1) {
    csv.given |= CsvOptions::kEncodingGiven;
    csv.encoding = TextEncoding::kUtf8;
  }
  return csv;
}

// Fills `buffer` with an image of exactly one of the sizes that fixed-size
// `type` (0-5) accepts: size class `classIndex` (taken modulo the type's class
// count), `pattern` over and over, with the count trailer where the type has
// one, followed by one zero byte as the program holds a source. Returns the
// image without that byte. The buffer is reused from call to call, so that a
// large image costs no new pages each time.
inline std::span<const std::uint8_t> StretchedImage(int type, std::size_t classIndex,
                                                    std::span<const std::uint8_t> pattern,
                                                    std::vector<std::uint8_t>& buffer) {
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  const std::size_t records = info->sizeClasses[classIndex % info->sizeClasses.size()];
  const bool trailer = info->countRule == RecordCountRule::kCountTrailer;
  const std::size_t size =
      records * static_cast<std::size_t>(info->recordLength) + (trailer ? 2 : 0);
  if (buffer.size() < size + 1) buffer.resize(size + 1);
  if (pattern.empty()) {
    std::fill_n(buffer.begin(), size + 1, 0);
  } else {
    // Doubling copies fill even the largest image quickly.
    std::size_t filled = std::min(pattern.size(), size);
    std::copy_n(pattern.begin(), filled, buffer.begin());
    while (filled < size) {
      const std::size_t n = std::min(filled, size - filled);
      std::copy_n(buffer.begin(), n, buffer.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += n;
    }
    buffer[size] = 0;
  }
  if (trailer) {
    buffer[size - 2] = static_cast<std::uint8_t>(records);
    buffer[size - 1] = static_cast<std::uint8_t>(records >> 8);
  }
  return std::span<const std::uint8_t>(buffer).first(size);
}

}  // namespace tarvex::fuzz

#endif  // TARVEX_FUZZ_FUZZ_INPUT_H_

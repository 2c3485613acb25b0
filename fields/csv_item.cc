/*
 * Classifies a line's items one by one, the way ScanNumberItems takes for quoted lines, lines
 * under sixteen bytes and builds without SSE2.
 */
#include "fields/csv_item.h"

#include <array>

#include "fields/number_shape.h"

namespace tarvex::csv_item {
namespace {

constexpr std::array<bool, 256> kNumberItemBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = number_shape::IsNumberItemByte(static_cast<char>(c));
  }
  return table;
}();

bool HoldsStranger(std::string_view bytes) {
  for (const char c : bytes) {
    // Without the cast, a byte from 0x80 on could index below the table where char is signed.
    if (!kNumberItemBytes[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

}  // namespace

byte_scan::NumberItems ScanQuotedNumberItems(std::string_view line, const Dialect& dialect) {
  byte_scan::NumberItems items;
  ForEachItem(line, dialect, [&items](const Item& item) {
    // Text after the closing quote counts too: "12"x is a stranger though its inside is 12.
    items.Close(HoldsStranger(item.Inside()) || HoldsStranger(item.AfterQuotes()));
  });
  return items;
}

}  // namespace tarvex::csv_item

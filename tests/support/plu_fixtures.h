// Fixtures made by the tests themselves: PLU records, and table images of any
// readable type written through the program's own writer.
#ifndef TARVEX_TESTS_SUPPORT_PLU_FIXTURES_H_
#define TARVEX_TESTS_SUPPORT_PLU_FIXTURES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/plu_record.h"

namespace tarvex::testing {

// A record with the given number, name, price (minor units), stock
// (thousandths) and bar code; the small numbers are valid in every layout.
PLURecord MakeRecord(std::uint32_t plu, const std::string& name, std::int64_t price,
                     std::int64_t stock, const std::string& barcode);

// Records 1 to `count`, named "Item 1", "Item 2", ... with price 1.00 x n
// and stock n (in the run's default units).
std::vector<PLURecord> NumberedRecords(std::uint32_t count);

std::string NameOf(const PLURecord& record);
std::string BarcodeOf(const PLURecord& record);

// The file image of `records` written as `type` (padded and finalized as the
// type requires), with the default CSV options. Types that are sources only
// are written by lending them destination support for the moment, which
// replaces any module hooks; with `lendSupport` false the current rules
// (a bound module's included) are used as they are.
std::vector<std::uint8_t> WriteImage(int type, const std::vector<PLURecord>& records,
                                     bool lendSupport = true);

// Every record the source table of `type` reads from `image`.
std::vector<PLURecord> ReadImage(int type, const std::vector<std::uint8_t>& image);

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_SUPPORT_PLU_FIXTURES_H_

// Reference outputs: the exact bytes the program writes for every writable
// type from one small fixed source, and the records it reads from an image
// of every readable type, checked in under tests/reference/. Most other
// tests round-trip through the program's own writer and reader, which would
// not see a fault made the same way on both sides; these files, and the
// fields of their first record checked by hand against the layouts below,
// would.
//
// After a deliberate change of output, TARVEX_WRITE_REFERENCE=1 rewrites
// the files; the difference then belongs in the commit for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "engine/orvikb_format.h"
#include "engine/record_members.h"
#include "engine/source_analysis.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

const std::filesystem::path kReference = TARVEX_REFERENCE_DIR;

bool Rewriting() { return std::getenv("TARVEX_WRITE_REFERENCE") != nullptr; }

// Compares `bytes` with the reference file `name`, or rewrites it.
void ExpectReference(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = kReference / name;
  if (Rewriting()) {
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const std::vector<std::uint8_t> expected = ReadFileBytes(path.string());
  ASSERT_EQ(bytes.size(), expected.size()) << name;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], expected[i]) << name << ": first difference at byte " << i;
  }
}

std::vector<std::uint8_t> Source() { return ReadFileBytes((kReference / "source.csv").string()); }

// The files a conversion of `image` from `from` into `to` writes, by name.
std::map<std::string, std::vector<std::uint8_t>> Convert(const std::vector<std::uint8_t>& image,
                                                         int from, int to) {
  CMemoryTarget memory;
  ConversionJob job;
  job.sourceType = from;
  job.destinationType = to;
  job.sourceImage = image;
  job.destinationPath = MakeOutputName("source.x", to, "source.x");
  job.output = &memory;
  ConversionObserver observer;
  const ConversionOutcome outcome = RunConversion(BuiltinCountryRules(), job, observer);
  EXPECT_EQ(outcome.result, kResultDone) << from << " -> " << to;
  return memory.Files();
}

// A record as text: every member, texts with their bytes escaped.
std::string RecordText(const PLURecord& record) {
  std::string line;
  char number[64];
  for (const RecordMember& member : RecordMembers()) {
    line += std::string(member.name) + "=";
    switch (member.kind) {
      case MemberKind::kInteger:
        line += std::to_string(IntegerOf(record, member));
        break;
      case MemberKind::kReal:
        std::snprintf(number, sizeof number, "%.17g", RealOf(record, member));
        line += number;
        break;
      case MemberKind::kText:
        for (const char c : TextOf(record, member)) {
          const auto byte = static_cast<unsigned char>(c);
          if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            line += c;
          } else {
            std::snprintf(number, sizeof number, "\\x%02X", byte);
            line += number;
          }
        }
        break;
    }
    line += ' ';
  }
  line.back() = '\n';
  return line;
}

// The image a readable type is read from: the reference file the program
// writes; for the types it only reads, the test support's writer, whose
// first records must be the checked-in ones (checked by hand below).
std::vector<std::uint8_t> ReadableImage(int type, std::size_t records) {
  if (SupportedConversion(BuiltinCountryRules(), type, kAsDestination)) {
    for (const auto& entry : std::filesystem::directory_iterator(
             kReference / "written" / std::to_string(type))) {
      if (entry.path().filename() != kDefinitionFileName) {
        return ReadFileBytes(entry.path().string());
      }
    }
    return {};
  }
  const std::vector<std::uint8_t> image =
      testing::WriteImage(type, testing::ReadImage(9, Source()));
  const std::size_t head = std::min<std::size_t>(
      image.size(), records * static_cast<std::size_t>(GetPLUlen(BuiltinCountryRules(), type)));
  ExpectReference("read/" + std::to_string(type) + ".head",
                  std::vector<std::uint8_t>(image.begin(), image.begin() + head));
  return image;
}

TEST(ReferenceOutputTest, EveryWritableTypeWritesTheReferenceBytes) {
  for (const int type : WritableTypes(BuiltinCountryRules())) {
    SCOPED_TRACE(type);
    for (const auto& [name, bytes] : Convert(Source(), 9, type)) {
      ExpectReference("written/" + std::to_string(type) + "/" + name, bytes);
    }
  }
  // The OrvikB export: type 19 into its one destination.
  const auto orvikb = Convert(Source(), 9, kOrvikBType);
  for (const auto& [name, bytes] :
       Convert(orvikb.begin()->second, kOrvikBType, ExportTypeOf(kOrvikBType))) {
    ExpectReference("written/19-export/" + name, bytes);
  }
}

TEST(ReferenceOutputTest, EveryReadableTypeReadsTheReferenceRecords) {
  const std::vector<PLURecord> source = testing::ReadImage(9, Source());
  for (int type = 0; type < kConversionTypeCount; ++type) {
    if (!SupportedConversion(BuiltinCountryRules(), type, kAsSource)) continue;
    SCOPED_TRACE(type);
    const std::vector<std::uint8_t> image = ReadableImage(type, source.size());
    ASSERT_FALSE(image.empty());
    // The source's records as this type gives them back; the fill records
    // of padded types only counted.
    const std::vector<PLURecord> records = testing::ReadImage(type, image);
    std::string text = "records read: " + std::to_string(records.size()) + "\n";
    for (const PLURecord& record : records) {
      for (const PLURecord& original : source) {
        if (record.pluNumber == original.pluNumber) text += RecordText(record);
      }
    }
    ExpectReference("read/" + std::to_string(type) + ".records",
                    std::vector<std::uint8_t>(text.begin(), text.end()));
  }
}

// The first record of every layout, worked out by hand from its layout
// table: PLU 1 "Rozok", price 0.15, flags 0 0 1 0 1, sales unit 1,
// department 1, sale mode 0, price regulation 8, VAT 2, bar code
// 8590000000017, stock 25.000.
TEST(ReferenceOutputTest, FirstRecordsMatchTheirLayoutsByHand) {
  using namespace std::string_literals;
  const std::string nul(1, '\0');
  auto nuls = [](std::size_t n) { return std::string(n, '\0'); };
  const struct {
    const char* file;
    std::size_t offset;
    std::string bytes;
  } cases[] = {
      // Ledvik K3 / Plexa rev 1: PLU, name, price, ten one-digit flags,
      // extra, 13-digit bar code, stock, code.
      {"written/0/source.plu", 0,
       "    1" + "Rozok"s + nuls(9) + "0.15" + nuls(5) + "0010111082" + "00" + "8590000000017" +
           "25.000" + nuls(3) + "0"},
      {"read/2.head", 0,
       "    1" + "Rozok"s + nuls(9) + "0.15" + nuls(5) + "0010111082" + "00" + "8590000000017" +
           "25.000" + nuls(3) + "0"},
      // Plexa rev 2: the bar code has 14 digits.
      {"read/3.head", 0,
       "    1" + "Rozok"s + nuls(9) + "0.15" + nuls(5) + "0010111082" + "00" + "08590000000017" +
           "25.000" + nuls(3) + "0"},
      // Plexa rev 3: a 20-byte name, a 3-digit extra field.
      {"read/4.head", 0,
       "    1" + "Rozok"s + nuls(15) + "0.15" + nuls(5) + "0010111082" + "000" +
           "08590000000017" + "25.000" + nuls(3) + "0"},
      // Ledvik K5: price before name; department, flag 7, sale mode bits, flag 6,
      // price regulation, code 25 (0 is out of its range: its default 0).
      {"written/1/source.plu", 0,
       "   1" + "0.15"s + nuls(5) + "Rozok" + nuls(9) + "1000080" + "8590000000017"},
      // Plexa rev 4+: VAT, two-digit department, the flags in another order.
      {"written/5/source.plu", 0,
       "    1" + "Rozok"s + nuls(15) + "0.15" + nuls(5) + "2" + "01" + "000" + "000" + "1101" +
           "8" + "08590000000017" + "25.000" + nuls(5) + "0"},
      // Text lines: flags run together, then the separator.
      {"written/6/source.prs", 0, "1;Rozok;0.15;001011108200;08590000000017;25.000\r\n"},
      {"written/7/source.prs", 0, "1;Rozok;0.15;0010111082000;08590000000017;25.000\r\n"},
      {"written/8/source.prs", 0, "1;Rozok;0.15;0010110108200;08590000000017;25.000\r\n"},
      {"written/9/source.csv", 0,
       "1;Rozok;0.15;0;0;1;0;1;1;1;0;8;2;0;08590000000017;25.000\r\n"},
      // TxtK7 and the OrvikB export: 18-digit bar code, four decimals.
      {"written/18/data.out", 0, "1;000008590000000017;Rozok;0.1500;25.0000;1;2;1;0;8;1;1;0\r\n"},
      {"written/19-export/source.csv", 0,
       "1;000008590000000017;Rozok;0.1500;25.0000;1;2;1;0;8;1;1;0\r\n"},
      // OrvikP K3/K5: 16-bit PLU, BCD bar code, name, flag byte (print stock
      // 0x04, fractions 0x10, sales unit - 1 in bits 5-7), department - 1 |
      // sale mode << 3 | (regulation - 1) << 5, VAT, price, a double and an
      // amount (0), stock in thousandths.
      {"written/11/PLU___PR.000", 0,
       "\x01\x00"s + "\x08\x59\x00\x00\x00\x00\x17"s + "Rozok" + nuls(9) + "\x14\xE0\x02"s +
           "\x0F\x00\x00\x00"s + nuls(8) + nuls(4) + "\xA8\x61\x00\x00"s},
      {"written/12/PLU___PR.000", 0,
       "\x01\x00"s + "\x08\x59\x00\x00\x00\x00\x17"s + "Rozok" + nuls(9) + "\x14\xE0\x02"s +
           "\x0F\x00\x00\x00"s + nuls(8) + nuls(4) + "\xA8\x61\x00\x00"s},
      // K7a: a 20-byte name, a 10-bit extra field, then price and stock.
      {"written/13/PLU___PR.000", 0,
       "\x01\x00"s + "\x08\x59\x00\x00\x00\x00\x17"s + "Rozok" + nuls(15) + "\x14\xE0\x02"s +
           nuls(2) + "\x0F\x00\x00\x00"s + "\xA8\x61\x00\x00"s},
      // K2a/b Pokko: a department byte, VAT, sale mode | (regulation - 1) << 2,
      // an uncovered byte.
      {"written/14/PLU___PR.000", 0,
       "\x01\x00"s + "\x08\x59\x00\x00\x00\x00\x17"s + "Rozok" + nuls(9) + "\x14\x00\x02\x1C"s +
           nul + "\x0F\x00\x00\x00"s + "\xA8\x61\x00\x00"s},
      {"written/15/PLU___PR.000", 0,
       "\x01\x00"s + "\x08\x59\x00\x00\x00\x00\x17"s + "Rozok" + nuls(9) + "\x14\x00\x02\x1C"s +
           nul + "\x0F\x00\x00\x00"s + "\xA8\x61\x00\x00"s},
      // K2c Pokko: a 9-byte BCD bar code.
      {"written/16/PLU___PR.000", 0,
       "\x01\x00"s + "\x00\x00\x08\x59\x00\x00\x00\x00\x17"s + "Rozok" + nuls(9) +
           "\x14\x00\x02\x1C"s + nul + "\x0F\x00\x00\x00"s + "\xA8\x61\x00\x00"s},
      // OrvikB after its 94-byte header: 32-bit PLU, 64-bit bar code, name,
      // price and stock with four decimals, then one byte each for department,
      // VAT, sales unit, sale mode, regulation, print stock, fractions, negative stock.
      {"written/19/source.plu", 94,
       "\x01\x00\x00\x00"s + "\x11\x0C\xE6\x03\xD0\x07\x00\x00"s + "Rozok" + nuls(15) +
           "\xDC\x05\x00\x00\x00\x00\x00\x00"s + "\x90\xD0\x03\x00\x00\x00\x00\x00"s +
           "\x01\x02\x01\x00\x08\x01\x01\x00"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> file = ReadFileBytes((kReference / c.file).string());
    ASSERT_GE(file.size(), c.offset + c.bytes.size());
    EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(c.offset),
                          file.begin() + static_cast<std::ptrdiff_t>(c.offset + c.bytes.size())),
              c.bytes);
  }
}

}  // namespace
}  // namespace tarvex

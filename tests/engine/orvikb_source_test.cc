// An OrvikB file read as a source like any other: through its own header
// into the members its fields stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/loss_event_builder.h"
#include "engine/orvikb_format.h"
#include "engine/orvikb_transfer.h"
#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "fields/little_endian.h"
#include "fields/number_text.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::BarcodeOf;
using testing::MakeRecord;
using testing::NameOf;
using testing::OrvikBWithField;
using testing::ReadImage;
using testing::WriteImage;

std::vector<PLURecord> Items() {
  std::vector<PLURecord> records = {
      MakeRecord(1, "Rozok", 15, 25000, "8590000000015"),
      MakeRecord(42, "Chlieb tmavy", 1234, -7500, "8590000000022"),
      MakeRecord(999, "ABCDEFGHIJKLMNOPQRST", 99999, 0, ""),
  };
  records[1].allowNegativeStock = 1;
  records[1].saleMode = 1;
  records[2].vatLevel = 0;
  records[2].priceRegulation = 9;
  return records;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> items(1);
  for (const char c : line) {
    if (c == separator) {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

// The lines the export to type 17 writes of `image`.
std::vector<std::string> ExportLines(const std::vector<std::uint8_t>& image) {
  CMemoryTarget memory;
  std::unique_ptr<COutput> out = memory.Create("out.csv", nullptr);
  COrvikBTransfer transfer(image, out.get(), ';', 0, '\n');
  while (transfer.TransferRecord() == kRecordMoved) {
  }
  EXPECT_TRUE(out->Commit());
  const std::vector<std::uint8_t>& bytes = memory.Files().at("out.csv");
  std::vector<std::string> lines = Split(std::string(bytes.begin(), bytes.end()), '\n');
  lines.pop_back();                                 // after the last line end
  for (std::string& line : lines) line.pop_back();  // the CR
  return lines;
}

std::string Digits(std::string text) {
  const std::size_t first = text.find_first_not_of('0');
  return first == std::string::npos ? "" : text.substr(first);
}

// A member's value as a comparison of two formats takes it: the bytes of
// a number, a text up to its end, a bar code's digits without leading zeros.
std::string ValueOf(const PLURecord& record, const RecordMember& member) {
  const char* bytes = reinterpret_cast<const char*>(&record) + member.offset;
  if (member.kind != MemberKind::kText) return std::string(bytes, member.size);
  const std::string text(bytes, strnlen(bytes, member.size));
  return member.rule == MemberRule::kBarcode ? Digits(text) : text;
}

// An OrvikB image of `descriptors` and the bytes of its records.
std::vector<std::uint8_t> RawOrvikB(const std::vector<OrvikBDescriptor>& descriptors,
                                    const std::vector<std::uint8_t>& records) {
  std::uint64_t size = 0;
  for (const OrvikBDescriptor& d : descriptors) size += d.size;
  std::vector<std::uint8_t> image(kOrvikBDescriptorsOffset +
                                  kOrvikBDescriptorSize * descriptors.size() + kOrvikBCountSize);
  StoreLittleEndian(&image[kOrvikBTagOffset], 4, kOrvikBTag);
  StoreLittleEndian(&image[kOrvikBFieldCountOffset], 4, descriptors.size());
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    StoreOrvikBDescriptor(&image[kOrvikBDescriptorsOffset + kOrvikBDescriptorSize * i],
                          descriptors[i]);
  }
  StoreLittleEndian(&image[image.size() - kOrvikBCountSize], 4, records.size() / size);
  image.insert(image.end(), records.begin(), records.end());
  return image;
}

// The reading and the export are two readers of one header: every field of
// every record agrees.
TEST(OrvikBSourceTest, ReadsWhatTheExportToType17Shows) {
  const std::vector<std::uint8_t> image = WriteImage(kOrvikBType, Items());
  const std::vector<PLURecord> read = ReadImage(kOrvikBType, image);
  const std::vector<std::string> lines = ExportLines(image);
  ASSERT_EQ(read.size(), 3u);
  ASSERT_EQ(lines.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    const PLURecord& r = read[i];
    const std::vector<std::string> items = Split(lines[i], ';');
    ASSERT_EQ(items.size(), 13u) << lines[i];
    EXPECT_EQ(items[0], std::to_string(r.pluNumber));
    EXPECT_EQ(Digits(items[1]), Digits(BarcodeOf(r)));
    EXPECT_EQ(items[2], NameOf(r));
    // Four decimals in the file; the run's two in the price, thousandths in the stock.
    EXPECT_EQ(items[3], FormatNumber(r.price * 100, 4));
    EXPECT_EQ(items[4], FormatNumber(r.stock * 10, 4));
    const int small[] = {r.department,     r.vatLevel,          r.salesUnit,
                         r.saleMode,       r.priceRegulation,   r.printStockInReport,
                         r.allowFractions, r.allowNegativeStock};
    for (std::size_t k = 0; k < std::size(small); ++k) {
      EXPECT_EQ(items[5 + k], std::to_string(small[k])) << lines[i] << ", item " << 5 + k;
    }
  }
  // And they are the records written.
  const std::vector<PLURecord> items = Items();
  for (std::size_t i = 0; i < read.size(); ++i) {
    const PLURecord& w = items[i];
    EXPECT_EQ(read[i].pluNumber, w.pluNumber);
    EXPECT_EQ(NameOf(read[i]), NameOf(w));
    EXPECT_EQ(Digits(BarcodeOf(read[i])), Digits(BarcodeOf(w)));
    EXPECT_EQ(std::int64_t{read[i].price}, std::int64_t{w.price});
    EXPECT_EQ(std::int64_t{read[i].stock}, std::int64_t{w.stock});
    EXPECT_EQ(read[i].saleMode, w.saleMode);
  }
}

// A header in another order, with other type codes: each field goes to the
// member its id stands for, with the decimals its type code gives.
TEST(OrvikBSourceTest, FieldsGoToTheMembersTheirIdsStandFor) {
  const std::vector<std::uint8_t> image =
      RawOrvikB({{2, 7, 6}, {5, 3, 2}, {3, 6, 6}, {8, 3, 1}, {0, 5, 4}},
                {'S', 'y', 'r', 0, 0, 0,    // name
                 12, 0,                     // stock 12 units
                 '1', '2', '.', '5', 0, 0,  // price as text
                 5,                         // VAT level
                 7, 0, 0, 0});              // PLU

  // As a source is read unless told otherwise: a text's decimal separator
  // still says where its decimals begin.
  TextOptions options;
  options.useDecimalSeparator = false;
  const std::vector<PLURecord> read = ReadImage(kOrvikBType, image, BuiltinCountryRules(), options);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].pluNumber, 7u);
  EXPECT_EQ(NameOf(read[0]), "Syr");
  EXPECT_EQ(std::int64_t{read[0].price}, 1250);
  EXPECT_EQ(std::int64_t{read[0].stock}, 12000);
  EXPECT_EQ(read[0].vatLevel, 5);
  EXPECT_TRUE(OrvikBFieldsNotRead(image).empty());
  // The members the header has are the ones the source carries.
  const std::vector<ProtocolEntry> layout =
      SourceLayoutOf(BuiltinCountryRules(), kOrvikBType, image);
  EXPECT_TRUE(Carries(layout, *MemberOfField(kFieldVatLevel)));
  EXPECT_FALSE(Carries(layout, *MemberOfField(kFieldDepartment)));
}

// Digits an amount of the file has beyond the record's are rounded (half
// away from zero) and reported.
TEST(OrvikBSourceTest, AmountsWithMoreDecimalsAreRoundedAndReported) {
  std::vector<std::uint8_t> image = WriteImage(kOrvikBType, {MakeRecord(1, "A", 0, 0, "")});
  constexpr std::size_t kPrice = kOrvikBHeaderSize + 32;
  constexpr std::size_t kStock = kOrvikBHeaderSize + 40;
  StoreLittleEndian(&image[kPrice], 8, 12345);                               // 1.2345
  StoreLittleEndian(&image[kStock], 8, static_cast<std::uint64_t>(-12345));  // -1.2345
  auto table = CPLUTable::OpenSource(BuiltinCountryRules(), kOrvikBType, image, TextOptions{});
  std::vector<LossEvent> events;
  CLossEventBuilder builder(events);
  table->CheckReading(&builder);
  PLURecord record{};
  ASSERT_EQ(table->ReadRecord(record), kRecordMoved);
  EXPECT_EQ(std::int64_t{record.price}, 123);
  EXPECT_EQ(std::int64_t{record.stock}, -1235);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].member, MemberOfField(kFieldPrice));
  EXPECT_EQ(events[0].kind, LossEvent::kNumberForm);
  EXPECT_EQ(events[0].line, "1.2345");
  EXPECT_EQ(std::int64_t{events[0].after.price}, 123);
  EXPECT_EQ(events[1].member, MemberOfField(kFieldStock));
  EXPECT_EQ(events[1].line, "-1.2345");
  EXPECT_EQ(table->ReadRecord(record), kResultDone);

  // With three decimals the price fits whole; the stock still does not.
  TextOptions three;
  three.decimalCount = 3;
  const std::vector<PLURecord> read = ReadImage(kOrvikBType, image, BuiltinCountryRules(), three);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(std::int64_t{read[0].price}, 1235);
}

// Records whose values every writable layout holds.
std::vector<PLURecord> HeldEverywhere() {
  return {MakeRecord(1, "Rozok", 15, 25000, "8590000000015"),
          MakeRecord(42, "Chlieb", 1234, 7500, "8590000000022"),
          MakeRecord(999, "Syr", 99999, 0, "")};
}

// A name longer than the record's is cut, and reported as read.
TEST(OrvikBSourceTest, ALongerNameIsCutAndReported) {
  std::vector<std::uint8_t> record(64, 'x');
  record[60] = 9;  // the PLU number
  record[61] = record[62] = record[63] = 0;
  const std::vector<std::uint8_t> image = RawOrvikB({{2, 6, 60}, {0, 5, 4}}, record);
  auto table = CPLUTable::OpenSource(BuiltinCountryRules(), kOrvikBType, image, TextOptions{});
  std::vector<LossEvent> events;
  CLossEventBuilder builder(events);
  table->CheckReading(&builder);
  PLURecord read{};
  ASSERT_EQ(table->ReadRecord(read), kRecordMoved);
  EXPECT_EQ(NameOf(read), std::string(kMaxNameLength, 'x'));
  EXPECT_EQ(read.pluNumber, 9u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, LossEvent::kCutOnReading);
  EXPECT_EQ(events[0].member, MemberOfField(kFieldName));
  EXPECT_EQ(events[0].line, std::string(60, 'x'));
}

ConversionOutcome Convert(const std::vector<std::uint8_t>& image, int to, CMemoryTarget& memory,
                          LossReport* report, bool strict = false) {
  ConversionJob job;
  job.sourceImage = image;
  job.sourceType = kOrvikBType;
  job.destinationType = to;
  job.destinationPath = "out";
  job.output = &memory;
  job.report = report;
  job.strict = strict;
  ConversionObserver observer;
  return RunConversion(BuiltinCountryRules(), job, observer);
}

// 19 into every writable type and read back: what both formats carry
// arrives, with nothing reported; into 19 itself, byte for byte.
TEST(OrvikBSourceTest, EveryWritableTypeGetsTheRecords) {
  const std::vector<std::uint8_t> image = WriteImage(kOrvikBType, HeldEverywhere());
  const std::vector<PLURecord> source = ReadImage(kOrvikBType, image);
  const std::vector<ProtocolEntry> sourceLayout =
      SourceLayoutOf(BuiltinCountryRules(), kOrvikBType, image);
  for (const int type : WritableTypes(BuiltinCountryRules())) {
    CMemoryTarget memory;
    LossReport report;
    const ConversionOutcome outcome = Convert(image, type, memory, &report);
    ASSERT_EQ(outcome.result, kResultDone) << "type " << type;
    EXPECT_EQ(outcome.recordsRead, 3u) << "type " << type;
    EXPECT_TRUE(report.events.empty()) << "type " << type;
    const std::vector<std::uint8_t>& written = memory.Files().at("out");
    if (type == kOrvikBType) {
      EXPECT_EQ(written, image);
    }
    // 19 is read through its header; 18 is read back only by the run's own check.
    if (type == kOrvikBType || !SupportedConversion(testing::EveryTypeWritable(), type, kAsSource))
      continue;
    const std::vector<PLURecord> back = ReadImage(type, written, testing::EveryTypeWritable());
    ASSERT_GE(back.size(), source.size()) << "type " << type;
    const std::vector<ProtocolEntry> layout = LayoutOf(BuiltinCountryRules(), type);
    for (const RecordMember& member : RecordMembers()) {
      if (!Carries(layout, member) || !Carries(sourceLayout, member)) continue;
      for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(ValueOf(back[i], member), ValueOf(source[i], member))
            << "type " << type << ", record " << i + 1 << ", " << member.name;
      }
    }
  }
}

// A field the record has no member for is read past, named once with the
// records that held a value in it, and a loss only where one did.
TEST(OrvikBSourceTest, FieldsWithoutAMemberAreNamedOnce) {
  const std::vector<PLURecord> items = HeldEverywhere();
  const std::vector<std::uint8_t> image = OrvikBWithField(items, 6, 3, 1, {0, 7, 9});
  const std::vector<PLURecord> read = ReadImage(kOrvikBType, image);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(NameOf(read[2]), NameOf(items[2]));
  EXPECT_EQ(read[2].pluNumber, 999u);
  EXPECT_EQ(std::int64_t{read[2].price}, 99999);

  const std::vector<OrvikBUnreadField> unread = OrvikBFieldsNotRead(image);
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(unread[0].field.position, 14u);
  EXPECT_EQ(unread[0].field.descriptor.id, 6);
  EXPECT_EQ(unread[0].field.why, OrvikBFieldNotRead::kNoMember);
  EXPECT_EQ(unread[0].values, 2u);

  CMemoryTarget memory;
  LossReport report;
  EXPECT_EQ(Convert(image, 13, memory, &report).result, kResultDone);
  ASSERT_EQ(report.unreadFields.size(), 1u);
  EXPECT_EQ(report.unreadFields[0].values, 2u);
  EXPECT_TRUE(report.Any());
  CMemoryTarget strictMemory;
  LossReport strictReport;
  EXPECT_TRUE(Convert(image, 13, strictMemory, &strictReport, true).refusedForLosses);
  // Nothing in it: named, but nothing lost.
  LossReport empty;
  EXPECT_EQ(Convert(OrvikBWithField(items, 6, 3, 1, {}), 13, memory, &empty).result, kResultDone);
  ASSERT_EQ(empty.unreadFields.size(), 1u);
  EXPECT_FALSE(empty.Any());
}

TEST(OrvikBSourceTest, EachFieldTheRecordGetsNothingFromSaysWhy) {
  struct Case {
    OrvikBDescriptor extra;
    OrvikBFieldNotRead::Why why;
  };
  const Case cases[] = {
      {{40, 3, 1}, OrvikBFieldNotRead::kNoMember},    // an id nothing stands for
      {{21, 3, 2}, OrvikBFieldNotRead::kNoMember},    // exported, without meaning
      {{29, 9, 4}, OrvikBFieldNotRead::kNoEncoding},  // a type code without one
      {{29, 3, 9}, OrvikBFieldNotRead::kTooWide},     // a 9-byte number
      {{4, 0, 8}, OrvikBFieldNotRead::kMemberTaken},  // a second price
      {{0, 5, 4}, OrvikBFieldNotRead::kMemberTaken},  // a second PLU number
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> image =
        OrvikBWithField(Items(), c.extra.id, c.extra.typeCode, c.extra.size, {5, 5, 5});
    const std::vector<OrvikBUnreadField> unread = OrvikBFieldsNotRead(image);
    ASSERT_EQ(unread.size(), 1u) << "id " << c.extra.id;
    EXPECT_EQ(unread[0].field.why, c.why) << "id " << c.extra.id;
    EXPECT_EQ(unread[0].values, 3u) << "id " << c.extra.id;
    // The fields before it are read as they are, the later one left alone.
    const std::vector<PLURecord> read = ReadImage(kOrvikBType, image);
    ASSERT_EQ(read.size(), 3u) << "id " << c.extra.id;
    EXPECT_EQ(read[1].pluNumber, 42u) << "id " << c.extra.id;
    EXPECT_EQ(std::int64_t{read[1].price}, 1234) << "id " << c.extra.id;
  }
}

// Headers the file does not bear out: refused with a reason, and a table
// over them reads no record.
TEST(OrvikBSourceTest, HostileHeadersAreRefusedWithAReason) {
  const std::vector<std::uint8_t> good = WriteImage(kOrvikBType, Items());
  const auto with = [&good](std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = good;
    StoreLittleEndian(&bytes[at], 4, value);
    return bytes;
  };
  const auto cut = [&good](std::size_t size) {
    return std::vector<std::uint8_t>(good.begin(),
                                     good.begin() + static_cast<std::ptrdiff_t>(size));
  };
  std::vector<std::uint8_t> noBytes = with(kOrvikBFieldCountOffset, 1);
  StoreOrvikBDescriptor(&noBytes[kOrvikBDescriptorsOffset], {0, 5, 0});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* problem;
  };
  const Case cases[] = {
      {"reserved word", with(kOrvikBReservedOffset, 1), "the word after the OrvikB tag is not 0"},
      {"cut in the header", cut(10), "the file ends within the header (10 bytes)"},
      {"no fields", with(kOrvikBFieldCountOffset, 0), "the header lists no fields"},
      {"cut in the descriptors", cut(40),
       "the header lists 13 fields, the file ends within them (40 bytes)"},
      {"descriptors beyond any file", with(kOrvikBFieldCountOffset, 0x2AAAAAAB),
       "the header lists 715827883 fields, the file ends within them (262 bytes)"},
      {"cut before the count", cut(91), "the file ends before the record count (91 bytes)"},
      {"more records than the file", with(kOrvikBCountOffset, 4),
       "the header counts 4 records of 56 bytes, the file holds 168 bytes after the header"},
      {"a count that wraps in 32 bits", with(kOrvikBCountOffset, 0x20000003),
       "the header counts 536870915 records of 56 bytes, the file holds 168 bytes after the "
       "header"},
      {"cut in a record", cut(good.size() - 1),
       "the header counts 3 records of 56 bytes, the file holds 167 bytes after the header"},
      {"no records", cut(kOrvikBHeaderSize),
       "the header counts 3 records of 56 bytes, the file "
       "holds 0 bytes after the header"},
      {"records of no bytes", noBytes, "its fields have no bytes"},
  };
  for (const Case& c : cases) {
    const OrvikBHeader header = ReadOrvikBHeader(c.bytes);
    EXPECT_EQ(header.verdict, OrvikBHeader::Verdict::kRefused) << c.what;
    EXPECT_EQ(header.problem, c.problem) << c.what;
    EXPECT_TRUE(ReadImage(kOrvikBType, c.bytes).empty()) << c.what;
    EXPECT_TRUE(OrvikBFieldsNotRead(c.bytes).empty()) << c.what;
    EXPECT_EQ(COrvikBTransfer(c.bytes, nullptr, ';', 0, 13).RecordCount(), 0u) << c.what;
  }
  std::vector<std::uint8_t> empty = cut(kOrvikBHeaderSize);
  StoreLittleEndian(&empty[kOrvikBCountOffset], 4, 0);
  EXPECT_EQ(ReadOrvikBHeader(empty).problem, "the header counts no records");
  EXPECT_EQ(ReadOrvikBHeader(cut(7)).verdict, OrvikBHeader::Verdict::kNotOrvikB);
  EXPECT_EQ(ReadOrvikBHeader(with(kOrvikBTagOffset, 369)).verdict,
            OrvikBHeader::Verdict::kNotOrvikB);
  EXPECT_TRUE(ReadOrvikBHeader(good).Accepted());
}

}  // namespace
}  // namespace tarvex

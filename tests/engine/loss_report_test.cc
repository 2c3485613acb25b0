// The loss report reads back only the records where the codec or the rules
// may have changed what they stored; it must find exactly what reading back
// every record finds, for every pair of types and for values of every size.
#include "engine/loss_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/builtin_layouts.h"
#include "engine/catalogue.h"
#include "engine/conversion_run.h"
#include "engine/plu_table.h"
#include "engine/source_analysis.h"
#include "tests/support/plu_fixtures.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::WriteImage;

// Records with values of every size, texts with separators, control bytes
// and bytes from the upper half, bar codes with letters.
std::vector<PLURecord> Troublesome(std::uint32_t count) {
  std::mt19937_64 random(20261216);
  auto pick = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  std::vector<PLURecord> records;
  for (std::uint32_t i = 1; i <= count; ++i) {
    std::string name;
    const int length = static_cast<int>(pick(0, 40));
    for (int c = 0; c < length; ++c) {
      const int kind = static_cast<int>(pick(0, 9));
      name.push_back(kind == 0   ? ';'
                     : kind == 1 ? static_cast<char>(pick(0x80, 0xFE))
                     : kind == 2 ? '\t'
                                 : static_cast<char>(pick('A', 'z')));
    }
    std::string barcode;
    const int digits = static_cast<int>(pick(0, 28));
    for (int c = 0; c < digits; ++c) barcode.push_back(static_cast<char>(pick('0', '9')));
    if (pick(0, 9) == 0) barcode += "X";
    const std::int64_t scale = std::int64_t{1} << pick(0, 50);
    PLURecord r = MakeRecord(static_cast<std::uint32_t>(pick(1, i % 7 == 0 ? 99'999'999 : 900)),
                             name, pick(-scale, scale), pick(-scale, scale), barcode);
    r.flag6 = static_cast<std::uint8_t>(pick(0, 2));
    r.flag7 = static_cast<std::uint8_t>(pick(0, 1));
    r.salesUnit = static_cast<std::uint8_t>(pick(0, 12));
    r.department = static_cast<std::uint8_t>(pick(0, 40));
    r.vatLevel = static_cast<std::uint8_t>(pick(0, 9));
    r.saleMode = static_cast<std::uint8_t>(pick(0, 4));
    r.priceRegulation = static_cast<std::uint8_t>(pick(0, 10));
    const std::uint32_t extra = static_cast<std::uint32_t>(pick(0, i % 3 ? 99 : 4'000'000'000));
    std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + offsetof(PLURecord, extraNumber), &extra,
                sizeof extra);
    const std::int64_t amount = pick(-scale, scale);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + offsetof(PLURecord, amount22), &amount,
                sizeof amount);
    const double real = static_cast<double>(pick(-1000, 1000)) / 8.0;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + offsetof(PLURecord, real23), &real,
                sizeof real);
    r.nameFromKind3 = static_cast<std::uint8_t>(pick(0, 1));
    records.push_back(r);
  }
  return records;
}

// The image of `records` as `type`, leaving out those the type cannot hold.
std::vector<std::uint8_t> ImageOf(int type, const std::vector<PLURecord>& records) {
  CMemoryTarget memory;
  auto table = CPLUTable::OpenDestination(testing::EveryTypeWritable(), type, "image",
                                          TextOptions{}, memory);
  for (const PLURecord& record : records) table->WriteRecord(record);
  EXPECT_TRUE(table->Publish());
  return memory.Files().at("image");
}

using EventKey = std::tuple<std::uint32_t, std::string, int>;

std::vector<EventKey> Keys(const LossReport& report) {
  std::vector<EventKey> keys;
  for (const LossEvent& e : report.events) {
    keys.emplace_back(e.record, e.member ? std::string(e.member->name) : "line", e.kind);
  }
  return keys;
}

// Converts `image` from type `from` into `to` in `memory`, with the loss
// report on, reading back every record or only the doubted ones.
Result ConvertReporting(const CountryRules& rules, std::span<const std::uint8_t> image, int from,
                        int to, bool everyRecord, CMemoryTarget& memory, LossReport& report) {
  ConversionJob job;
  job.sourceImage = image;
  job.sourceType = from;
  job.destinationType = to;
  job.destinationPath = "out";
  job.readBackEveryRecord = everyRecord;
  job.output = &memory;
  job.report = &report;
  ConversionObserver observer;
  return RunConversion(rules, job, observer).result;
}

TEST(LossReportTest, DoubtfulRecordsAloneFindEveryLoss) {
  const std::vector<PLURecord> records = Troublesome(400);
  const CountryRules& rules = BuiltinCountryRules();
  std::size_t events = 0;
  std::size_t pairs = 0;
  for (const int from : {0, 1, 5, 6, 9, 11, 13, 14, 16}) {
    // Written as the source type (which lends it destination support), then read as such.
    const std::vector<std::uint8_t> image = ImageOf(from, records);
    for (const int to : WritableTypes(rules)) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      ConversionJob job;
      job.sourceImage = image;
      job.sourceType = from;
      job.destinationType = to;
      job.destinationPath = "out";
      CMemoryTarget memory;
      job.output = &memory;
      ConversionObserver observer;
      LossReport doubtful;
      job.report = &doubtful;
      const Result first = RunConversion(rules, job, observer).result;
      LossReport every;
      job.report = &every;
      job.readBackEveryRecord = true;
      EXPECT_EQ(RunConversion(rules, job, observer).result, first);
      EXPECT_EQ(Keys(doubtful), Keys(every));
      EXPECT_EQ(doubtful.dropped.size(), every.dropped.size());
      events += every.events.size();
      pairs += every.recordsRead > 0;
    }
  }
  // The data does lose something in most pairs.
  EXPECT_GT(events, 10'000u);
  EXPECT_GT(pairs, 80u);
}

TEST(LossReportTest, ACleanConversionReadsNothingBack) {
  // No losses are found, and none are looked for: nothing is doubtful.
  const std::vector<std::uint8_t> csv = WriteImage(9, testing::NumberedRecords(50));
  for (const int to : {0, 5, 6, 9, 11, 13, 14, 16, 18, 19}) {
    SCOPED_TRACE(to);
    CMemoryTarget memory;
    LossReport report;
    ASSERT_EQ(ConvertReporting(BuiltinCountryRules(), csv, 9, to, false, memory, report),
              kResultDone);
    EXPECT_TRUE(report.events.empty()) << report.events.size();
    EXPECT_EQ(report.recordsWritten, 50u);
  }
}

// Destination layouts of type 9 that only a module gives: a name in the DOS
// character set, a price and a stock with four decimals (layout A); a stock
// field whose maximum marks the stock's limit (layout B).
bool g_limitLayout = false;

int RuleLayout(std::int32_t type, ProtocolEntry* entries, std::int32_t) {
  if (type != 9) return -1;
  entries[0] = ProtocolEntry{kKindText, kFieldPluNumber, 0, 0, 0, kDelimItem, 0xFF, 0xFF, 0, 0};
  if (g_limitLayout) {
    entries[1] = ProtocolEntry{kKindWindowsText, kFieldName, 0, 0, 0, kDelimItem, 0, 0, 0, 0};
    entries[2] = ProtocolEntry{kKindText, kFieldPrice, 0, 0, kRunDecimals, kDelimItem, 0, 0, 0, 0};
    entries[3] = ProtocolEntry{kKindText, kFieldStock, 0, 0, 3, kDelimLine, 0, 9, 0, 0};
  } else {
    entries[1] = ProtocolEntry{kKindDosText, kFieldName, 0, 0, 0, kDelimItem, 0, 0, 0, 0};
    entries[2] = ProtocolEntry{kKindText, kFieldPrice, 0, 0, 4, kDelimItem, 0, 0, 0, 0};
    entries[3] = ProtocolEntry{kKindText, kFieldStock, 0, 0, 4, kDelimLine, 0, 0, 0, 0};
  }
  entries[4] = ProtocolEntry{};
  return 5;
}

// What the writer's rules do on purpose (a name moved to the DOS character
// set, amounts moved to four decimals, a stock beyond the field's limit
// written as 0) is reported as the loss it is, and nothing else is: whether
// every record is read back or only those the writer doubts.
TEST(LossReportTest, TheWritersRulesAreReportedAsTheyChangedTheRecord) {
  struct Case {
    const char* what;
    bool limitLayout;
    int sourceType;
    PLURecord record;
    std::vector<EventKey> expected;
  };
  PLURecord dosName = MakeRecord(2, "M\x81sli \xB0", 150, 2000, "");
  dosName.nameFromKind3 = 1;  // read from a DOS field; 0xB0 has no Windows counterpart
  const Case cases[] = {
      {"amounts moved to four decimals", false, 6, MakeRecord(1, "Kava", 150, 2000, ""), {}},
      {"a name with a character Windows lacks",
       true,
       0,
       dosName,
       {{1, "name", LossEvent::kUnmappable}}},
      {"a stock within the limit", true, 6, MakeRecord(3, "Chlieb", 120, 999'999'999, ""), {}},
      {"a stock beyond the limit",
       true,
       6,
       MakeRecord(4, "Chlieb", 120, 1'000'000'000, ""),
       {{1, "stock", LossEvent::kChanged}}},
  };
  CountryRules rules;
  rules.hooks.ImportGetProtocol = RuleLayout;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_limitLayout = c.limitLayout;
    for (const bool everyRecord : {false, true}) {
      const std::vector<std::uint8_t> image = WriteImage(c.sourceType, {c.record});
      CMemoryTarget memory;
      LossReport report;
      ASSERT_EQ(ConvertReporting(rules, image, c.sourceType, 9, everyRecord, memory, report),
                kResultDone);
      EXPECT_EQ(Keys(report), c.expected) << "read back every record: " << everyRecord;
      for (const LossEvent& event : report.events) {
        if (event.kind == LossEvent::kChanged) {
          const std::int64_t stock = event.after.stock;  // a packed member: copied out
          EXPECT_EQ(stock, 0);                           // as the register will hold it
        }
      }
    }
  }
  g_limitLayout = false;
}

// A number its field cuts can still read back the same with the decimal
// separator ("+500000.000" kept as "+500000.0") and not without it, as a
// source is read unless told otherwise: that is a loss, reported with the
// value such a reader gets. Type 0 keeps a stock in nine characters.
TEST(LossReportTest, ANumberCutByItsFieldIsALossForAReaderOfItsDigits) {
  const struct {
    std::int64_t stock;  // thousandths
    bool lost;
  } cases[] = {
      {25'000, false},
      {99'999'999, false},    // "99999.999": as wide as the field
      {150'000'000, true},    // "150000.00"
      {1'500'000'000, true},  // "+500000.0"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stock);
    for (const bool everyRecord : {false, true}) {
      const std::vector<std::uint8_t> csv =
          WriteImage(9, {MakeRecord(1, "Mlieko", 125, c.stock, "8590000000015")});
      CMemoryTarget memory;
      LossReport report;
      ASSERT_EQ(ConvertReporting(BuiltinCountryRules(), csv, 9, 0, everyRecord, memory, report),
                kResultDone);
      // What a source read with the default options takes from the file.
      const std::vector<PLURecord> read = testing::ReadImage(
          0, memory.Files().at("out"), BuiltinCountryRules(), TextOptions::ForSource(CsvOptions{}));
      ASSERT_FALSE(read.empty());
      const std::int64_t readStock = read[0].stock;
      if (!c.lost) {
        EXPECT_EQ(readStock, c.stock);
        EXPECT_TRUE(report.events.empty());
        continue;
      }
      EXPECT_NE(readStock, c.stock);
      ASSERT_EQ(Keys(report), (std::vector<EventKey>{{1, "stock", LossEvent::kChanged}}));
      const std::int64_t after = report.events[0].after.stock;
      EXPECT_EQ(after, readStock);
    }
  }
}

// Whatever a reader of the destination gets that the source did not hold is
// in the report: for every destination, read back as a source is read by
// default (the decimal separator ignored) and with the separator honoured.
// Amounts of every size, negative stocks and bar codes of any length.
TEST(LossReportTest, EveryDifferenceAReaderFindsIsReported) {
  std::mt19937_64 random(20261231);
  auto pick = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  std::vector<PLURecord> records;
  for (std::uint32_t plu = 1; plu <= 300; ++plu) {
    const std::int64_t scale = std::int64_t{10} << pick(0, 36);
    std::string barcode;
    for (std::int64_t digits = pick(0, 14); digits > 0; --digits) {
      barcode.push_back(static_cast<char>(pick('0', '9')));
    }
    PLURecord record = MakeRecord(plu, "Item " + std::to_string(plu), pick(0, scale),
                                  pick(-scale, scale), barcode);
    record.department = static_cast<std::uint8_t>(pick(1, 8));
    record.vatLevel = static_cast<std::uint8_t>(pick(0, 6));
    records.push_back(record);
  }
  const CountryRules& rules = BuiltinCountryRules();
  const std::vector<std::uint8_t> csv = WriteImage(9, records);
  const std::vector<PLURecord> source = testing::ReadImage(9, csv);
  const auto withoutLeadingZeros = [](std::string_view text) {
    return text.substr(std::min(text.find_first_not_of('0'), text.size()));
  };
  for (const int to : WritableTypes(rules)) {
    SCOPED_TRACE(to);
    // An export, which no reader takes back, has only the conversion's own read-back.
    if (!SupportedConversion(rules, to, kAsSource)) continue;
    CMemoryTarget memory;
    LossReport report;
    ASSERT_EQ(ConvertReporting(rules, csv, 9, to, false, memory, report), kResultDone);
    const auto reported = [&report](std::uint32_t record, const RecordMember& member) {
      for (const LossEvent& e : report.events) {
        if (e.record == record && (e.member == &member || e.member == nullptr)) return true;
      }
      for (const DroppedMember& d : report.dropped) {
        if (d.member == &member) return true;
      }
      return false;
    };
    for (const TextOptions& options : {TextOptions::ForSource(CsvOptions{}), TextOptions{}}) {
      SCOPED_TRACE(options.useDecimalSeparator ? "with the separator" : "digits only");
      const std::vector<PLURecord> back =
          testing::ReadImage(to, memory.Files().at("out"), testing::EveryTypeWritable(), options);
      ASSERT_GE(back.size(), source.size());
      for (std::size_t r = 0; r < source.size(); ++r) {
        for (const RecordMember& member : RecordMembers()) {
          if (member.rule == MemberRule::kNameKind) continue;  // no field writes it
          bool same = true;
          if (member.kind == MemberKind::kText) {
            std::string_view a = TextOf(source[r], member);
            std::string_view b = TextOf(back[r], member);
            if (member.rule == MemberRule::kBarcode) {
              a = withoutLeadingZeros(a);
              b = withoutLeadingZeros(b);
            }
            same = a == b;
          } else if (member.kind == MemberKind::kReal) {
            same = RealOf(source[r], member) == RealOf(back[r], member);
          } else {
            same = IntegerOf(source[r], member) == IntegerOf(back[r], member);
          }
          if (!same) {
            EXPECT_TRUE(reported(static_cast<std::uint32_t>(r + 1), member))
                << member.name << " of record " << r + 1 << " ("
                << (member.kind == MemberKind::kInteger
                        ? std::to_string(IntegerOf(source[r], member)) + " -> " +
                              std::to_string(IntegerOf(back[r], member))
                        : std::string(TextOf(back[r], member)))
                << ")";
          }
        }
      }
    }
  }
}

// A no-break space, as spreadsheets leave in names, is 0xFF in the DOS code
// page of the TxtPlexa types: a byte no text file may hold, so that the
// type's test would refuse the file written. It is written as a space and
// reported as changed; a destination that keeps it as another byte, or
// that is no text file, loses nothing.
TEST(LossReportTest, AByteNoTextFileHoldsIsWrittenAsASpace) {
  const std::vector<std::uint8_t> csv =
      WriteImage(9, {MakeRecord(1,
                                "Syr\xA0"
                                "Eidam",
                                125, 1000, "8590000000015"),
                     MakeRecord(2, "Chlieb", 99, 2000, "8590000000022")});
  for (const int to : {6, 7, 8, 9, 0, 13}) {
    SCOPED_TRACE(to);
    CMemoryTarget memory;
    LossReport report;
    ASSERT_EQ(ConvertReporting(BuiltinCountryRules(), csv, 9, to, false, memory, report),
              kResultDone);
    const std::vector<std::uint8_t>& written = memory.Files().at("out");
    EXPECT_GT(TestPLUs(BuiltinCountryRules(), to, written), 0);
    if (to >= 6 && to <= 8) {
      const std::string_view text(reinterpret_cast<const char*>(written.data()), written.size());
      EXPECT_NE(text.find("Syr Eidam"), std::string_view::npos);
      ASSERT_EQ(Keys(report), (std::vector<EventKey>{{1, "name", LossEvent::kChanged}}));
      EXPECT_EQ(TextOf(report.events[0].after, *MemberOfField(kFieldName)), "Syr Eidam");
    } else {
      EXPECT_TRUE(report.events.empty());
    }
  }
}

// The PLU numbers of the names reported as already lost, with how many '?' in each.
std::vector<std::pair<std::uint32_t, std::string>> AlreadyLost(const LossReport& report) {
  std::vector<std::pair<std::uint32_t, std::string>> lost;
  for (const LossEvent& e : report.events) {
    if (e.kind != LossEvent::kAlreadyLost) continue;
    EXPECT_EQ(e.member, MemberOfField(kFieldName));
    lost.emplace_back(e.pluNumber, e.detail.values.empty() ? "" : e.detail.values[0]);
  }
  return lost;
}

int SelectPairOne(std::uint8_t*) { return 1; }

// A '?' directly before a letter is a letter lost before the file was read,
// where the file should hold letters there: its names hold letters beyond
// ASCII, or a module is bound. A '?' after a word, or between numbers, is
// punctuation; a symbol beyond ASCII (a degree sign) is no letter.
TEST(LossReportTest, QuestionMarksWhereLettersBelongAreReported) {
  ModuleHooks slovak;
  slovak.ImportStringTable = SelectPairOne;
  const CountryRules module = CountryRules::FromHooks(slovak, 0x534B);
  using Lost = std::vector<std::pair<std::uint32_t, std::string>>;
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool moduleBound;
    Lost lost;
  };
  const Case cases[] = {
      {"letters elsewhere",
       {"Mlieko polotu?n\xE9",
        "?okol\xE1"
        "da",
        // A letter lost at the end of a word is a '?' after it: a question
        // mark there is reported too, the safe side for a name.
        "Pomaran?", "10 ? 5", "Ko\x9A? ve\xBEk\xFD", "??abc"},
       false,
       {{1, "1"}, {2, "1"}, {3, "1"}, {5, "1"}, {6, "2"}}},
      {"before a letter beyond ASCII",
       {"Syr ?\xFA"
        "den\xFD"},
       false,
       {{1, "1"}}},
      {"only ASCII letters, no module", {"Pe?ivo", "Syr"}, false, {}},
      {"only ASCII letters, a module bound", {"Pe?ivo", "Syr"}, true, {{1, "1"}}},
      {"a symbol is no letter", {"Pe?ivo", "Pivo 10\xB0"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PLURecord> records;
    for (const std::string& name : c.names) {
      records.push_back(
          MakeRecord(static_cast<std::uint32_t>(records.size() + 1), name, 100, 0, ""));
    }
    const CountryRules& rules = c.moduleBound ? module : BuiltinCountryRules();
    CMemoryTarget memory;
    LossReport report;
    ASSERT_EQ(ConvertReporting(rules, WriteImage(9, records), 9, 9, false, memory, report),
              kResultDone);
    EXPECT_EQ(AlreadyLost(report), c.lost);
  }

  // A register name is looked at on the Windows side: 0x82 is é in CP850.
  PLURecord register0 = MakeRecord(1, "polotu?n\x82", 100, 0, "");
  register0.nameFromKind3 = 1;  // written as it is
  const std::vector<std::uint8_t> dos = ImageOf(0, {register0});
  CMemoryTarget memory;
  LossReport report;
  ASSERT_EQ(ConvertReporting(BuiltinCountryRules(), dos, 0, 9, false, memory, report), kResultDone);
  EXPECT_EQ(AlreadyLost(report), (Lost{{1, "1"}}));
  EXPECT_EQ(report.events[0].lineText, LossEvent::LineText::kDosSide);
  EXPECT_EQ(report.events[0].line, "polotu?n\x82");

  // The '?' a UTF-8 character the code page lacks becomes is reported as
  // that ("not in the code page"), not once more.
  const std::string utf8 =
      "1;Mlieko polotu\xC4\x8Dn\xC3\xA9;1.00;0;0;1;0;0;1;1;0;8;2;0;0;0.000\r\n";
  CsvOptions options;
  options.encoding = TextEncoding::kUtf8;
  const SourceAnalysis analysis =
      AnalyseImage(BuiltinCountryRules(),
                   std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()),
                   options, "items.csv");
  LossReport decoded;
  ASSERT_EQ(testing::ConvertAnalysis(BuiltinCountryRules(), analysis, 9, 9, memory, decoded).result,
            kResultDone);
  ASSERT_EQ(Keys(decoded), (std::vector<EventKey>{{1, "line", LossEvent::kEncoding}}));
  EXPECT_EQ(decoded.events[0].lineText, LossEvent::LineText::kUtf8);
}

// A member written by several fields is compared by the destination's first
// entry that writes it, in layout order, whichever of its ids that is; one
// the source does not carry is not compared at all.
TEST(LossReportTest, EachMemberIsComparedByItsFirstEntry) {
  const auto entry = [](std::int8_t fieldId, std::uint8_t offset, std::uint8_t width) {
    ProtocolEntry e{};
    e.kind = kKindUnsigned;
    e.fieldId = fieldId;
    e.offset = offset;
    e.width = width;
    return e;
  };
  ProtocolEntry end{};
  end.width = 8;
  const ProtocolEntry destination[] = {entry(kFieldExtra20, 0, 1), entry(kFieldExtra18, 1, 4),
                                       entry(kFieldSaleModeBit1, 5, 1), end,
                                       entry(kFieldPrice, 6, 2)};
  // The field id of the entry the member of `fieldId` is compared by; 0: not compared.
  const auto comparedBy = [](const ComparePlan& plan, int fieldId) {
    for (const ComparePlan::Item& item : plan.items) {
      if (item.member == MemberOfField(fieldId)) return int{item.entry.fieldId};
    }
    return 0;
  };
  const ComparePlan plan = MakeComparePlan({}, destination);
  EXPECT_EQ(comparedBy(plan, kFieldExtra18), kFieldExtra20);
  EXPECT_EQ(comparedBy(plan, kFieldSaleMode), kFieldSaleModeBit1);
  EXPECT_EQ(comparedBy(plan, kFieldPrice), 0);  // behind the terminator
  EXPECT_EQ(plan.items.size(), 2u);

  const ProtocolEntry source[] = {entry(kFieldSaleModeBit0, 0, 1), end};
  const ComparePlan carried = MakeComparePlan(source, destination);
  ASSERT_EQ(carried.items.size(), 1u);
  EXPECT_EQ(carried.items[0].member, MemberOfField(kFieldSaleMode));

  // Which members a layout carries, for the members the destination drops:
  // by any of a member's ids, and only before the terminator.
  const auto carries = [&](int fieldId) { return Carries(destination, *MemberOfField(fieldId)); };
  EXPECT_TRUE(carries(kFieldExtra18));
  EXPECT_TRUE(carries(kFieldSaleMode));
  EXPECT_FALSE(carries(kFieldPrice));
  EXPECT_FALSE(carries(kFieldStock));
  EXPECT_EQ(MembersCarried(destination).count(), 2u);
  EXPECT_EQ(MembersCarried(source).count(), 1u);
}

// A change in any one member a layout carries is a loss, and a record that
// comes back as it was meant is none, for every built-in layout.
TEST(LossReportTest, AChangeInAnyOneMemberIsFound) {
  PLURecord intended = MakeRecord(5, "Name", 1234, 5678, "4006381333931");
  // Every number set, so that no change reads back as the field's default.
  for (const RecordMember& member : RecordMembers()) {
    if (member.kind != MemberKind::kText) {
      reinterpret_cast<std::uint8_t*>(&intended)[member.offset] |= 1;
    }
  }
  WriteNotes notes;
  notes.storedPrice = intended.price;
  notes.storedStock = intended.stock;
  for (int type = -1; type <= 19; ++type) {
    const ComparePlan plan = MakeComparePlan({}, BuiltinLayout(type));
    std::vector<LossEvent> events;
    CompareWritten(intended, intended, notes, intended, plan, ';', 1, events);
    EXPECT_TRUE(events.empty()) << "type " << type;
    for (const ComparePlan::Item& item : plan.items) {
      PLURecord back = intended;
      reinterpret_cast<std::uint8_t*>(&back)[item.member->offset] ^= 2;
      events.clear();
      CompareWritten(intended, intended, notes, back, plan, ';', 1, events);
      ASSERT_EQ(events.size(), 1u) << "type " << type << ", " << item.member->name;
      EXPECT_EQ(events[0].member, item.member) << "type " << type;
    }
  }
}

// A text read back as what stood before its first item separator was
// split there; one read back as its beginning was cut; anything else changed.
TEST(LossReportTest, ATextReadBackShorterSaysWhereItEnded) {
  struct Case {
    std::string_view written;
    std::string_view back;
    LossEvent::Kind kind;
  };
  const Case cases[] = {
      {"Salt;fine", "Salt", LossEvent::kSplit},
      {";Salt", "", LossEvent::kSplit},
      {"Salt;fine;more", "Salt", LossEvent::kSplit},
      {"Salt fine", "Salt", LossEvent::kCut},
      {"Salt;fine", "Salt;f", LossEvent::kCut},
      {"Salt;fine", "Sugar", LossEvent::kChanged},
      // A line end before the separator ends the text's first item: no split.
      {"Salt\rx;fine", "Salt", LossEvent::kCut},
  };
  const ComparePlan plan = MakeComparePlan({}, BuiltinLayout(9));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.written));
    const PLURecord intended = MakeRecord(5, std::string(c.written), 100, 0, "");
    const PLURecord back = MakeRecord(5, std::string(c.back), 100, 0, "");
    WriteNotes notes;
    notes.storedPrice = intended.price;
    notes.storedStock = intended.stock;
    std::vector<LossEvent> events;
    CompareWritten(intended, intended, notes, back, plan, ';', 1, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, c.kind);
    EXPECT_EQ(events[0].member, &MemberByRule(MemberRule::kName));
  }
}

}  // namespace
}  // namespace tarvex

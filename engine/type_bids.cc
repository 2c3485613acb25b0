#include "engine/type_bids.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/catalogue.h"
#include "engine/file_io.h"
#include "engine/path_names.h"
#include "engine/plu_table.h"
#include "fields/csv_item.h"
#include "fields/little_endian.h"
#include "fields/number_shape.h"
#include "fields/read_notes.h"

namespace tarvex {
namespace {

constexpr int kCertain = 100;
constexpr int kNoLayoutBid = 50;
constexpr int kSizeMatchPoints = 30;
constexpr int kTextLinePoints = 90;
constexpr std::size_t kLinesExamined = 2000;
constexpr std::uint32_t kRecordsExamined = 64;

// What a line of a text type holds, as the type's own writer makes one.
struct LineShape {
  std::size_t items = 0;
  std::size_t nameItem = 0;
};

// Where the sample record is written: the bytes of "sample" as they arrive.
// The table is never finished, since all a finish adds (padding records up to
// a size class, a count, a definition file) comes after the first line, and
// the padding alone may be a thousand records.
class CSampleTarget : public COutputTarget {
 public:
  static constexpr std::string_view kPath = "sample";

  std::unique_ptr<COutput> Create(const std::string& path, std::string*) override {
    return std::make_unique<Output>(path, path == kPath ? &m_bytes : nullptr);
  }
  std::span<const std::uint8_t> Bytes() const { return m_bytes; }

 private:
  class Output : public COutput {
   public:
    Output(std::string path, std::vector<std::uint8_t>* bytes)
        : COutput(std::move(path)), m_bytes(bytes) {}
    bool Write(const void* data, std::size_t size) override {
      const auto* begin = static_cast<const std::uint8_t*>(data);
      if (m_bytes) m_bytes->insert(m_bytes->end(), begin, begin + size);
      return true;
    }
    bool WriteAt(std::uint64_t, const void*, std::size_t) override { return true; }
    bool Commit() override { return true; }
    void Discard() override {}

   private:
    std::vector<std::uint8_t>* m_bytes;  // null: an output beside the sample, not looked at
  };

  std::vector<std::uint8_t> m_bytes;
};

LineShape WorkOutShape(const CountryRules& rules, int type, const CsvOptions& options) {
  PLURecord sample;
  ClearRecord(sample);
  sample.pluNumber = 1;
  sample.name[0] = 'N';
  sample.barcode[0] = '1';
  sample.price = 100;
  sample.stock = 1000;
  sample.salesUnit = sample.department = sample.priceRegulation = 1;
  CSampleTarget target;
  LineShape shape;
  try {
    auto table = CPLUTable::OpenDestination(rules, type, std::string(CSampleTarget::kPath),
                                            TextOptions::ForDestination(options), target);
    if (table->WriteRecord(sample) != kRecordMoved) return shape;
  } catch (const std::exception&) {
    return shape;
  }
  // The first line's items, counted as they are walked: a new module's
  // shapes are worked out for every type it has, and nothing here needs
  // them kept.
  const char quote = static_cast<char>(options.stringSeparator);
  const char quotedName[] = {quote, 'N', quote};
  const std::string_view quoted =
      quote != 0 ? std::string_view(quotedName, sizeof quotedName) : std::string_view("N");
  ForEachLine(target.Bytes(), [&](std::string_view line) {
    csv_item::ForEachItem(line, DialectOf(options), [&](const csv_item::Item& whole) {
      const std::string_view item = whole.raw;
      if (item == "N" || item == quoted) shape.nameItem = shape.items;
      ++shape.items;
    });
    return false;  // the first line only
  });
  return shape;
}

}  // namespace

// Keyed by the hooks too: the copies of one set of rules share the object,
// and a copy may bind other hooks.
class CLineShapes {
 public:
  LineShape Get(const CountryRules& rules, int type, const CsvOptions& options) {
    // The type and the options pick the entries; the hooks (the same for
    // every entry of most programs) are compared only among those.
    const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(type)) << 24 |
                              std::uint64_t{options.itemSeparator} << 16 |
                              std::uint64_t{options.stringSeparator} << 8 |
                              static_cast<std::uint8_t>(options.DecimalCount());
    {
      const std::lock_guard lock(m_mutex);
      if (const auto found = m_shapes.find(key); found != m_shapes.end()) {
        for (const auto& [hooks, shape] : found->second) {
          if (hooks == rules.hooks) return shape;
        }
      }
    }
    const LineShape shape = WorkOutShape(rules, type, options);
    const std::lock_guard lock(m_mutex);
    if (m_kept < kMaxKept) {
      m_shapes[key].emplace_back(rules.hooks, shape);
      ++m_kept;
    }
    return shape;
  }

 private:
  // Far more than the types times the separators a program uses.
  static constexpr std::size_t kMaxKept = 1024;

  std::mutex m_mutex;
  std::unordered_map<std::uint64_t, std::vector<std::pair<ModuleHooks, LineShape>>> m_shapes;
  std::size_t m_kept = 0;
};

std::shared_ptr<CLineShapes> MakeLineShapes() { return std::make_shared<CLineShapes>(); }

namespace {

LineShape ShapeOf(const CountryRules& rules, int type, const CsvOptions& options) {
  if (!rules.lineShapes) return WorkOutShape(rules, type, options);
  return rules.lineShapes->Get(rules, type, options);
}

// The items of a summarised line (bit i: item i) with other characters
// where a number belongs: every item but the name.
std::uint64_t StrangeItems(const LineSummary& summary, const LineShape& shape) {
  std::uint64_t others = summary.nonNumeric;
  if (shape.nameItem < 64) others &= ~(std::uint64_t{1} << shape.nameItem);
  return others;
}

// The problem a summarised line has for a type of `shape`, or kNone.
LineProblem::Kind Verdict(const LineSummary& summary, const LineShape& shape) {
  if (summary.filled == 0) return LineProblem::kBlank;
  // Empty items after the last one are what a spreadsheet adds for columns
  // that some other row used.
  if (summary.items != shape.items &&
      (summary.items < shape.items || summary.filled > shape.items)) {
    return LineProblem::kFieldCount;
  }
  return StrangeItems(summary, shape) == 0 && !summary.nonNumericBeyond ? LineProblem::kNone
                                                                        : LineProblem::kNotANumber;
}

// The first item of a line of kind kNotANumber that holds more than a number.
std::size_t FirstStrangeItem(const LineSummary& summary, const LineShape& shape) {
  const std::uint64_t others = StrangeItems(summary, shape);
  return others != 0 ? static_cast<std::size_t>(std::countr_zero(others)) : LineProblem::kNoItem;
}

// The share of the first records that the type's reader takes as its own
// writer wrote them: every item read whole, every value within its field's
// range, every zero-padded item as wide as its field.
double ReadingPlausibility(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
                           const CsvOptions& options) {
  // Counted up to the records looked at: the image is not walked whole.
  auto table = CPLUTable::OpenSource(rules, type, image, TextOptions::ForSource(options),
                                     static_cast<int>(kRecordsExamined));
  // Only which kinds of note each record had: what they were is not needed.
  table->CheckReadingKinds();
  constexpr std::uint32_t kDoubtful =
      1u << ReadNote::kNotWhole | 1u << ReadNote::kOutOfRange | 1u << ReadNote::kCut;
  PLURecord record;
  std::uint32_t read = 0;
  std::uint32_t plausible = 0;
  std::uint32_t otherBefore = 0;
  try {
    while (read < kRecordsExamined && table->ReadRecord(record) == kRecordMoved) {
      ++read;
      const bool doubtful = (table->TakeReadingKinds() & kDoubtful) != 0;
      if (!doubtful && table->OtherWriterItems() == otherBefore) ++plausible;
      otherBefore = table->OtherWriterItems();
    }
  } catch (const std::exception&) {
    return 0.0;
  }
  return read == 0 ? 1.0 : static_cast<double>(plausible) / read;
}

// `mask`: the points the file name adds. The lines alone give the highest
// bid the reading may leave; where even that is below `atLeast`, the
// records are not read and the bid is given as `mask`.
int TextBid(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
            const CsvOptions& options, TextSample* shared, int mask, int atLeast) {
  const LineShape shape = ShapeOf(rules, type, options);
  if (shape.items == 0) return mask;
  TextSample own;
  TextSample& sample = shared ? *shared : own;
  if (!sample.ready) {
    sample.ready = true;
    sample.lines.reserve(kSampleLinesReserved);
    ForEachRecord(image, static_cast<char>(options.itemSeparator),
                  static_cast<char>(options.stringSeparator), [&](std::string_view line) {
                    sample.lines.push_back(Summarise(line, options));
                    return sample.lines.size() < kLinesExamined;
                  });
  }
  std::size_t good = 0;
  std::size_t counted = 0;  // blank lines tell nothing
  for (const LineSummary& line : sample.lines) {
    const LineProblem::Kind verdict = Verdict(line, shape);
    if (verdict == LineProblem::kBlank) continue;
    ++counted;
    if (verdict == LineProblem::kNone) ++good;
  }
  if (counted == 0 || good == 0) return mask;
  const double share = static_cast<double>(good) / static_cast<double>(counted);
  if (std::lround(kTextLinePoints * share) + mask < atLeast) return mask;
  return static_cast<int>(std::lround(kTextLinePoints * share *
                                      ReadingPlausibility(rules, type, image, options))) +
         mask;
}

enum class Check { kNotTelling, kImplausible, kPlausible };

Check Verdict(bool plausible) { return plausible ? Check::kPlausible : Check::kImplausible; }

// The PLU number a field-1 entry holds in a record, or -1 when its bytes are
// no number at all.
std::int64_t PluNumberOf(const ProtocolEntry& entry, std::span<const std::uint8_t> bytes) {
  if (entry.kind == kKindSigned || entry.kind == kKindUnsigned) {
    return entry.width <= 8 ? static_cast<std::int64_t>(LoadLittleEndian(bytes.data(), entry.width))
                            : -1;
  }
  std::int64_t value = 0;
  bool digits = false;
  for (const std::uint8_t b : bytes) {
    if (b == ' ' || b == 0) continue;
    if (b < '0' || b > '9' || value > 100'000'000) return -1;
    value = value * 10 + (b - '0');
    digits = true;
  }
  return digits ? value : -1;
}

// Whether the bytes of one field of a record look like the entry's kind;
// kNotTelling for fields that any bytes fit.
Check CheckField(const ProtocolEntry& entry, std::span<const std::uint8_t> record) {
  if (entry.delimiter != kDelimFixed) return Check::kNotTelling;
  const std::size_t begin = entry.offset;
  if (entry.kind == kKindBits) {
    const std::size_t bytes = (static_cast<std::size_t>(entry.decimals) + entry.width + 7) / 8;
    if (begin + bytes > record.size() || bytes > 8 || entry.width >= 63) return Check::kNotTelling;
    // Only a range narrower than the field tells anything.
    const std::int64_t values = std::int64_t{1} << entry.width;
    if (entry.maximum == 0 || entry.maximum - entry.minimum + 1 >= values) {
      return Check::kNotTelling;
    }
    const std::uint64_t raw = LoadLittleEndian(record.data() + begin, bytes);
    const auto stored =
        static_cast<std::int64_t>((raw >> entry.decimals) & static_cast<std::uint64_t>(values - 1));
    const std::int64_t value = stored - entry.bias;
    return Verdict(value >= entry.minimum && value <= entry.maximum);
  }
  if (begin + entry.width > record.size() || entry.width == 0) return Check::kNotTelling;
  const std::span<const std::uint8_t> bytes = record.subspan(begin, entry.width);
  if (entry.fieldId == kFieldPluNumber) {
    const std::int64_t plu = PluNumberOf(entry, bytes);
    return Verdict(plu >= 1 && plu <= MaxPluNumber(entry));
  }
  switch (entry.kind) {
    case kKindText:
    case kKindSpacePadded:
    case kKindZeroPadded:
    case kKindQuantity:
      return Verdict(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) {
        return b == 0 || number_shape::IsNumberByte(static_cast<char>(b));
      }));
    case kKindWindowsText:
    case kKindDosText: {
      const auto end = std::find(bytes.begin(), bytes.end(), 0);
      return Verdict(
          std::all_of(bytes.begin(), end, [](std::uint8_t b) { return b >= 0x20 && b != 0x7F; }));
    }
    case kKindBcd:
      return Verdict(std::all_of(bytes.begin(), bytes.end(),
                                 [](std::uint8_t b) { return (b >> 4) <= 9 && (b & 15) <= 9; }));
    default: return Check::kNotTelling;
  }
}

// The share of plausible fields of one record, or nothing when no field of
// the layout tells; a record whose PLU number is implausible is implausible.
std::optional<double> RecordPlausibility(std::span<const ProtocolEntry> layout,
                                         std::span<const std::uint8_t> record) {
  int checked = 0;
  int plausible = 0;
  for (const ProtocolEntry& entry : layout) {
    if (entry.kind == kKindEnd) break;
    const Check check = CheckField(entry, record);
    if (check == Check::kNotTelling) continue;
    if (entry.fieldId == kFieldPluNumber && check == Check::kImplausible) return 0.0;
    ++checked;
    if (check == Check::kPlausible) ++plausible;
  }
  if (checked == 0) return std::nullopt;
  return static_cast<double>(plausible) / checked;
}

int FixedSizeBid(const CountryRules& rules, int type, std::span<const std::uint8_t> image) {
  const int length = GetPLUlen(rules, type);
  ProtocolEntry layout[kProtocolBufferEntries];
  const int entries = GetProtocol(rules, type, layout, kProtocolBufferEntries);
  if (length <= 0 || entries <= 0) return kNoLayoutBid;
  const auto recordLength = static_cast<std::size_t>(length);
  const std::size_t examined = std::min<std::size_t>(image.size() / recordLength, kRecordsExamined);
  double total = 0;
  int telling = 0;
  for (std::size_t r = 0; r < examined; ++r) {
    const std::optional<double> share =
        RecordPlausibility(std::span(layout, static_cast<std::size_t>(entries)),
                           image.subspan(r * recordLength, recordLength));
    if (!share) continue;
    total += *share;
    ++telling;
  }
  if (telling == 0) return kNoLayoutBid;
  return kSizeMatchPoints +
         static_cast<int>(std::lround((kCertain - kSizeMatchPoints) * total / telling));
}

}  // namespace

bool MatchesFileMask(int type, std::string_view fileName) {
  const std::string_view mask = DefaultFileMask(type);
  const std::string_view name = BaseName(fileName);
  if (mask.empty() || name.empty()) return false;
  if (mask.front() == '*') {
    const std::string_view extension = mask.substr(1);
    return name.size() > extension.size() &&
           EqualIgnoringCase(name.substr(name.size() - extension.size()), extension);
  }
  return EqualIgnoringCase(name, mask);
}

CTextLineCheck::CTextLineCheck(const CountryRules& rules, int type,
                               std::span<const std::uint8_t> image, const CsvOptions& options)
    : m_options(options),
      m_csv(type == kCsvType),
      // Only the CSV reader takes quoted items over line ends.
      m_records(image, static_cast<char>(options.itemSeparator),
                type == kCsvType ? static_cast<char>(options.stringSeparator) : 0) {
  const LineShape shape = ShapeOf(rules, type, options);
  m_items = shape.items;
  m_nameItem = shape.nameItem;
}

bool CTextLineCheck::Next(LineProblem* problem) {
  if (m_items == 0) return false;  // no text layout
  const LineShape shape{m_items, m_nameItem};
  for (std::string_view line; m_records.Next(&line);) {
    const LineSummary summary = Summarise(line, m_options);
    const LineProblem::Kind kind = Verdict(summary, shape);
    // The CSV reader skips blank rows; every other text type reads them.
    if (kind == LineProblem::kBlank && m_csv) {
      ++m_skipped;
      continue;
    }
    problem->skippedBefore = m_skipped;
    problem->line = m_index++;
    problem->kind = kind;
    problem->items = summary.items;
    problem->expected = m_items;
    problem->item = kind == LineProblem::kNotANumber ? FirstStrangeItem(summary, shape) : 0;
    problem->text.assign(kind == LineProblem::kNone ? std::string_view() : line);
    return true;
  }
  return false;
}

std::optional<LineProblem> FirstLineProblem(const CountryRules& rules, int type,
                                            std::span<const std::uint8_t> image,
                                            const CsvOptions& options) {
  // Records of a fixed size have no lines, whatever bytes they hold.
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  if (!info || info->countRule != RecordCountRule::kTextLines) return std::nullopt;
  CTextLineCheck check(rules, type, image, options);
  for (LineProblem problem; check.Next(&problem);) {
    if (problem.kind != LineProblem::kNone) return problem;
  }
  return std::nullopt;
}

std::vector<LineProblem> CheckTextLines(const CountryRules& rules, int type,
                                        std::span<const std::uint8_t> image,
                                        const CsvOptions& options) {
  std::vector<LineProblem> problems;
  CTextLineCheck check(rules, type, image, options);
  for (LineProblem problem; check.Next(&problem);) {
    if (problem.kind != LineProblem::kNone) problems.push_back(problem);
  }
  return problems;
}

namespace {

// The bid of `type`; where it is certainly below `atLeast`, possibly lower
// than it would be, found with less work.
int BidAtLeast(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
               const CsvOptions& options, std::string_view fileName, TextSample* sample,
               int atLeast) {
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  if (info && info->countRule == RecordCountRule::kTextLines && GetPLUlen(rules, type) == 0) {
    const int mask = MatchesFileMask(type, fileName) ? kCertain - kTextLinePoints : 0;
    return TextBid(rules, type, image, options, sample, mask, atLeast);
  }
  // Printable text lines are no image of records.
  if (IsPrintableText(image)) return 0;
  return FixedSizeBid(rules, type, image);
}

}  // namespace

int BidFor(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
           const CsvOptions& options, std::string_view fileName, TextSample* sample) {
  return BidAtLeast(rules, type, image, options, fileName, sample, 0);
}

bool BidReaches(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
                const CsvOptions& options, std::string_view fileName, int bid, TextSample* sample) {
  return BidAtLeast(rules, type, image, options, fileName, sample, bid) >= bid;
}

}  // namespace tarvex

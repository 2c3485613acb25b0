#include "engine/source_analysis.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>

#include "engine/catalogue.h"
#include "engine/code_page.h"
#include "engine/csv_dialect.h"
#include "engine/file_io.h"
#include "engine/loss_event_builder.h"
#include "engine/option_scope.h"
#include "engine/orvikb_format.h"
#include "engine/orvikb_transfer.h"
#include "engine/path_names.h"
#include "engine/plu_numbers_check.h"
#include "engine/plu_table.h"
#include "engine/text_lines.h"
#include "engine/type_bids.h"
#include "fields/little_endian.h"
#include "fields/number_text.h"

namespace tarvex {
namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

LoadResult LoadSourceImage(const std::string& path, ImageBytes* image, std::size_t* size,
                           std::string* reason) {
  image->clear();
  *size = 0;
  std::unique_ptr<CInputFile> file = CInputFile::Open(path, reason);
  if (!file) return LoadResult::kCannotOpen;
  if (file->Length() > kMaxSourceSize) return LoadResult::kTooLong;
  const auto length = static_cast<std::size_t>(file->Length());
  // The read fills the bytes; only the zero after them is set here.
  image->resize(length + 1);
  (*image)[length] = 0;
  if (file->Read(image->data(), length) != length) {
    image->clear();
    if (reason) *reason = SystemReason(EIO);
    return LoadResult::kCannotOpen;
  }
  *size = length;
  return length > 0 ? LoadResult::kLoaded : LoadResult::kEmpty;
}

std::uint32_t OrvikBRecordCount(std::span<const std::uint8_t> image) {
  const COrvikBTransfer probe(image, nullptr, ';', 0, CsvOptions::kLineEnd);
  return probe.RecordCount();
}

std::vector<SourceTypeMatch> ScanSourceTypes(const CountryRules& rules,
                                             std::span<const std::uint8_t> image,
                                             const CsvOptions& options, std::string_view fileName,
                                             std::span<const std::uint8_t> fileBytes) {
  std::vector<SourceTypeMatch> matches;
  // The line count and the sample of lines serve every text type.
  ImageCounts counts;
  TextSample sample;
  // Without a module answering for them, the ids beyond the built-in types
  // are no type at all.
  const int scanned =
      rules.hooks.ImportSupportedConversion ? kScannedTypeIds : kConversionTypeCount;
  for (int type = 0; type < scanned; ++type) {
    const bool bytes = !fileBytes.empty() && !ReadsTextLines(type);
    const std::span<const std::uint8_t> offered = bytes ? fileBytes : image;
    const int records = TestPLUs(rules, type, offered, counts);
    if (records == -1) break;
    if (records > 0) {
      matches.push_back(
          {type, records, BidFor(rules, type, offered, options, fileName, &sample), bytes});
    }
  }
  return matches;
}

std::span<const std::uint8_t> SourceAnalysis::ImageFor(int type) const {
  const SourceTypeMatch* match = MatchOf(type);
  return match && match->readsFileBytes ? std::span(fileBytes).first(fileSize) : Image();
}

CsvOptions SourceAnalysis::OptionsFor(int type) const {
  CsvOptions read = options;
  const SourceTypeMatch* match = MatchOf(type);
  if (match && match->readsFileBytes) read.encoding = TextEncoding::kCodePage;
  return read;
}

std::span<const LossEvent> SourceAnalysis::EventsFor(int type) const {
  const SourceTypeMatch* match = MatchOf(type);
  if (match && match->readsFileBytes) return {};
  return readingEvents;
}

bool SourceAnalysis::Recognises(int type) const { return MatchOf(type) != nullptr; }

const SourceTypeMatch* SourceAnalysis::MatchOf(int type) const {
  const auto found = std::find_if(matches.begin(), matches.end(),
                                  [type](const SourceTypeMatch& m) { return m.type == type; });
  return found == matches.end() ? nullptr : &*found;
}

const SourceTypeMatch* SourceAnalysis::Best() const {
  const SourceTypeMatch* best = nullptr;
  for (const SourceTypeMatch& m : matches) {
    if (!best || m.confidence > best->confidence) best = &m;
  }
  return best;
}

std::vector<int> SourceAnalysis::TiedBest() const {
  std::vector<int> tied;
  const SourceTypeMatch* best = Best();
  // Below a confident bid nothing is chosen anyway.
  if (!best || best->confidence < kConfidentBid) return tied;
  for (const SourceTypeMatch& m : matches) {
    if (m.confidence == best->confidence) tied.push_back(m.type);
  }
  if (tied.size() < 2) tied.clear();
  return tied;
}

namespace {

// The other item separator, when the text types bid low with the chosen one
// and high with it; else 0.
std::uint8_t SuggestSeparator(const CountryRules& rules, const SourceAnalysis& analysis,
                              const CsvOptions& options, std::string_view fileName) {
  int chosen = -1;
  for (const SourceTypeMatch& m : analysis.matches) {
    if (ReadsTextLines(m.type)) chosen = std::max(chosen, m.confidence);
  }
  if (chosen < 0 || chosen >= kConfidentBid) return 0;
  CsvOptions other = options;
  other.itemSeparator = options.itemSeparator == ',' ? ';' : ',';
  TextSample sample;  // the lines split at the other separator serve every text type
  for (const SourceTypeMatch& m : analysis.matches) {
    if (ReadsTextLines(m.type) &&
        BidReaches(rules, m.type, analysis.Image(), other, fileName, kConfidentBid, &sample)) {
      return other.itemSeparator;
    }
  }
  return 0;
}

// `line` with each minus sign U+2212 that starts a number item (after the
// line's start, the item separator or a quote, before a digit) as '-': a
// code page has no such sign, and the number would read as 0. Null when
// the line has none.
std::optional<std::string> WithAsciiMinus(std::string_view line, const CsvOptions& options) {
  std::size_t at = line.find(kUtf8MinusSign);
  if (at == std::string_view::npos) return std::nullopt;
  std::string out;
  std::size_t copied = 0;
  for (; at != std::string_view::npos; at = line.find(kUtf8MinusSign, at + 1)) {
    const auto before = static_cast<std::uint8_t>(at == 0 ? options.itemSeparator : line[at - 1]);
    const std::size_t next = at + kUtf8MinusSign.size();
    const bool starts = before == options.itemSeparator || before == '"';
    if (!starts || next >= line.size() || line[next] < '0' || line[next] > '9') continue;
    out.append(line.substr(copied, at - copied));
    out += '-';
    copied = next;
  }
  if (copied == 0) return std::nullopt;
  out.append(line.substr(copied));
  return out;
}

// The image's text moved into the country's code page when it is UTF-8 (its
// byte order mark dropped); a byte order mark before a text read in the
// code page dropped too. What could not be taken becomes an event.
void DecodeText(const CountryRules& rules, SourceAnalysis& analysis) {
  const std::string_view text(reinterpret_cast<const char*>(analysis.image.data()), analysis.size);
  const bool bom = text.starts_with(kUtf8Bom);
  const std::string_view body = bom ? text.substr(kUtf8Bom.size()) : text;
  std::string decoded;
  CLossEventBuilder found(analysis.readingEvents);
  if (analysis.options.encoding == TextEncoding::kUtf8) {
    const std::string codePage = WindowsCodePageName(rules);
    // Opened at the first line beyond ASCII: opening costs more than
    // decoding a small file, and most files have no such line.
    std::optional<CTextConverter> converter;
    decoded.reserve(body.size());
    const auto notInCodePage = [&](std::uint32_t line, std::string_view bytes,
                                   std::size_t replaced) {
      found.AddBeforeRecord(
          LossEvent::kEncoding, line, nullptr,
          {bytes, {LossDetail::kNotInCodePage, {std::to_string(replaced), codePage}}, true});
    };
    std::uint32_t lineNumber = 0;
    ForEachLine(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                [&](std::string_view line) {
                  ++lineNumber;
                  // ASCII is the same in UTF-8 and every Windows code page.
                  const bool ascii = std::all_of(line.begin(), line.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x80;
                  });
                  std::size_t replaced = 0;
                  if (ascii) {
                    decoded.append(line);
                  } else {
                    if (!converter) converter.emplace(codePage, "UTF-8", "?");
                    const std::optional<std::string> minus = WithAsciiMinus(line, analysis.options);
                    replaced = converter->Convert(minus ? *minus : line, decoded);
                  }
                  if (replaced > 0) notInCodePage(lineNumber, line, replaced);
                  // The line end as the file has it.
                  const std::size_t at =
                      static_cast<std::size_t>(line.data() - body.data()) + line.size();
                  std::size_t end = at;
                  if (end < body.size() && body[end] == '\r') ++end;
                  if (end < body.size() && body[end] == '\n') ++end;
                  decoded.append(body.substr(at, end - at));
                  return true;
                });
  } else if (bom) {
    found.AddBeforeRecord(LossEvent::kByteOrderMark, 1, nullptr,
                          {kUtf8Bom, {LossDetail::kByteOrderMark, {WindowsCodePageName(rules)}}});
    decoded = std::string(body);
  } else {
    if (LooksLikeUtf8(text)) {
      found.AddBeforeRecord(LossEvent::kEncoding, 1, nullptr,
                            {{}, {LossDetail::kLooksLikeUtf8, {WindowsCodePageName(rules)}}});
    }
    return;
  }
  // The file's bytes stay for the types that do not read text lines.
  analysis.fileBytes = std::move(analysis.image);
  analysis.fileSize = analysis.size;
  analysis.image = ImageBytes();
  analysis.size = decoded.size();
  CopyToImage(std::span(reinterpret_cast<const std::uint8_t*>(decoded.data()), decoded.size()),
              &analysis.image);
}

// A text saved as UTF-16 with its byte order mark (Notepad's "Unicode", a
// spreadsheet's UTF-16 CSV) taken as the same text in UTF-8; true when the
// image was one. Bytes that are no such text (an odd count, a lone
// surrogate, control characters such as the zeros of a register image that
// happens to start with a mark) are left as they are.
bool TakeUtf16(SourceAnalysis& analysis) {
  const std::span<const std::uint8_t> image = analysis.Image();
  if (image.size() < 2 || image.size() % 2 != 0) return false;
  const bool little = image[0] == 0xFF && image[1] == 0xFE;
  if (!little && !(image[0] == 0xFE && image[1] == 0xFF)) return false;
  CTextConverter converter("UTF-8", little ? "UTF-16LE" : "UTF-16BE", "?");
  if (!converter.Valid()) return false;
  std::string text;
  text.reserve(image.size());
  if (converter.Convert(
          std::string_view(reinterpret_cast<const char*>(image.data()) + 2, image.size() - 2),
          text) != 0) {
    return false;
  }
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!IsPrintableText(bytes)) return false;
  analysis.size = bytes.size();
  CopyToImage(bytes, &analysis.image);
  return true;
}

// Probes and scans the image an analysis holds.
void Recognise(const CountryRules& rules, const CsvOptions& given, std::string_view fileName,
               const ColumnChoice* columns, SourceAnalysis& analysis) {
  analysis.options = given;
  // A UTF-16 text is read as its UTF-8, whatever encoding was given: the
  // mark leaves no doubt.
  const bool utf16 = TakeUtf16(analysis);
  if (const std::uint32_t records = OrvikBRecordCount(analysis.Image()); records > 0) {
    analysis.status = SourceStatus::kOrvikB;
    analysis.matches.push_back({kOrvikBType, static_cast<int>(records), 100});
    return;
  }
  analysis.status = SourceStatus::kImage;
  // Columns under titles are moved first: the options are then found in
  // the CSV type's own order.
  if (const std::optional<std::string> arranged = ArrangeTextColumns(
          rules,
          std::string_view(reinterpret_cast<const char*>(analysis.image.data()), analysis.size),
          given, columns, &analysis.columns)) {
    analysis.size = arranged->size();
    CopyToImage(
        std::span(reinterpret_cast<const std::uint8_t*>(arranged->data()), arranged->size()),
        &analysis.image);
  }
  if (given.given != CsvOptions::kAllGiven) {
    CsvOptions asked = given;
    if (utf16) asked.given = static_cast<std::uint8_t>(asked.given | CsvOptions::kEncodingGiven);
    FoundCsvOptions found = FindCsvOptions(rules, analysis.Image(), asked);
    analysis.options = found.options;
    analysis.optionsFound = std::move(found.found);
    // A table under column titles is a spreadsheet's, which writes an
    // amount as its number: a price of 3 is 3.00, not 3 minor units.
    if (analysis.columns.titleRow && analysis.options.ignoreDecimalSeparator &&
        !given.IsGiven(CsvOptions::kDecimalSeparatorGiven)) {
      analysis.options.ignoreDecimalSeparator = false;
      analysis.optionsFound.push_back({FoundOption::kDecimalSeparatorUsed});
    }
    if (utf16) {
      // Said first, as the encoding of a file in UTF-8 is.
      std::vector<FoundOption>& said = analysis.optionsFound;
      said.push_back({FoundOption::kEncodingUtf16});
      std::rotate(said.begin(), said.end() - 1, said.end());
    }
  }
  if (utf16) analysis.options.encoding = TextEncoding::kUtf8;
  if (analysis.options.encoding == TextEncoding::kUtf8 ||
      (given.IsGiven(CsvOptions::kEncodingGiven) && given.given != CsvOptions::kAllGiven)) {
    DecodeText(rules, analysis);
  }
  if (analysis.columns.titleRow) {
    // The title line is no record: what decoding found in it concerns no
    // item, and the lines below it count records from the first.
    std::erase_if(analysis.readingEvents, [](const LossEvent& event) {
      return event.record == 1 && !event.line.empty() && event.kind == LossEvent::kEncoding;
    });
    for (LossEvent& event : analysis.readingEvents) {
      if (event.record > 1) --event.record;
    }
  }
  const CsvOptions& options = analysis.options;
  analysis.matches = ScanSourceTypes(rules, analysis.Image(), options, fileName,
                                     std::span(analysis.fileBytes).first(analysis.fileSize));
  analysis.suggestedItemSeparator = SuggestSeparator(rules, analysis, options, fileName);
  if (analysis.columns.titleRow) {
    RefuseWithoutPluNumbers(rules, analysis, kReasonNoPluNumbersInTable, false);
  }
}

}  // namespace

SourceAnalysis AnalyseSource(const CountryRules& rules, const std::string& path,
                             const CsvOptions& options, const ColumnChoice* columns) {
  SourceAnalysis analysis;
  switch (LoadSourceImage(path, &analysis.image, &analysis.size, &analysis.reason)) {
    case LoadResult::kCannotOpen: analysis.status = SourceStatus::kCannotOpen; break;
    case LoadResult::kTooLong: analysis.status = SourceStatus::kTooLong; break;
    case LoadResult::kEmpty: analysis.status = SourceStatus::kEmpty; break;
    case LoadResult::kLoaded: Recognise(rules, options, path, columns, analysis); break;
  }
  return analysis;
}

SourceAnalysis AnalyseImage(const CountryRules& rules, std::span<const std::uint8_t> bytes,
                            const CsvOptions& options, std::string_view fileName,
                            const ColumnChoice* columns) {
  SourceAnalysis analysis;
  if (bytes.size() > kMaxSourceSize) {
    analysis.status = SourceStatus::kTooLong;
    return analysis;
  }
  CopyToImage(bytes, &analysis.image);
  analysis.size = bytes.size();
  if (bytes.empty()) {
    analysis.status = SourceStatus::kEmpty;
    return analysis;
  }
  Recognise(rules, options, fileName, columns, analysis);
  return analysis;
}

namespace {

using namespace std::string_view_literals;

struct Signature {
  std::string_view magic;  // the file's first bytes
  FileKind kind;
};

// Formats people keep beside their tables, by the bytes every file of the
// format starts with. Only asked when no type reads a file, so a register
// image that happens to start so is never taken for one.
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1A\n"sv, {"PNG", FileKind::kImage}},
    {"\xFF\xD8\xFF"sv, {"JPEG", FileKind::kImage}},
    {"GIF87a"sv, {"GIF", FileKind::kImage}},
    {"GIF89a"sv, {"GIF", FileKind::kImage}},
    {"II*\0"sv, {"TIFF", FileKind::kImage}},
    {"MM\0*"sv, {"TIFF", FileKind::kImage}},
    {"%PDF-"sv, {"PDF", FileKind::kDocument}},
    {"{\\rtf"sv, {"RTF", FileKind::kDocument}},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, {"Office 97-2003", FileKind::kDocument}},
    {"PK\x03\x04"sv, {"ZIP", FileKind::kArchive}},
    {"PK\x05\x06"sv, {"ZIP", FileKind::kArchive}},
    {"\x1F\x8B"sv, {"gzip", FileKind::kArchive}},
    {"\xFD\x37zXZ\0"sv, {"xz", FileKind::kArchive}},
    {"7z\xBC\xAF\x27\x1C"sv, {"7-Zip", FileKind::kArchive}},
    {"Rar!\x1A\x07"sv, {"RAR", FileKind::kArchive}},
    {"\x7F\x45LF"sv, {"ELF", FileKind::kProgram}},
};
// Two letters are too common to tell alone: a bitmap also gives its own
// size, a Windows program the place of its "PE" header.
constexpr FileKind kBitmap = {"BMP", FileKind::kImage};
constexpr FileKind kWindowsProgram = {"Windows", FileKind::kProgram};

bool StartsWith(std::span<const std::uint8_t> image, std::string_view magic, std::size_t at = 0) {
  return image.size() >= at + magic.size() &&
         std::equal(magic.begin(), magic.end(), image.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

bool IsLineEnd(std::uint8_t byte) { return byte == '\r' || byte == '\n'; }
bool IsNonText(std::uint8_t byte) {
  return (byte < 0x20 && !IsLineEnd(byte) && byte != '\t') || byte == 0xFF;
}

// A text but for a few bytes no text holds (one, or at most one in a
// hundred): the first of them, with its line.
bool FindNonTextByte(std::span<const std::uint8_t> image, UnreadReason* why) {
  const auto strays =
      static_cast<std::size_t>(std::count_if(image.begin(), image.end(), IsNonText));
  if (strays == 0 || strays > std::max<std::size_t>(1, image.size() / 100)) return false;
  const auto first =
      static_cast<std::size_t>(std::find_if(image.begin(), image.end(), IsNonText) - image.begin());
  std::size_t line = 1;
  for (std::size_t i = 0; i < first; ++i) {
    // CR LF ends one line.
    if (image[i] == '\n' || (image[i] == '\r' && image[i + 1] != '\n')) ++line;
  }
  why->kind = UnreadReason::kNoText;
  why->lineNumber = line;
  why->offset = first;
  why->byte = image[first];
  return true;
}

// The closest type among those that recognise the image, if any does.
void ClosestFit(const CountryRules& rules, const SourceAnalysis& analysis, UnreadReason* why) {
  const SourceTypeMatch* fit = analysis.Best();
  if (!fit) return;
  if (fit->confidence == 0) {
    if (const SourceTypeMatch* csv = analysis.MatchOf(kCsvType)) fit = csv;
  }
  why->kind = UnreadReason::kClosestFit;
  why->type = fit->type;
  why->confidence = fit->confidence;
  why->line = FirstLineProblem(rules, fit->type, analysis.ImageFor(fit->type),
                               analysis.OptionsFor(fit->type));
}

std::size_t Distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

// The size of a type nearest to `size`, as records of `length` bytes.
struct SizeFit {
  std::size_t size = 0;
  std::size_t records = 0;
  bool withCount = false;
};

std::optional<SizeFit> NearestSizeOf(const ConversionTypeInfo& info, std::size_t length,
                                     std::size_t size) {
  // At least one record, the nearest whole number of them.
  const auto round = [length](std::size_t bytes) {
    return std::max<std::size_t>(1, (bytes + length / 2) / length);
  };
  switch (info.countRule) {
    case RecordCountRule::kFixedSizes: {
      std::optional<SizeFit> nearest;
      for (const std::uint32_t records : info.sizeClasses) {
        const SizeFit fit{length * records, records};
        if (!nearest || Distance(fit.size, size) < Distance(nearest->size, size)) nearest = fit;
      }
      return nearest;
    }
    case RecordCountRule::kCountTrailer: {
      const std::size_t records = round(size > 2 ? size - 2 : 0);
      return SizeFit{length * records + 2, records, true};
    }
    case RecordCountRule::kWholeRecords: {
      const std::size_t records = round(size);
      return SizeFit{length * records, records};
    }
    default: return std::nullopt;
  }
}

// The binary type whose records the image looks like most (the nearest
// size among equal bids), when its bid beats the closest fit found so far.
void NearestSize(const CountryRules& rules, const SourceAnalysis& analysis, UnreadReason* why) {
  const std::span<const std::uint8_t> image = analysis.Image();
  int bestBid = why->kind == UnreadReason::kNone ? -1 : why->confidence;
  std::size_t bestDistance = 0;
  const auto fitOf = [&](int type) -> std::optional<SizeFit> {
    const int length = GetPLUlen(rules, type);
    if (length <= 0 || !SupportedConversion(rules, type, kAsSource)) return std::nullopt;
    return NearestSizeOf(*BuiltinTypeInfo(type), static_cast<std::size_t>(length), image.size());
  };
  // Where some type takes exactly this size, another's size is the reason
  // only for bytes that look like that type's records (a truncated image
  // whose size another type has by chance); a damaged image of a right
  // size is told by its closest fit, or its count.
  bool sizeTaken = false;
  for (int type = 0; type < kConversionTypeCount && !sizeTaken; ++type) {
    const std::optional<SizeFit> fit = fitOf(type);
    sizeTaken = fit && fit->size == image.size();
  }
  for (int type = 0; type < kConversionTypeCount; ++type) {
    const int length = GetPLUlen(rules, type);
    const std::optional<SizeFit> fit = fitOf(type);
    if (!fit) continue;
    const std::size_t distance = Distance(fit->size, image.size());
    const std::size_t count =
        fit->withCount && image.size() >= 2 ? LoadLe16(image.data() + image.size() - 2) : 0;
    // A size the type takes is not what keeps it from reading the image,
    // but for a count that differs from the records.
    if (distance == 0 && (!fit->withCount || count == fit->records)) continue;
    const int bid = BidFor(rules, type, image, analysis.options, {});
    if (sizeTaken && distance != 0 && bid < kConfidentBid) continue;
    if (bid < bestBid || (bid == bestBid && distance >= bestDistance)) continue;
    bestBid = bid;
    bestDistance = distance;
    why->kind = distance == 0 ? UnreadReason::kCount : UnreadReason::kSize;
    why->type = type;
    why->confidence = bid;
    why->line.reset();
    why->size = fit->size;
    why->records = fit->records;
    why->recordLength = static_cast<std::size_t>(length);
    why->withCount = fit->withCount;
    why->count = distance == 0 ? count : 0;
  }
}

}  // namespace

const FileKind* KnownFileKind(std::span<const std::uint8_t> image) {
  for (const Signature& signature : kSignatures) {
    if (StartsWith(image, signature.magic)) return &signature.kind;
  }
  if (StartsWith(image, "BM") && image.size() >= 6 && LoadLe32(image.data() + 2) == image.size()) {
    return &kBitmap;
  }
  if (StartsWith(image, "MZ") && image.size() >= 0x40) {
    const std::size_t header = LoadLe32(image.data() + 0x3C);
    if (header < image.size() && StartsWith(image, "PE\0\0"sv, header)) return &kWindowsProgram;
  }
  return nullptr;
}

UnreadReason ExplainUnread(const CountryRules& rules, const SourceAnalysis& analysis) {
  UnreadReason why;
  if (analysis.status == SourceStatus::kEmpty) {
    why.kind = UnreadReason::kEmpty;
    return why;
  }
  if (analysis.status != SourceStatus::kImage) return why;
  if (const SourceTypeMatch* best = analysis.Best(); best && best->confidence >= kConfidentBid) {
    return why;
  }
  const std::span<const std::uint8_t> image = analysis.Image();
  // The probe refused it, but the file says it is one.
  if (image.size() >= kOrvikBDescriptorsOffset &&
      LoadLe32(image.data() + kOrvikBTagOffset) == kOrvikBTag &&
      LoadLe32(image.data() + kOrvikBReservedOffset) == 0) {
    why.kind = UnreadReason::kOrvikB;
    return why;
  }
  if ((why.fileKind = KnownFileKind(image))) {
    why.kind = UnreadReason::kNotATable;
    return why;
  }
  const bool text = IsPrintableText(image);
  if (!text && FindNonTextByte(image, &why)) return why;
  ClosestFit(rules, analysis, &why);
  // A binary type may match an image's size by chance, while the records
  // look like another type's, of another size.
  if (!text) NearestSize(rules, analysis, &why);
  return why;
}

std::string MakeOutputName(std::string_view path, int type, std::string_view sourcePath) {
  return MakeOutputNameForMask(path, DefaultFileMask(type), sourcePath);
}

std::string MakeOutputNameForMask(std::string_view path, std::string_view fileMask,
                                  std::string_view sourcePath) {
  const std::string folder(FolderOf(path));
  std::string name(BaseName(path));
  std::string mask(fileMask);

  if (!mask.empty() && (mask.front() == '*' || mask.front() == '.')) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
      name.resize(dot);
    } else {
      name = "new";
    }
    mask.erase(0, 1);
  } else {
    name.clear();
  }
  if (EndsWith(name, ".new")) name.resize(name.size() - 4);
  if (EqualIgnoringCase(folder + name + mask, sourcePath)) {
    const std::size_t dot = mask.rfind('.');
    if (dot != std::string::npos) {
      mask.insert(dot, ".new");
    } else {
      mask = "new";
    }
  }
  return folder + name + mask;
}

}  // namespace tarvex

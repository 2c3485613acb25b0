#include "engine/source_analysis.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>

#include "engine/catalogue.h"
#include "engine/code_page.h"
#include "engine/csv_dialect.h"
#include "engine/file_io.h"
#include "engine/orvikb_transfer.h"
#include "engine/path_names.h"
#include "engine/plu_table.h"
#include "engine/type_bids.h"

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
                                             const CsvOptions& options, std::string_view fileName) {
  std::vector<SourceTypeMatch> matches;
  // The line count and the sample of lines serve every text type.
  ImageCounts counts;
  TextSample sample;
  // Without a module answering for them, the ids beyond the built-in types
  // are no type at all.
  const int scanned =
      rules.hooks.ImportSupportedConversion ? kScannedTypeIds : kConversionTypeCount;
  for (int type = 0; type < scanned; ++type) {
    const int records = TestPLUs(rules, type, image, counts);
    if (records == -1) break;
    if (records > 0) {
      matches.push_back({type, records, BidFor(rules, type, image, options, fileName, &sample)});
    }
  }
  return matches;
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

bool IsTextType(int type) {
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  return info && info->countRule == RecordCountRule::kTextLines;
}

// The other item separator, when the text types bid low with the chosen one
// and high with it; else 0.
std::uint8_t SuggestSeparator(const CountryRules& rules, const SourceAnalysis& analysis,
                              const CsvOptions& options, std::string_view fileName) {
  int chosen = -1;
  for (const SourceTypeMatch& m : analysis.matches) {
    if (IsTextType(m.type)) chosen = std::max(chosen, m.confidence);
  }
  if (chosen < 0 || chosen >= kConfidentBid) return 0;
  CsvOptions other = options;
  other.itemSeparator = options.itemSeparator == ',' ? ';' : ',';
  TextSample sample;  // the lines split at the other separator serve every text type
  for (const SourceTypeMatch& m : analysis.matches) {
    if (IsTextType(m.type) &&
        BidReaches(rules, m.type, analysis.Image(), other, fileName, kConfidentBid, &sample)) {
      return other.itemSeparator;
    }
  }
  return 0;
}

LossEvent LineEvent(LossEvent::Kind kind, std::uint32_t line, std::string_view bytes,
                    LossDetail detail) {
  LossEvent event;
  event.record = line;
  event.kind = kind;
  event.line = std::string(bytes);
  event.detail = std::move(detail);
  return event;
}

// The image's text moved into the country's code page when it is UTF-8 (its
// byte order mark dropped); a byte order mark before a text read in the
// code page dropped too. What could not be taken becomes an event.
void DecodeText(const CountryRules& rules, SourceAnalysis& analysis) {
  const std::string_view text(reinterpret_cast<const char*>(analysis.image.data()), analysis.size);
  const bool bom = text.starts_with(kUtf8Bom);
  const std::string_view body = bom ? text.substr(kUtf8Bom.size()) : text;
  std::string decoded;
  if (analysis.options.encoding == TextEncoding::kUtf8) {
    const std::string codePage = WindowsCodePageName(rules);
    // Opened at the first line beyond ASCII: opening costs more than
    // decoding a small file, and most files have no such line.
    std::optional<CTextConverter> converter;
    decoded.reserve(body.size());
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
                    replaced = converter->Convert(line, decoded);
                  }
                  if (replaced > 0) {
                    LossEvent& event = analysis.readingEvents.emplace_back(LineEvent(
                        LossEvent::kEncoding, lineNumber, line,
                        {LossDetail::kNotInCodePage, {std::to_string(replaced), codePage}}));
                    event.lineText = LossEvent::LineText::kUtf8;
                  }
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
    analysis.readingEvents.push_back(
        LineEvent(LossEvent::kByteOrderMark, 1, kUtf8Bom,
                  {LossDetail::kByteOrderMark, {WindowsCodePageName(rules)}}));
    decoded = std::string(body);
  } else {
    if (LooksLikeUtf8(text)) {
      analysis.readingEvents.push_back(LineEvent(
          LossEvent::kEncoding, 1, {}, {LossDetail::kLooksLikeUtf8, {WindowsCodePageName(rules)}}));
    }
    return;
  }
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
               SourceAnalysis& analysis) {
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
  if (given.given != CsvOptions::kAllGiven) {
    CsvOptions asked = given;
    if (utf16) asked.given = static_cast<std::uint8_t>(asked.given | CsvOptions::kEncodingGiven);
    FoundCsvOptions found = FindCsvOptions(rules, analysis.Image(), asked);
    analysis.options = found.options;
    analysis.optionsFound = std::move(found.found);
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
  const CsvOptions& options = analysis.options;
  analysis.matches = ScanSourceTypes(rules, analysis.Image(), options, fileName);
  analysis.suggestedItemSeparator = SuggestSeparator(rules, analysis, options, fileName);
}

}  // namespace

SourceAnalysis AnalyseSource(const CountryRules& rules, const std::string& path,
                             const CsvOptions& options) {
  SourceAnalysis analysis;
  switch (LoadSourceImage(path, &analysis.image, &analysis.size, &analysis.reason)) {
    case LoadResult::kCannotOpen: analysis.status = SourceStatus::kCannotOpen; break;
    case LoadResult::kTooLong: analysis.status = SourceStatus::kTooLong; break;
    case LoadResult::kEmpty: analysis.status = SourceStatus::kEmpty; break;
    case LoadResult::kLoaded: Recognise(rules, options, path, analysis); break;
  }
  return analysis;
}

SourceAnalysis AnalyseImage(const CountryRules& rules, std::span<const std::uint8_t> bytes,
                            const CsvOptions& options, std::string_view fileName) {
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
  Recognise(rules, options, fileName, analysis);
  return analysis;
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

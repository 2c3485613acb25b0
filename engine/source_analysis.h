// What a chosen source file is: an OrvikB file (read as type 19 alone, and
// exported to CSV), or an image that some conversion types recognise, each
// with its record count.
// AnalyseSource is the one place that decides this, for the desktop program,
// the command line and the fuzzer alike. Also the proposal of a destination
// path for a destination type.
#ifndef TARVEX_ENGINE_SOURCE_ANALYSIS_H_
#define TARVEX_ENGINE_SOURCE_ANALYSIS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/column_titles.h"
#include "engine/country_rules.h"
#include "engine/csv_dialect.h"
#include "engine/csv_options.h"
#include "engine/image_bytes.h"
#include "engine/loss_report.h"
#include "engine/type_bids.h"

namespace tarvex {

// The largest source file that is read into memory.
inline constexpr std::size_t kMaxSourceSize = 2'097'152;
// Type ids the scan offers the image to.
inline constexpr int kScannedTypeIds = 256;

enum class LoadResult { kLoaded, kEmpty, kCannotOpen, kTooLong };

// Reads the whole file at `path` into `image`, followed by one zero byte that
// is not part of the image's size (`*size`). Only a regular file is opened,
// without blocking; one over kMaxSourceSize is refused before anything is
// read or allocated. `*reason` (when given) says why a file could not be opened.
LoadResult LoadSourceImage(const std::string& path, ImageBytes* image, std::size_t* size,
                           std::string* reason = nullptr);

// The number of records of `image` when it is an acceptable OrvikB file, else 0.
std::uint32_t OrvikBRecordCount(std::span<const std::uint8_t> image);

struct SourceTypeMatch {
  int type;
  int records;
  int confidence = 0;  // how well the image fits the type, 0-100 (engine/type_bids.h)
  // Read from the file's bytes rather than from the text they were decoded
  // to: a type the encoding means nothing for (engine/option_scope.h).
  bool readsFileBytes = false;
};

// Offers `image` to type ids 0-255 in ascending order, stopping at the first
// type that cannot be tested; lists each type that counts records in it,
// with its bid. `fileName` (the source's path) only counts for the bids.
// When `fileBytes` is not empty, `image` is the text they were decoded to,
// and only the types that read text lines are offered `image`: the others
// are offered `fileBytes`.
std::vector<SourceTypeMatch> ScanSourceTypes(const CountryRules& rules,
                                             std::span<const std::uint8_t> image,
                                             const CsvOptions& options,
                                             std::string_view fileName = {},
                                             std::span<const std::uint8_t> fileBytes = {});

enum class SourceStatus {
  kOrvikB,      // an accepted OrvikB file: read as type 19 only
  kImage,       // read into memory and scanned (possibly recognised by no type)
  kEmpty,       // a file of 0 bytes
  kCannotOpen,  // missing, unreadable or not a regular file
  kTooLong,     // over kMaxSourceSize
};

struct SourceAnalysis {
  SourceStatus status = SourceStatus::kCannotOpen;
  // kOrvikB: type 19 with its record count; kImage: every recognising type.
  std::vector<SourceTypeMatch> matches;
  // kImage: the file and one zero byte after it, which is not part of Image().
  ImageBytes image;
  std::size_t size = 0;
  std::string reason;  // kCannotOpen: why, in the system's words

  // When the text types bid low with the chosen item separator but one bids
  // at least kConfidentBid with the other: that separator (',' or ';'), else 0.
  std::uint8_t suggestedItemSeparator = 0;

  // The options the image was scanned with, and is to be read with: those
  // given, and for the others what the file shows (engine/csv_dialect.h),
  // each said in `optionsFound`. They are this file's alone: the next file
  // starts again from the options the user gave.
  CsvOptions options;
  std::vector<FoundOption> optionsFound;
  // What decoding the file's text found: characters of a UTF-8 file that
  // the code page lacks, a byte order mark, UTF-8 read as the code page.
  // Each on the record of its line (counted from 1).
  std::vector<LossEvent> readingEvents;
  // The file's bytes, when `image` is the text they were decoded to (and
  // one zero byte after them): what the types that read no text lines read.
  ImageBytes fileBytes;
  std::size_t fileSize = 0;
  // A text whose first line holds titles, or whose columns were chosen:
  // which column went where. The image then holds the items in the CSV
  // type's order, the title line left empty.
  ColumnMap columns;

  std::span<const std::uint8_t> Image() const { return std::span(image).first(size); }
  // What a reader of `type` reads, and with which options and decoding
  // events: the decoded text for the types the encoding applies to (and for
  // a type the file was not matched to), the file's bytes for the others.
  std::span<const std::uint8_t> ImageFor(int type) const;
  CsvOptions OptionsFor(int type) const;
  std::span<const LossEvent> EventsFor(int type) const;
  // Whether `type` is among the matches.
  bool Recognises(int type) const;
  // The match with the highest bid (the first of equal bids), or null.
  const SourceTypeMatch* Best() const;
  const SourceTypeMatch* MatchOf(int type) const;
  // The types that share the highest bid, when more than one does and it
  // is confident; a program does not choose among them on its own.
  std::vector<int> TiedBest() const;
};

// Reads `path` whole (within the size limit), then probes it as an OrvikB
// file and, when it is none, moves titled columns (or those `columns`
// chooses) into the CSV type's order, takes the options it does not give
// from the file, decodes a UTF-8 text into the country's code page, and
// scans it.
SourceAnalysis AnalyseSource(const CountryRules& rules, const std::string& path,
                             const CsvOptions& options, const ColumnChoice* columns = nullptr);

// The same for bytes already in memory (at most kMaxSourceSize of them);
// `fileName` only counts for the bids.
SourceAnalysis AnalyseImage(const CountryRules& rules, std::span<const std::uint8_t> bytes,
                            const CsvOptions& options, std::string_view fileName = {},
                            const ColumnChoice* columns = nullptr);

// A kind of file that is no table, known by its first bytes.
struct FileKind {
  enum Category { kImage, kDocument, kArchive, kProgram };
  std::string_view name;  // "PNG", "ZIP", "ELF"
  Category category;
};

// The well-known kind of file `image` starts as (an image, a PDF, an
// archive, a program), or null.
const FileKind* KnownFileKind(std::span<const std::uint8_t> image);

// Why no type reads a source without being told which type it is, as near
// as its bytes tell: what the front ends say under their refusal.
struct UnreadReason {
  enum Kind {
    kNone,        // a type reads it (a confident bid), or it is no image at all
    kEmpty,       // a file of 0 bytes
    kOrvikB,      // an OrvikB header whose records do not follow it as it says
    kNotATable,   // a well-known kind of file: `fileKind`
    kWorkbook,    // a workbook its reader refuses: `type` (20 or 21), `detail` in its words
    kClosestFit,  // recognised, but by no type confidently: `type`, `confidence`, `line`
    kNoText,      // text but for a byte no text holds: `line` (from 1), `offset`, `byte`
    kSize,        // bytes of a size no type has: `type` the nearest by its records, `size`
    kCount,       // records and a count that does not match them: `type`, `records`, `count`
    kZip,         // a zip archive that is no workbook: `detail`, the zip reader's words
  };
  Kind kind = kNone;
  int type = -1;
  int confidence = 0;
  // kClosestFit of a text type: the first line that keeps it from fitting.
  std::optional<LineProblem> line;
  const FileKind* fileKind = nullptr;
  std::string detail;
  // kNoText: where the byte is; kSize: the size the nearest type has, as
  // `records` of `recordLength` bytes (and a 16-bit count after them when
  // `withCount`); kCount: the records there are and what the count says.
  std::size_t lineNumber = 0;
  std::size_t offset = 0;
  std::uint8_t byte = 0;
  std::size_t size = 0;
  std::size_t records = 0;
  std::size_t recordLength = 0;
  bool withCount = false;
  std::size_t count = 0;
};

// Why no type reads `analysis`, or kind kNone when one does (its best bid is
// confident, or shared by several) or when it is an OrvikB file or was not
// loaded. In this order: an empty file; an OrvikB header the probe refused;
// a well-known kind of file; a text with a byte no text holds; the closest
// recognising type (the CSV type when no bid tells, since it is what
// spreadsheets and people write); the binary type whose records the bytes
// look like most, with the size it would have.
UnreadReason ExplainUnread(const CountryRules& rules, const SourceAnalysis& analysis);

// The destination path proposed for `path` and destination `type`. Acts on
// the file name only, so the proposal stays in the folder of `path`; never
// equals `sourcePath` (compared without regard to letter case).
std::string MakeOutputName(std::string_view path, int type, std::string_view sourcePath);
// The same for a format named by its file mask ("*.xlsx", or a whole name).
std::string MakeOutputNameForMask(std::string_view path, std::string_view fileMask,
                                  std::string_view sourcePath);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_SOURCE_ANALYSIS_H_

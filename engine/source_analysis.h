// What a chosen source file is: an OrvikB file (exported to CSV only), or an
// image that some conversion types recognise, each with its record count.
// AnalyseSource is the one place that decides this, for the desktop program,
// the command line and the fuzzer alike. Also the proposal of a destination
// path for a destination type.
#ifndef TARVEX_ENGINE_SOURCE_ANALYSIS_H_
#define TARVEX_ENGINE_SOURCE_ANALYSIS_H_

#include <cstddef>
#include <cstdint>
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
};

// Offers `image` to type ids 0-255 in ascending order, stopping at the first
// type that cannot be tested; lists each type that counts records in it,
// with its bid. `fileName` (the source's path) only counts for the bids.
std::vector<SourceTypeMatch> ScanSourceTypes(const CountryRules& rules,
                                             std::span<const std::uint8_t> image,
                                             const CsvOptions& options,
                                             std::string_view fileName = {});

enum class SourceStatus {
  kOrvikB,      // an accepted OrvikB file: exported to CSV only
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
  // each said in `optionsFound`.
  CsvOptions options;
  std::vector<FoundOption> optionsFound;
  // What decoding the file's text found: characters of a UTF-8 file that
  // the code page lacks, a byte order mark, UTF-8 read as the code page.
  // Each on the record of its line (counted from 1).
  std::vector<LossEvent> readingEvents;
  // A text whose first line holds titles, or whose columns were chosen:
  // which column went where. The image then holds the items in the CSV
  // type's order, the title line left empty.
  ColumnMap columns;

  std::span<const std::uint8_t> Image() const { return std::span(image).first(size); }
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

// The destination path proposed for `path` and destination `type`. Acts on
// the file name only, so the proposal stays in the folder of `path`; never
// equals `sourcePath` (compared without regard to letter case).
std::string MakeOutputName(std::string_view path, int type, std::string_view sourcePath);
// The same for a format named by its file mask ("*.xlsx", or a whole name).
std::string MakeOutputNameForMask(std::string_view path, std::string_view fileMask,
                                  std::string_view sourcePath);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_SOURCE_ANALYSIS_H_

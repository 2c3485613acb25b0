// The catalogue of conversion types and its rules.
//
// Every file format is a ConversionType 0-19. What the engine and the dialogs
// need to know about a type, besides its record layout, comes from the rules
// below. Each rule but DefaultFileMask asks the country's module hooks first
// (CountryRules): a missing hook or the answer -1 means the built-in answer
// of the type table.
#ifndef TARVEX_ENGINE_CATALOGUE_H_
#define TARVEX_ENGINE_CATALOGUE_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "engine/plu_record.h"

namespace tarvex {

inline constexpr int kConversionTypeCount = 20;

// The direction argument of SupportedConversion.
enum Direction : int { kAsSource = 0, kAsDestination = 1 };

enum class Support { kNeither, kSourceOnly, kDestinationOnly, kBoth };

// How the built-in TestPLUs counts the records of an image.
enum class RecordCountRule {
  kFixedSizes,    // the image is record length x one of the size classes
  kCountTrailer,  // records followed by a 16-bit record count
  kTextLines,     // text; one record per line (CR LF, CR or LF, or a last line without)
  kWholeRecords,  // any whole number of records
  kUntestable,    // the type cannot be tested (-1)
};

// How the built-in GetNextFinalPLUCount pads a destination.
enum class FinalCountRule {
  kSizeClasses,  // to the smallest size class that holds the records
  kRecordCount,  // no padding: the record count itself
  kNoClasses,    // no size classes: 0
};

// Built-in facts of one conversion type.
struct ConversionTypeInfo {
  std::string_view displayName;  // English text of string 2000 + id
  int recordLength;              // GetPLUlen once the type is a source
  Support support;
  RecordCountRule countRule;
  FinalCountRule finalRule;
  std::span<const std::uint32_t> sizeClasses;  // ascending
  std::string_view fileMask;
  int initializeMethod;
  int finalizeMethod;
  bool fixedDecimals;  // amounts carry their own decimals: the codec gets 0
  int exportType;      // the destination a source of this type is exported to as it is, or -1
  int noLayoutAnswer;  // GetProtocol without a layout: -3 (pseudo-type -1) or -2
};

// The OrvikB file and the CSV it is exported to.
inline constexpr int kOrvikBType = 19;
// The CSV type, whose items may be quoted as spreadsheets quote them; named
// on the command line by its keyword as well as by its id.
inline constexpr int kCsvType = 9;
inline constexpr std::string_view kCsvKeyword = "csv";
inline constexpr int kOrvikBExportType = 17;

// Returns the built-in facts of `type`, or null outside 0-19.
const ConversionTypeInfo* BuiltinTypeInfo(int type);

// True when `type` can be read (direction 0) or written (direction 1).
// A module hook wins when it answers anything but -1; only 1 means yes.
bool SupportedConversion(const CountryRules& rules, int type, int direction);

// Bytes per record; 0 for text or variable records; -1 for a type that is
// not supported as source (the hook is asked before that test).
int GetPLUlen(const CountryRules& rules, int type);

// Number of records in `image` when it is a valid source of `type`; 0 when
// it is not (or the type is no source); -1 when the type cannot be tested.
int TestPLUs(const CountryRules& rules, int type, std::span<const std::uint8_t> image);

// What testing one image for several types can share: its text lines are
// counted once for all the text types.
struct ImageCounts {
  int textLines = -1;  // -1: not counted yet
};

// TestPLUs, taking the image's text line count from `counts` (and leaving
// it there) instead of counting again.
int TestPLUs(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
             ImageCounts& counts);

// Module record hooks, used for types without a layout. -1 on failure or
// when the type is not supported in that direction or the hook is absent.
int DecodePLU(const CountryRules& rules, int type, PLURecord* record, const std::uint8_t* bytes,
              int index);
int EncodePLU(const CountryRules& rules, int type, std::uint8_t* buffer, const PLURecord* record);

// Initialize and finalize method ids of a destination type; -1 for unknown types.
int InitializeMethod(const CountryRules& rules, int type);
int FinalizeMethod(const CountryRules& rules, int type);

// Copies the layout of `type` into `buffer` (`capacity` entries) and returns
// its entry count, terminator included; 0 or less means no layout. A module
// answer of -2 patches the built-in layout, -3 selects the pseudo-type -1.
// A module count above `capacity` counts as no layout.
int GetProtocol(const CountryRules& rules, int type, ProtocolEntry* buffer, int capacity);

// The largest size class of any built-in type: the most records a padded
// destination is given.
std::uint32_t LargestSizeClass();

// The record count a destination holding `count` records is padded to; -1
// when no size class is large enough; 0 for types without size classes.
int GetNextFinalPLUCount(const CountryRules& rules, int type, std::uint32_t count);

// The types a destination list offers, ascending: every type 0-19 that can be written.
std::vector<int> WritableTypes(const CountryRules& rules);

// Whether a table of `type` gets decimal count 0 whatever the run's count is.
bool HasFixedDecimals(int type);

// The destination a source of `type` is exported to field by field, as its
// own header lists them (19 -> 17), beside the writable types; or -1.
int ExportTypeOf(int type);

// "*.plu"-style extension masks or fixed file names; empty for unknown types.
std::string_view DefaultFileMask(int type);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_CATALOGUE_H_

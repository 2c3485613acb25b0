// The program's texts by string id, and the lookup every user-visible text
// goes through.
//
// Ids 2000-2019 are the conversion type names, 5000-5012 messages, 5100-5111
// the CSV dialog, 6000-6022 dialog texts, 6030-6099 the newer texts (a "%1"
// in them stands for what the program puts there), 6100-6121 the titles of
// the record's members, 6140-6159 the kinds of loss, 6160-6219 more newer
// texts, 6220-6229 the reasons of a workbook, 6230-6239 the fields of a
// source's own header, 6240-6259 why no type reads a file, 6290-6299 items
// that are not what they claim and the dialog's Check, 6300-6319 the look
// before a table is replaced and its backup, 6400-6403 the toolkit's own
// words that its translations may lack (file dialogs), 6420-6429 the choice
// of a source's type, 6450 a table without PLU numbers, 7000-7001 the
// record-count label. A module that does not supply an id gets the English
// text.
#ifndef TARVEX_TEXT_LOCALIZED_STRINGS_H_
#define TARVEX_TEXT_LOCALIZED_STRINGS_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/column_titles.h"
#include "engine/country_rules.h"
#include "engine/record_members.h"

namespace tarvex {

enum StringId : std::uint32_t {
  kStrTypeNameBase = 2000,
  kStrError = 5000,
  kStrCannotOpenSource = 5001,
  kStrCannotOpenDestination = 5002,
  kStrBadSource = 5003,
  kStrSourceTooLong = 5004,
  kStrCannotWrite = 5005,
  kStrUnsupportedConversion = 5006,
  kStrMaxPluReached = 5007,
  kStrUnknownError = 5008,
  kStrCannotRead = 5009,
  kStrBadData = 5010,
  kStrFileOpenError = 5011,
  kStrCriticalError = 5012,
  kStrOk = 6000,
  kStrConvertedTo = 6030,   // "%1 converted to %2"
  kStrStoppedEarly = 6031,  // nothing was written
  kStrStoppedAt = 6032,     // "Stopped: %1 converted to %2"
  kStrOneLoss = 6033,       // "%1 loss"
  kStrLosses = 6034,        // "%1 losses"
  kStrDetailsButton = 6035,
  kStrCompareButton = 6036,
  kStrMenuButton = 6037,
  kStrManualEntry = 6038,
  kStrCountryEntry = 6039,
  kStrNoCountry = 6040,
  kStrCountryQuestion = 6041,
  kStrCountryNotSaved = 6042,
  kStrNoCountryNextStart = 6043,
  kStrCountryNextStart = 6044,  // "... the module of %1."
  kStrReplaceQuestion = 6045,   // "%1 exists already. ..."
  kStrReplaceButton = 6046,
  kStrLossesTitle = 6047,
  kStrDifferencesTitle = 6048,  // "Differences: A %1, B %2"
  kStrDifferencesCount = 6049,  // "%1 changed, %2 only in A, %3 only in B"
  kStrSameRecords = 6050,       // "The same records: %1 and %2"
  kStrLooksComma = 6051,
  kStrLooksSemicolon = 6052,
  kStrOptionsFromFile = 6054,
  kStrSaveAsJson = 6057,
  kStrSaveAsJsonTitle = 6058,
  kStrCancel = 6059,
  kStrHelpTip = 6060,
  kStrConfigTip = 6061,
  kStrConvertTip = 6062,
  kStrExitTip = 6063,
  kStrSourceFileTip = 6064,
  kStrDestinationFileTip = 6065,
  kStrCompareTip = 6066,
  kStrMenuTip = 6067,
  kStrPluTablesFilter = 6068,  // "PLU tables (%1)"
  kStrAllFilesFilter = 6069,
  kStrFoundOptionBase = 6070,  // + FoundOption::What; kDecimals has "%1"
  kStrNothingFitsToCompare = 6077,
  kStrXlsxTypeName = 6078,
  kStrOdsTypeName = 6079,
  kStrRecordColumn = 6080,
  kStrPluColumn = 6081,
  kStrFieldColumn = 6082,
  kStrKindColumn = 6083,
  kStrBeforeColumn = 6084,
  kStrAfterColumn = 6085,
  kStrWholeLine = 6086,
  kStrNotCarried = 6087,  // "not carried by type %1"
  kStrValues = 6088,      // "%1 values"
  kStrOnlyInA = 6089,
  kStrOnlyInB = 6090,
  kStrDetailLineItems = 6091,  // the LossDetail texts, in LossDetail::What order from kLineItems
  kStrDetailNotWritten = 6092,
  kStrDetailOneNotInCodePage = 6093,
  kStrDetailNotInCodePage = 6094,
  kStrDetailByteOrderMark = 6095,
  kStrDetailLooksLikeUtf8 = 6096,
  kStrJsonFilesFilter = 6097,
  kStrReportNotWritten = 6098,  // "%1: the report could not be written"
  kStrClose = 6099,
  kStrMemberTitleBase = 6100,   // + the member's place in RecordMembers()
  kStrTitleWords = 6180,        // a module's own words for column titles (engine/column_titles.h)
  kStrLossKindBase = 6140,      // + LossEvent::Kind
  kStrReasonNotRegular = 6160,  // the program's own reasons a file cannot be used
  kStrReasonForeignLink = 6161,
  kStrReasonDanglingLink = 6162,
  kStrReasonWriteProtected = 6452,
  kStrSourceTooLongDetail = 6163,  // "larger than the %1 MiB a source may have"
  kStrClosestFit = 6164,           // "closest fit: type %1 "%2", confidence %3 of 100"
  kStrItemNotANumber = 6165,       // "line %1, item %2 is not a number: %3"
  kStrLineNotNumbers = 6166,       // "line %1 holds other characters where numbers belong"
  kStrLineEmpty = 6167,            // "line %1 is empty"
  kStrFoundUtf16 = 6168,           // FoundOption::kEncodingUtf16
  kStrDetailLineOneItem = 6169,    // kStrDetailLineItems of a line of one item
  kStrColumnsLine = 6181,          // "Columns: %1", what each column of the file holds
  kStrColumnIgnored = 6182,        // a column that holds no field
  kStrColumnsMissing = 6183,       // "not in the file (as a new record has them): %1"
  kStrColumnsButton = 6184,
  kStrColumnsTip = 6185,
  kStrColumnQuestion = 6186,       // which column of the file
  kStrColumnFieldQuestion = 6187,  // "Which field does column "%1" hold?"
  kStrNoPluNumbers = 6188,         // a table without PLU numbers is no master
  kStrDetailOneLostLetter = 6210,  // LossDetail::kLostLetters, one '?'
  kStrDetailLostLetters = 6211,    // LossDetail::kLostLetters, "%1 '?' ..."
  kStrReasonNoPluNumbers = 6220,   // kReasonNoPluNumbers: a sheet whose PLU numbers all read as 0
  kStrReasonNoPluNumbersInTable = 6450,  // kReasonNoPluNumbersInTable: the same of a CSV
  kStrHeaderField = 6230,                // "field %1 of the header (id %2, type code %3, size %4)"
  kStrFieldNotReadBase = 6231,           // + OrvikBFieldNotRead::Why
  // Why no type reads a file.
  kStrFileEmpty = 6240,
  kStrNotATable = 6241,            // "not a table: %1"
  kStrFileKindBase = 6242,         // + FileKind::Category: "%1 image", ... "%1 program"
  kStrNotReadableWorkbook = 6246,  // "not a readable %1: %2"
  kStrNonTextByte = 6247,          // "line %1 holds the byte 0x%2, which no text holds"
  kStrNoSuchSize = 6248,           // "%1 bytes, a size no type has; nearest: type %2 ..."
  kStrNoSuchSizeWithCount = 6249,  // the same for records followed by their count
  kStrCountDiffers = 6250,         // "... %3 records of %4 bytes, but their count says %5"
  kStrDamagedOrvikB = 6251,
  // Items that are not what they claim, and the dialog's Check.
  kStrDetailAlsoRecord = 6290,     // LossDetail::kAlsoRecord
  kStrDetailAlsoRecordPlu = 6291,  // LossDetail::kAlsoRecordPlu
  kStrDetailCheckDigit = 6292,     // LossDetail::kCheckDigit
  kStrCheckButton = 6293,
  kStrOneIdentityEvent = 6294,  // "%1 duplicate or wrong check digit", in the status line
  kStrIdentityEvents = 6295,
  kStrCheckedClean = 6296,  // "%1 checked: nothing found"
  kStrChecked = 6297,       // "%1 checked", and what was found after it
  kStrCheckTitle = 6298,    // "Check of %1", the Details window
  kStrCheckTip = 6299,
  // The look before a table is replaced, and its backup.
  kStrLookSummary = 6300,             // "%1 items added, %2 removed, %3 changed"
  kStrLookScaledUp = 6301,            // "%1 %2x in %3 of %4 items"
  kStrLookScaledDown = 6302,          // "%1 divided by %2 in %3 of %4 items"
  kStrLookThousandsSeparator = 6303,  // "a spreadsheet that reads '.' as ...?"
  kStrLookDecimalsDropped = 6304,
  kStrLookTooManyDecimals = 6305,
  kStrLookItemsGone = 6306,     // "%1 of %2 items gone"
  kStrLookNamesChanged = 6307,  // "every name changed (%1 items): another table?"
  kStrLookLettersLost = 6451,  // "letters turned into \"?\" in %1 items: a code page without them?"
  kStrLookReplaceQuestion = 6308,  // "%1 exists already: %2. ..."
  kStrLookDamageWarning = 6309,    // "... This looks like damage: %3 ..."
  kStrKeepBackup = 6310,
  kStrBackupKept = 6311,  // "; the old file kept as %1"
  kStrBackupNotSaved = 6312,

  // Applying a table of changes to the source.
  kStrApplyButton = 6360,
  kStrApplyTip = 6361,
  kStrApplyCaption = 6362,
  kStrApplyMatchQuestion = 6363,
  kStrApplyByPlu = 6364,
  kStrApplyByBarcode = 6365,
  kStrApplyAddQuestion = 6366,
  kStrApplyLeaveOut = 6367,
  kStrApplyAdd = 6368,
  kStrApplyTitle = 6369,     // "Changes: %1 applied to %2"
  kStrApplyCount = 6370,     // "%1 changed, %2 added, %3 left out"
  kStrApplyNotHeld = 6371,   // the fields, joined by ", "
  kStrApplyQuestion = 6372,  // the destination
  kStrApplyConfirm = 6373,
  kStrApplyNothing = 6374,      // the source, the changes
  kStrApplyNoKey = 6375,        // the file, kStrApplyByPlu or kStrApplyByBarcode
  kStrApplyKeyTwice = 6376,     // the file, two records, the key
  kStrApplyNumberTaken = 6377,  // a record of the changes, its PLU number, the source's record
  kStrApplyRecord = 6378,       // a record by its place, from 1
  kStrApplyAddNeedsPlu = 6379,
  kStrBrowseButton = 6330,    // chooses the source file
  kStrSaveAsButton = 6331,    // chooses the destination file
  kStrPluLimitDetail = 6332,  // "PLU %1 is above %2, the largest type %3 holds: %4 records ..."
  kStrPluLimitOne = 6333,     // the same with one record left
  kStrAboutModule = 6334,     // "Country module: %1 (%2)"
  kStrAboutNoModule = 6335,
  kStrAboutLicence = 6336,
  kStrPreviewCount = 6337,  // "%1 of %2 records shown"
  kStrFindLabel = 6338,     // the help window's find bar
  kStrNotFound = 6339,
  kStrNamesLook = 6345,           // "Names look %1 (%2): choose the %3 module"
  kStrNamesLookNoModule = 6346,   // the same, read without a module
  kStrOr = 6347,                  // " or ", between the last two of a list
  kStrWhyColumn = 6348,           // the loss table's column that says why
  kStrLossFieldColumn = 6349,     // its field column, headed as the preview's columns are
  kStrWhyKeepsCharacters = 6354,  // "type %1 keeps %2 characters"
  kStrWhyNoNegative = 6355,       // "type %1 keeps no negative numbers"
  kStrWhyAtMost = 6356,           // "type %1 holds %2 at most"
  kStrWhyAtLeast = 6357,          // "type %1 holds %2 at least"
  kStrWhyFewerDecimals = 6358,    // "type %1 keeps fewer decimals"
  kStrCodePageRegionBase = 6350,  // + the region of a code page: 1250, 1251, 1252, 1253
  kStrToolkitOpen = 6400,         // the toolkit's own words: its Open and Save buttons,
  kStrToolkitSave = 6401,
  kStrToolkitFolder = 6402,  // the file dialog's kind of a folder and of a drive
  kStrToolkitDrive = 6403,
  kStrCountryGR = 6340,  // the countries of the modules, by name
  kStrCountryMK = 6341,
  kStrCountryPL = 6342,
  kStrCountryRO = 6343,
  kStrCountrySK = 6344,
  // "the file fits types %1 and %2 equally well (confidence %3); choose one":
  // %1 all but the last of the types.
  kStrTypesTie = 6420,
  kStrSourceChanged = 6460,   // the status line: the source changed on disk and was read again
  kStrWhyNoCharacter = 6461,  // "%1 has no %2": a code page, a character
  kStrWhyNamesIn = 6462,      // "type %1 writes names in %2"
  kStrDosCharacters = 6463,   // %2 of 6462 where the code page has no name
  kStrPlus = 7000,            // "PLUs"
  kStrOnePlu = 7001,          // "PLU"
};

static_assert(kStrMemberTitleBase == kMemberCaptionStringBase);
static_assert(kStrTitleWords == kTitleWordsString);

// Where a text comes from, as UTF-8: the program's own English with the
// record's members by their names ("pluNumber"), as the command line and the
// JSON say them (scripts read those); or the country module's language
// (English where the module has no text) with the members by their titles
// ("PLU"), as the desktop program shows them.
class CTextSource {
 public:
  static CTextSource Program() { return CTextSource(nullptr, true); }
  static CTextSource Country(const CountryRules& rules) { return CTextSource(&rules, true); }
  // As Country, but in the module's Windows code page, as LoadLocalizedString
  // gives them (for texts that join others of the string table).
  static CTextSource CountryCodePage(const CountryRules& rules) {
    return CTextSource(&rules, false);
  }

  std::string operator()(std::uint32_t id) const;
  std::string Member(const RecordMember& member) const;

 private:
  CTextSource(const CountryRules* rules, bool utf8) : m_rules(rules), m_utf8(utf8) {}
  const CountryRules* m_rules;
  bool m_utf8;
};

// `reason` (why a file cannot be used) in the words of `texts` where it is
// one of the program's own; the system's reasons stay as the system said them.
std::string ReasonText(const CTextSource& texts, const std::string& reason);

// `text` with "%1", "%2", ... replaced by `arguments` in order.
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> arguments);

// The program's own (English) text of `id`; empty for an id it does not have.
std::string_view ProgramString(std::uint32_t id);

// The text of `id` as the user sees it: from the country's module for ids of
// 5000 and more when it supplies one, else the program's own. A module's
// texts are in its Windows code page (see text_encoding.h); the program's
// own are ASCII.
std::string LoadLocalizedString(const CountryRules& rules, std::uint32_t id);

// The string id of the name of the region of Windows code page `codePage`
// ("CP1250": "Central European"); 0 for one without a name.
std::uint32_t CodePageRegionId(const std::string& codePage);

// The string id of the message a run's result shows, or 0 for none (codes 0 and 1).
std::uint32_t ResultMessageId(int result);
// Whether that message shows the error icon (all but result 6).
bool ResultShowsErrorIcon(int result);

}  // namespace tarvex

#endif  // TARVEX_TEXT_LOCALIZED_STRINGS_H_

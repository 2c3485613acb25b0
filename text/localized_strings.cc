/*
 * Finds the text for a string id, a country module's wording going before the program's English.
 * ProgramString is the base: some ids it answers from tables kept elsewhere, the rest by binary
 * search in kStrings. LoadLocalizedString asks the module first, and CTextSource adds the choice
 * of rules and of UTF-8 on top. ResultMessageId and CodePageRegionId lead from a value to an id,
 * with 0 for none, while ReasonText leads from an English text back to one. Placeholders are
 * filled last, by FormatText, so a module's text can put them in another order.
 */
#include "text/localized_strings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/catalogue.h"
#include "engine/column_titles.h"
#include "engine/file_io.h"
#include "engine/record_members.h"
#include "engine/result.h"
#include "text/text_encoding.h"
#include "workbook/format_job.h"
#include "workbook/workbook_format.h"

namespace tarvex {
namespace {

// A plain pair of id and view, so that kStrings can be a compile-time constant and the
// static_assert can check its order. The views point into string literals, which live as long as
// the program.
struct StringEntry {
  std::uint32_t id;
  std::string_view text;
};

// The English string table, ascending by id (type names come from the
// catalogue, the members' captions from engine/column_titles.h, where titles
// are matched against them).
constexpr StringEntry kStrings[] = {
    {5000, "Error"},
    {5001, "Can not open source file!!"},
    {5002, "Can not open destination file!!"},
    {5003, "Bad or unsuported source file, or bad selected source type for input file!!"},
    {5004, "Bad source file\n(file too long)"},
    {5005, "Can Not write to file!!!"},
    {5006, "Unsupported conversion."},
    {5007, "Maximal PLU count for selected destination type reached."},
    {5008, "Unknown conversion error!!!"},
    {5009, "Can not read from file"},
    {5010, "Bad data or corupted file."},
    {5011, "File open error!!"},
    {5012, "Critical conversion error!!"},
    {5100, "CSV file configuration"},
    {5101, "Item separator"},
    {5102, "comma"},
    {5103, "semicolon"},
    {5104, "String separator"},
    {5105, "none"},
    {5106, "quotes"},
    {5107, "apostrophe"},
    {5108, "Decimal count"},
    {5109, "Ignore decimal separator"},
    {5110, "Encoding"},
    {5111, "Windows code page"},
    {6000, "OK"},
    {6001, "Storno"},
    {6002, "Propertis"},
    {6010, "&About Tarvex..."},
    {6011, "About..."},
    {6012, "Universal Tarvex"},
    {6020, "Conversion Status:"},
    {6021, "Input File:"},
    {6022, "Output File:"},
    {6030, "%1 converted to %2"},
    {6031, "Stopped before the first PLU: nothing was written"},
    {6032, "Stopped: %1 converted to %2"},
    {6033, "%1 loss"},
    {6034, "%1 losses"},
    {6035, "Details..."},
    {6036, "Compare with..."},
    {6037, "Menu"},
    {6038, "Manual"},
    {6039, "Country module..."},
    {6040, "None: the built-in rules"},
    {6041,
     "The country whose module Tarvex uses: it starts again with it\n"
     "(a country module beside the program comes first):"},
    {6042, "The country could not be saved."},
    {6043, "From its next start Tarvex uses no country module."},
    {6044, "From its next start Tarvex uses the module of %1."},
    {6045, "%1 exists already.\nDo you want to replace it?"},
    {6046, "Replace"},
    {6047, "Losses of the conversion"},
    {6048, "Differences: A %1, B %2"},
    {6049, "%1 changed, %2 only in A, %3 only in B"},
    {6050, "The same records: %1 and %2"},
    {6051, "the file looks comma-separated"},
    {6052, "the file looks semicolon-separated"},
    {6054, "CSV options from the file:"},
    {6057, "Save as JSON..."},
    {6058, "Save as JSON"},
    {6059, "Cancel"},
    {6060, "Help"},
    {6061, "CSV options"},
    {6062, "Convert"},
    {6063, "Exit"},
    {6064, "Choose the source file"},
    {6065, "Choose the destination file"},
    {6066, "Compare the source's records with another table"},
    {6067, "About, the country module, the manual (also the right mouse button)"},
    {6068, "PLU tables (%1)"},
    {6069, "All files (*)"},
    {6070, "encoding UTF-8 with byte order mark"},
    {6071, "encoding UTF-8"},
    {6072, "item separator comma"},
    {6073, "item separator semicolon"},
    {6074, "string separator quotes"},
    {6075, "%1 decimals"},
    {6076, "decimal separator used"},
    {6077, "no type fits it well enough to be compared"},
    {6080, "Record"},
    {6081, "PLU"},
    {6082, "field"},
    {6083, "Kind"},
    {6084, "Before"},
    {6085, "After"},
    {6086, "line"},
    {6087, "not carried by type %1"},
    {6088, "%1 values"},
    {6089, "(only in A)"},
    {6090, "(only in B)"},
    {6091, "line %1 has %2 items, type %3 has %4"},
    {6092, "this record and those after it were not written"},
    {6093, "%1 character not in %2"},
    {6094, "%1 characters not in %2"},
    {6095, "a UTF-8 byte order mark, read as %1"},
    {6096, "the file looks like UTF-8, read as %1 (--encoding utf-8)"},
    {6097, "JSON files (*.json)"},
    {6098, "%1: the report could not be written"},
    {6099, "Close"},
    // The kinds of loss, in LossEvent::Kind order.
    {6140, "changed"},
    {6141, "cut"},
    {6142, "not in the code page"},
    {6143, "split at the item separator"},
    {6144, "field count"},
    {6145, "not a number"},
    {6146, "not read whole"},
    {6147, "decimals unclear"},
    {6148, "cut on reading"},
    {6149, "quotes kept"},
    {6150, "not in the code page"},
    {6151, "byte order mark"},
    {6152, "empty line"},
    {6153, "PLU number beyond the destination's limit"},
    {6154, "out of range"},
    {6155, "already lost"},
    {6156, "duplicate PLU number"},
    {6157, "duplicate bar code"},
    {6158, "check digit"},
    {6159, "line break in a cell"},
    {6163, "larger than the %1 MiB a source may have"},
    {6164, "closest fit: type %1 \"%2\", confidence %3 of 100"},
    {6165, "line %1, item %2 is not a number: %3"},
    {6166, "line %1 holds other characters where numbers belong"},
    {6167, "line %1 is empty"},
    {6168, "encoding UTF-16"},
    {6169, "line %1 has %2 item, type %3 has %4"},
    {6181, "Columns: %1"},
    {6182, "ignored"},
    {6183, "not in the file (as a new record has them): %1"},
    {6184, "Columns..."},
    {6185, "Which field each column of the file holds; change one as a spreadsheet's import does"},
    {6186, "Which column of the file?"},
    {6187, "Which field does column \"%1\" hold?"},
    {6188,
     "No column of the file holds PLU numbers, so its rows are no records of their own; "
     "to apply these columns to a master, use update."},
    {6210, "a \"?\" where a letter belongs: the letter was lost before the file was read"},
    {6211, "%1 \"?\" where letters belong: the letters were lost before the file was read"},
    {6230, "field %1 of the header (id %2, type code %3, size %4)"},
    {6231, "not read: no member of the record stands for it"},
    {6232, "not read: its type code has no encoding"},
    {6233, "not read: a number wider than 8 bytes"},
    {6234, "not read: an earlier field gave its member"},
    {6240, "the file is empty"},
    {6241, "not a table: %1"},
    {6242, "%1 image"},
    {6243, "%1 document"},
    {6244, "%1 archive"},
    {6245, "%1 program"},
    {6246, "not a readable %1: %2"},
    {6247, "line %1 holds the byte 0x%2, which no text holds"},
    {6248, "%1 bytes, a size no type has; nearest: type %2 \"%3\", %4 bytes (%5 x %6 bytes)"},
    {6249,
     "%1 bytes, a size no type has; nearest: type %2 \"%3\", %4 bytes (%5 x %6 bytes and "
     "their count)"},
    {6250, "type %1 \"%2\": %3 records of %4 bytes, but their count says %5"},
    {6251, "a damaged OrvikB file: its header does not fit the records after it"},
    {6290, "also record %1"},
    {6291, "also record %1, PLU %2"},
    {6292, "%1: check digit %2 expected"},
    {6293, "Check"},
    {6294, "%1 duplicate or wrong check digit"},
    {6295, "%1 duplicates or wrong check digits"},
    {6296, "%1 checked: nothing found"},
    {6297, "%1 checked"},
    {6298, "Check of %1"},
    {6299,
     "Check the source, and what converting it into the chosen type would lose, writing nothing"},
    {6300, "%1 items added, %2 removed, %3 changed"},
    {6301, "%1 %2x in %3 of %4 items"},
    {6302, "%1 divided by %2 in %3 of %4 items"},
    {6303, "a spreadsheet that reads '.' as a thousands separator?"},
    {6304, "a decimal separator dropped?"},
    {6305, "amounts read with too many decimals?"},
    {6306, "%1 of %2 items gone"},
    {6307, "every name changed (%1 items): another table?"},
    {6308, "%1 exists already: %2.\nDo you want to replace it?"},
    {6309,
     "%1 exists already: %2.\nThis looks like damage: %3\nDo you want to replace it all the "
     "same?"},
    {6310, "Keep a backup"},
    {6311, "; the old file kept as %1"},
    {6312, "The choice of backups could not be saved."},
    {6330, "&Browse..."},
    {6331, "&Save as..."},
    {6332,
     "PLU %1 is above %2, the largest PLU number type %3 holds: %4 records from it on were not "
     "written, those before it were."},
    {6333,
     "PLU %1 is above %2, the largest PLU number type %3 holds: that record (the last) was not "
     "written, those before it were."},
    {6334, "Country module: %1 (%2)"},
    {6335, "No country module: the program's own rules"},
    {6336,
     "All rights reserved: no licence to copy, modify or distribute Tarvex has been granted yet."},
    {6337, "%1 of %2 records shown"},
    {6338, "&Find:"},
    {6339, "Not found"},
    {6340, "Greece"},
    {6341, "North Macedonia"},
    {6342, "Poland"},
    {6343, "Romania"},
    {6344, "Slovakia"},
    {6345, "Names look %1 (%2): choose the %3 module"},
    {6346, "Names look %1 (%2): choose no country module"},
    {6347, " or "},
    {6348, "Why"},
    {6349, "Field"},
    {6350, "Central European"},
    {6351, "Cyrillic"},
    {6352, "Western European"},
    {6353, "Greek"},
    {6354, "type %1 keeps %2 characters"},
    {6355, "type %1 keeps no negative numbers"},
    {6356, "type %1 holds %2 at most"},
    {6357, "type %1 holds %2 at least"},
    {6358, "type %1 keeps fewer decimals"},
    {6360, "A&pply changes from..."},
    {6361, "Applies what a table of changes holds to the source's records, into the destination"},
    {6362, "Apply changes"},
    {6363, "Match the records of the changes by:"},
    {6364, "PLU number"},
    {6365, "bar code"},
    {6366, "Records of the changes that match no record of the source:"},
    {6367, "leave them out"},
    {6368, "add them"},
    {6369, "Changes: %1 applied to %2"},
    {6370, "%1 changed, %2 added, %3 left out"},
    {6371, "not applied, as the source's type does not hold them: %1"},
    {6372, "Write the source with these changes into %1?"},
    {6373, "Apply"},
    {6374, "Nothing to change: %1 holds what %2 holds already"},
    {6375, "%1 holds no %2 to match the records by"},
    {6376, "%1: %2 and %3 both have %4 %5"},
    {6377, "%1 would be added with PLU number %2, which %3 of the source has"},
    {6378, "record %1"},
    {6379, "%1 holds no PLU numbers for the records it would add"},
    {6400, "Open"},
    {6401, "Save"},
    {6402, "Folder"},
    {6403, "Drive"},
    {6420, "the file fits types %1 and %2 equally well (confidence %3); choose one"},
    {6451, "letters turned into \"?\" in %1 items: a code page without them?"},
    {6460, "the source changed since it was chosen: read again"},
    {6461, "%1 has no %2"},
    {6462, "type %1 writes names in %2"},
    {6463, "the register's DOS characters"},
    {7000, "PLUs"},
    {7001, "PLU"},
};

// The lookup below halves the table: an id out of order would be a text never found.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringEntry& a, const StringEntry& b) {
                               // Two equal ids in a row also pass this check, as neither is less
                               // than the other. The lookup would then return the first and never
                               // reach the second, so a new entry needs an id of its own.
                               return a.id < b.id;
                             }),
              "string ids in ascending order");

}  // namespace

// Nothing is copied: the result is a view of text owned elsewhere, and an empty view means that
// the id is unknown. The ids computed from a base or named by a constant are tested before the
// table, so an entry of kStrings with one of those ids would never be read.
std::string_view ProgramString(std::uint32_t id) {
  if (id >= kStrTypeNameBase && id < kStrTypeNameBase + kConversionTypeCount) {
    // The pointer is used without a null test: the range check above is what keeps the index
    // within 0 to kConversionTypeCount - 1. A type number in that range has to have its info in
    // the catalogue.
    return BuiltinTypeInfo(static_cast<int>(id - kStrTypeNameBase))->displayName;
  }
  // The reasons are the engine's own constants, not copies in kStrings, so ReasonText can
  // recognise a reason by comparing its text. A reason added here has to be added to the list
  // there too, or it stays in English.
  if (id == kStrReasonNotRegular) return kReasonNotRegular;
  if (id == kStrReasonForeignLink) return kReasonForeignLink;
  if (id == kStrReasonDanglingLink) return kReasonDanglingLink;
  if (id == kStrReasonWriteProtected) return kReasonWriteProtected;
  if (id == kStrReasonNoPluNumbers) return kReasonNoPluNumbers;
  if (id == kStrReasonNoPluNumbersInTable) return kReasonNoPluNumbersInTable;
  // The workbook types have single ids of their own and take their names from the workbook code,
  // not from the catalogue range tested first.
  if (id == kStrXlsxTypeName) return WorkbookTypeName(kXlsxType);
  if (id == kStrOdsTypeName) return WorkbookTypeName(kOdsType);
  // The range grows with RecordMembers, one id for each member in its order. With 5 members the
  // base + 4 is the last caption, and the base + 5 goes on to the table search.
  if (id >= kStrMemberTitleBase && id < kStrMemberTitleBase + RecordMembers().size()) {
    return MemberCaption(id - kStrMemberTitleBase);
  }
  // lower_bound gives the first entry whose id is not less than the one sought, which need not be
  // a match.
  const auto* found =
      std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                       [](const StringEntry& e, std::uint32_t key) { return e.id < key; });
  // A search for 6053 stops at the entry 6054, and one for 7002 at the end of the table; both give
  // an empty view. The end has to be tested first, as there is no entry there to read an id from.
  return (found != std::end(kStrings) && found->id == id) ? found->text : std::string_view{};
}

// Returns a copy the caller owns, in whatever encoding the source has it; the step to UTF-8 is
// left to CTextSource.
std::string LoadLocalizedString(const CountryRules& rules, std::uint32_t id) {
  // What counts is whether the module has the string, not whether it holds text: an empty string
  // from the module is used as it is and does not fall back to the English one.
  if (std::optional<std::string> text = ModuleString(rules, id)) return *std::move(text);
  return std::string(ProgramString(id));
}

// The offset is the code page number less 1250, so "CP1250" gives the base and "CP1253" the base +
// 3. The region names have to stand under consecutive ids in that order: Central European,
// Cyrillic, Western European, Greek.
std::uint32_t CodePageRegionId(const std::string& codePage) {
  for (const int number : {1250, 1251, 1252, 1253}) {
    // The whole name is compared, with its capitals: "cp1250" or a bare "1250" matches nothing and
    // ends in 0.
    if (codePage == "CP" + std::to_string(number)) {
      return kStrCodePageRegionBase + static_cast<std::uint32_t>(number - 1250);
    }
  }
  return 0;
}

// 0 means that there is nothing to report, which holds for a finished conversion and for a stopped
// one. A result without a case here gets the unknown error message, so a new code that is no error
// needs its own case.
std::uint32_t ResultMessageId(int result) {
  switch (result) {
    case kResultStopped:
    case kResultDone: return 0;
    case kResultUnsupported: return kStrUnsupportedConversion;
    case kResultOpenError: return kStrFileOpenError;
    case kResultReadError: return kStrCannotRead;
    case kResultWriteError: return kStrCannotWrite;
    case kResultMaxPlu: return kStrMaxPluReached;
    case kResultBadData: return kStrBadData;
    case kResultCriticalError: return kStrCriticalError;
    default: return kStrUnknownError;
  }
}

// Reaching the destination's PLU limit has a message but no error icon. The answer is also true
// for kResultDone and kResultStopped, so it means something only where ResultMessageId gives an
// id.
bool ResultShowsErrorIcon(int result) { return result != kResultMaxPlu; }

std::string CTextSource::operator()(std::uint32_t id) const {
  // Without rules there is no module to ask and no code page to convert from, so the English text
  // is returned and m_utf8 plays no part.
  if (!m_rules) return std::string(ProgramString(id));
  std::string text = LoadLocalizedString(*m_rules, id);
  // The conversion covers the module's string and the English fallback alike, as
  // LoadLocalizedString does not tell which of them it returned.
  return m_utf8 ? WindowsTextToUtf8(*m_rules, text) : text;
}

// Reasons travel as English text, not as ids, so the id is found again by comparison and then
// looked up in the language of `texts`.
std::string ReasonText(const CTextSource& texts, const std::string& reason) {
  for (const std::uint32_t id :
       {kStrReasonNotRegular, kStrReasonForeignLink, kStrReasonDanglingLink, kStrReasonNoPluNumbers,
        kStrReasonNoPluNumbersInTable, kStrReasonWriteProtected}) {
    // The comparison is with ProgramString, not with `texts`, because the reason arrives in the
    // program's wording. It has to match in full: a reason with a file name added, say, is
    // returned unchanged below.
    if (reason == ProgramString(id)) return texts(id);
  }
  return reason;
}

// `member` has to be an element of RecordMembers() itself, not a copy, because its address gives
// its index.
std::string CTextSource::Member(const RecordMember& member) const {
  // Without rules the result is the member's plain name, not the caption ProgramString has for it.
  if (!m_rules) return std::string(member.name);
  const std::span<const RecordMember> members = RecordMembers();
  // The third member lies 2 elements after the first, so its id is the base + 2, which
  // ProgramString turns back into MemberCaption(2) when the module has no string for it.
  return (*this)(kStrMemberTitleBase + static_cast<std::uint32_t>(&member - members.data()));
}

// Replaces %1 to %9 with the arguments: "%1 of %2 items gone" with "3" and "10" gives "3 of 10
// items gone". A placeholder may come in any order and more than once.
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> arguments) {
  std::string out;
  // Only a first guess at the size: the string still grows when the arguments are longer than
  // their placeholders.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // One digit is read, so "%10" is the first argument followed by a 0. The bound on i + 1 keeps
    // a % at the very end from reading past the text.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      // A placeholder with no argument is left as it stands: with one argument, "%2" stays "%2" in
      // the result.
      if (n < arguments.size()) {
        out += *(arguments.begin() + n);
        // Skips the digit, while the loop's own step skips the %. Inserted text is not scanned
        // again, so an argument such as a file name with "%1" in it comes out unchanged.
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace tarvex

// A first line or row of column titles, and where it puts each column.
//
// Spreadsheets and people keep tables under a row of titles, in any order
// and with columns of their own. A title is known by the member names this
// program writes ("pluNumber"), the captions of the record preview in
// English and in the module's language ("PLU", "Cena"), the usual words for
// them ("EAN", "Quantity") and the words a module adds (string
// kTitleWordsString), compared without case, accents, spaces and
// punctuation. The map found turns every row into the items of the CSV type
// (type 9) in its own order, a column the table lacks taking what its field
// gives a record with nothing, so that the CSV reader, the loss report and
// the read-back see the CSV type as always.
#ifndef TARVEX_ENGINE_COLUMN_TITLES_H_
#define TARVEX_ENGINE_COLUMN_TITLES_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/record_members.h"

namespace tarvex {

// The string ids of the members' captions (+ the member's place in
// RecordMembers()) and of a module's own title words:
// "member=word|word;member=word", members by name, in the module's code page.
inline constexpr std::uint32_t kMemberCaptionStringBase = 6100;
inline constexpr std::uint32_t kTitleWordsString = 6180;

// The English caption of the member at `index` in RecordMembers() ("PLU",
// "Bar code"), as the record preview shows it.
std::string_view MemberCaption(std::size_t index);

// `utf8` as titles are compared: letters and digits only, in lower case,
// Latin letters without their accents.
std::string FoldTitle(std::string_view utf8);

// Every word a title may be under `rules`, folded, with its member.
class CTitleWords {
 public:
  explicit CTitleWords(const CountryRules& rules);
  // The index in RecordMembers() of the member `utf8` names, or -1.
  int MemberOf(std::string_view utf8) const;

 private:
  struct Word {
    std::string folded;
    int member;
  };
  void Add(std::string_view utf8, int member);
  std::vector<Word> m_words;
};

// Columns mapped by hand ("plu=PLU,price=Cena s DPH,3=name"): each member
// with a source column by title or by position.
struct ColumnChoice {
  struct Pick {
    int member;              // in RecordMembers(); -1: the column holds no field
    int position = -1;       // from 0; -1: by `title`
    std::string title = {};  // UTF-8
  };
  std::vector<Pick> picks;
};

// Parses `text` into `*choice`; false with `*error` saying what is wrong.
// A pair is member=column or column=member; a column is a title or a
// position counted from 1.
bool ParseColumnChoice(const CTitleWords& words, std::string_view text, ColumnChoice* choice,
                       std::string* error);

// What a first line or row and a choice made of a table's columns.
struct ColumnMap {
  bool titleRow = false;            // the first line or row holds titles (not a record)
  std::vector<std::string> titles;  // each source column's title, UTF-8 (titleRow)
  std::vector<int> memberOf;        // each source column's member, -1: ignored
  std::vector<int> sourceOf;        // each layout entry's source column, -1: not in the source
  std::vector<int> missing;         // members of the layout no column holds, in layout order
  std::string problem;              // a choice that does not fit the table: why

  // Whether the columns are moved: titles or a choice were found.
  bool Active() const { return !sourceOf.empty(); }
  bool HasPluNumber() const;
  // The source columns ignored, by title ("column 7" without one).
  std::vector<std::string> IgnoredColumns() const;
};

// The map of a table whose first line or row holds `items` (UTF-8) and
// whose widest row `width` items, onto the fields of `layout`: by `choice`
// (may be null) first, then by titles; a column without a title (beyond
// the titles too) keeps the field of its place. Items count as titles when
// none is a number and enough are known words; a choice by positions alone
// maps a table without titles. Inactive when there are neither.
ColumnMap MatchColumns(const CTitleWords& words, std::span<const std::string> items,
                       std::size_t width, std::span<const ProtocolEntry> layout,
                       const ColumnChoice* choice);

// Whether `item` (without quotes and spaces) is a number as a table writes one.
bool IsNumberText(std::string_view item);

// The item of a field the source lacks: what a record with nothing gets
// there, the field's default where 0 is outside its range, else nothing.
std::string DefaultItem(const ProtocolEntry& entry);

// The text image `text` with its columns moved into the order of the CSV
// type when its first line holds titles or `choice` says so (the title line
// becomes an empty line, so that every other keeps its number); nothing
// when neither. `options` say which CSV options the user gave; the item
// separator and quotes are otherwise taken from the first line.
std::optional<std::string> ArrangeTextColumns(const CountryRules& rules, std::string_view text,
                                              const CsvOptions& options, const ColumnChoice* choice,
                                              ColumnMap* map);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_COLUMN_TITLES_H_

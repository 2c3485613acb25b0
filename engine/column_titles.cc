/*
 * Rewrites a table that stands under a row of titles, or whose columns the user picked, as the
 * same table in the field order of the CSV type. ArrangeTextColumns first turns away texts that
 * cannot qualify, then MatchColumns works out which source column feeds each layout field, and
 * every record is rebuilt from that map. Titles are recognised through CTitleWords, whose words
 * and lookups both pass through FoldTitle, so the two sides compare as plain strings.
 * ParseColumnChoice turns the user's pairs into picks, which MatchColumns places before it looks
 * at any title.
 */
#include "engine/column_titles.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "engine/catalogue.h"
#include "engine/code_page.h"
#include "engine/text_lines.h"
#include "fields/csv_item.h"
#include "fields/number_shape.h"

namespace tarvex {
namespace {

// The longest first line looked at for titles: 256 columns of long titles.
constexpr std::size_t kMaxTitleLine = 8192;

// In RecordMembers() order.
constexpr std::string_view kCaptions[] = {
    "PLU",
    "Name from",
    "Name",
    "Bar code",
    "Price",
    "Stock",
    "Flag 6",
    "Flag 7",
    "Stock in report",
    "Negative stock",
    "Fractions",
    "Sales unit",
    "VAT level",
    "Department",
    "Sale mode",
    "Price regulation",
    "Extra number",
    "Amount 22",
    "Real 23",
    "Code 24",
    "Code 25",
    "Code 26",
};
// Members find their caption by index alone, so a member added without one stops the build here.
// Only the count is checked: a new caption must also go in at the member's own place.
static_assert(std::size(kCaptions) == RecordMembers().size());

// The words people head these columns with, besides the captions.
struct UsualWords {
  // The exact name in RecordMembers(). A name not found there gives -1, and Add then drops its
  // words without a message.
  std::string_view member;
  std::string_view words;  // separated by '|'
};
constexpr UsualWords kUsualWords[] = {
    {"pluNumber", "PLU number|PLU no|PLU nr|PLU code|Item number|Item no|Article number|Number|No"},
    {"name", "Description|Item|Item name|Article|Product|Product name|Text|Designation"},
    {"barcode", "EAN|EAN code|Barcode|Bar code number|GTIN|UPC"},
    {"price", "Unit price|Sales price|Selling price|Retail price|Price incl VAT"},
    {"stock", "Quantity|Qty|Stock quantity|On hand|In stock"},
    {"department", "Dept|Department number|Group"},
    {"vatLevel", "VAT|VAT rate|Tax|Tax rate|Tax level"},
    {"salesUnit", "Unit"},
};

// Latin letters U+00C0-U+017F without their accents, in lower case ('-': none).
constexpr std::string_view kLatinBase =
    "aaaaaaaceeeeiiii"
    "dnooooo-ouuuuyts"
    "aaaaaaaceeeeiiii"
    "dnooooo-ouuuuyty"
    "aaaaaaccccccccdd"
    "ddeeeeeeeeeegggg"
    "gggghhhhiiiiiiii"
    "iiiijjkkklllllll"
    "lllnnnnnnnnnoooo"
    "oooorrrrrrssssss"
    "ssttttttuuuuuuuu"
    "uuuuwwyyyzzzzzzs";
// FoldTitle indexes this string with c - 0xC0 and no further check, so it needs one character for
// each code point in the range.
static_assert(kLatinBase.size() == 0x180 - 0xC0);

// The code point at text[*i] (advancing *i); a byte that starts no valid
// sequence is taken as itself.
char32_t NextCodePoint(std::string_view text, std::size_t* i) {
  const auto b = static_cast<unsigned char>(text[*i]);
  // The lead byte gives the sequence length; 0 stands for a continuation byte or one from 0xF8 up,
  // which is then returned as itself.
  const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (length <= 1 || *i + static_cast<std::size_t>(length) > text.size()) {
    ++*i;
    return b;
  }
  // Masks off the length bits: 0x1F, 0x0F or 0x07 stay for 2, 3 or 4 bytes. For C5 A1 this leaves
  // 5, and the loop makes (5 << 6) | 0x21 = 0x161.
  char32_t c = b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[*i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is read again as the
      // start of the next one.
      ++*i;
      return b;
    }
    c = (c << 6) | (next & 0x3F);
  }
  *i += static_cast<std::size_t>(length);
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Greek and Cyrillic capitals in lower case; other letters as they are.
char32_t LowerOther(char32_t c) {
  // Both ranges lie 0x20 below their small letters, while U+0400-U+040F lie 0x50 below theirs:
  // U+0401 becomes U+0451.
  if ((c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// A stray continuation byte, which NextCodePoint returns as itself, falls in the first range and
// so drops out of a folded title.
bool IsPunctuation(char32_t c) {
  // Symbols, currency signs, arrows and combining accents too.
  return (c >= 0x80 && c < 0xC0) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c < 0x2C00) ||
         (c >= 0x300 && c < 0x370);
}

// The result is a view into the caller's text and lives no longer than that text does.
std::string_view Trim(std::string_view item) {
  while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
  while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
  return item;
}

// The text of a module's string `id` in UTF-8; empty when it has none.
std::string ModuleStringUtf8(const CountryRules& rules, std::uint32_t id,
                             std::optional<CTextConverter>& converter) {
  // A missing string becomes an empty one, which passes the ASCII test below and is returned
  // without a converter.
  const std::string text = ModuleString(rules, id).value_or(std::string());
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return text;
  }
  // Made at the first text that needs it and kept by the caller for the next ones, so a module
  // with ASCII strings alone never creates one.
  if (!converter) converter.emplace("UTF-8", WindowsCodePageName(rules), "?");
  std::string utf8;
  converter->Convert(text, utf8);
  return utf8;
}

// Names are compared exactly, case included, unlike titles. The result is the member's place in
// RecordMembers(), the number used for members throughout.
int MemberNamed(std::string_view name) {
  const std::span<const RecordMember> members = RecordMembers();
  for (std::size_t m = 0; m < members.size(); ++m) {
    if (members[m].name == name) return static_cast<int>(m);
  }
  return -1;
}

// Calls `visit(word)` for each word of "a|b|c".
template <typename Visit>
void ForEachWord(std::string_view words, Visit visit) {
  while (!words.empty()) {
    const std::size_t bar = words.find('|');
    // An empty word, as in "a||b", is passed on too; Add drops it because it folds to nothing.
    visit(Trim(words.substr(0, bar)));
    words = bar == std::string_view::npos ? std::string_view() : words.substr(bar + 1);
  }
}

// The layout's entries up to its terminator.
std::span<const ProtocolEntry> Fields(std::span<const ProtocolEntry> layout) {
  std::size_t n = 0;
  while (n < layout.size() && layout[n].kind != kKindEnd) ++n;
  // The span views the storage of `layout`, which must outlive it. A layout without a terminator
  // is taken whole.
  return layout.first(n);
}

int EntryOfMember(std::span<const ProtocolEntry> fields, int member) {
  for (std::size_t e = 0; e < fields.size(); ++e) {
    // The first entry for a member counts. Callers pass a member of 0 or more, since -1 is no
    // field here.
    if (MemberIndexOfField(fields[e].fieldId) == member) return static_cast<int>(e);
  }
  return -1;
}

std::string MemberName(int member) {
  // Indexes without a check, so the caller must have ruled out -1.
  return std::string(RecordMembers()[static_cast<std::size_t>(member)].name);
}

}  // namespace

std::string_view MemberCaption(std::size_t index) {
  return index < std::size(kCaptions) ? kCaptions[index] : std::string_view();
}

// Makes the key that titles are compared by: "Bar code", "BARCODE" and "bar-code" all become
// "barcode". A title of punctuation alone folds to an empty string, which Add and MemberOf treat
// as no word at all.
std::string FoldTitle(std::string_view utf8) {
  std::string folded;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, &i);
    if (c < 0x80) {
      const auto a = static_cast<char>(c);
      if (a >= 'A' && a <= 'Z') folded.push_back(static_cast<char>(a - 'A' + 'a'));
      // `a` itself is never changed, so a capital handled by the line above is not added a second
      // time.
      if ((a >= 'a' && a <= 'z') || (a >= '0' && a <= '9')) folded.push_back(a);
    } else if (c >= 0xC0 && c < 0x180) {
      if (const char base = kLatinBase[c - 0xC0]; base != '-') folded.push_back(base);
    } else if (c >= 0x218 && c <= 0x21B) {
      folded.push_back(c < 0x21A ? 's' : 't');  // Romanian comma-below letters
    } else if (!IsPunctuation(c)) {
      AppendUtf8(LowerOther(c), folded);
    }
  }
  return folded;
}

// The order of the calls is the order of precedence, because Add lets the first owner of a word
// keep it: names and captions first, then the module's captions, the usual words and last the
// module's own words. A module can therefore add words but cannot move one that is already taken.
CTitleWords::CTitleWords(const CountryRules& rules) {
  const std::span<const RecordMember> members = RecordMembers();
  for (std::size_t m = 0; m < members.size(); ++m) {
    Add(members[m].name, static_cast<int>(m));
    Add(kCaptions[m], static_cast<int>(m));
  }
  std::optional<CTextConverter> converter;
  if (rules.hooks.ImportLoadString) {
    for (std::size_t m = 0; m < members.size(); ++m) {
      // A caption the module lacks comes back empty and adds nothing.
      Add(ModuleStringUtf8(rules, kMemberCaptionStringBase + static_cast<std::uint32_t>(m),
                           converter),
          static_cast<int>(m));
    }
  }
  for (const UsualWords& usual : kUsualWords) {
    const int member = MemberNamed(usual.member);
    ForEachWord(usual.words, [&](std::string_view word) { Add(word, member); });
  }
  if (!rules.hooks.ImportLoadString) return;
  // "price=Cena s DPH|Predajná cena;stock=Množstvo"
  const std::string own = ModuleStringUtf8(rules, kTitleWordsString, converter);
  std::string_view rest = own;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    // Moves on before the tests below, so that an entry skipped by `continue` is not met again.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    // The member is looked up by its exact name, not by a caption: "price=Cena" works,
    // "Price=Cena" is skipped.
    const int member = MemberNamed(Trim(entry.substr(0, equals)));
    if (member < 0) continue;
    ForEachWord(entry.substr(equals + 1), [&](std::string_view word) { Add(word, member); });
  }
}

void CTitleWords::Add(std::string_view utf8, int member) {
  std::string folded = FoldTitle(utf8);
  // An empty key would be shared by all titles made of punctuation, and -1 is what an unknown
  // member name gives.
  if (folded.empty() || member < 0) return;
  // The first member a word names keeps it.
  if (std::any_of(m_words.begin(), m_words.end(),
                  [&](const Word& w) { return w.folded == folded; })) {
    return;
  }
  m_words.push_back({std::move(folded), member});
}

int CTitleWords::MemberOf(std::string_view utf8) const {
  const std::string folded = FoldTitle(utf8);
  if (folded.empty()) return -1;
  for (const Word& word : m_words) {
    if (word.folded == folded) return word.member;
  }
  return -1;
}

// Each pair may be written either way round, so both sides are tried as a member. `*choice` is
// emptied first; after a false return it holds the pairs before the faulty one and should not be
// used.
bool ParseColumnChoice(const CTitleWords& words, std::string_view text, ColumnChoice* choice,
                       std::string* error) {
  choice->picks.clear();
  const auto position = [](std::string_view side) {
    // At most three digits count as a position, which keeps `n` below 1000 and free of overflow.
    // Anything else, "1000" included, is taken as a title.
    if (side.empty() || side.size() > 3 ||
        side.find_first_not_of("0123456789") != std::string_view::npos) {
      return -1;
    }
    int n = 0;
    for (const char c : side) n = n * 10 + (c - '0');
    return n;
  };
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view pair = Trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Lets a trailing or doubled comma pass. An empty `text` succeeds with no picks, which the
    // callers' tests treat like no choice.
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      *error = "\"" + std::string(pair) + "\" is no member=column pair";
      return false;
    }
    // A title may be quoted, as a spreadsheet quotes it.
    const auto side = [](std::string_view written) {
      written = Trim(written);
      if (written.size() >= 2 && written.front() == '"' && written.back() == '"') {
        written = Trim(written.substr(1, written.size() - 2));
      }
      return written;
    };
    const std::string_view left = side(pair.substr(0, equals));
    const std::string_view right = side(pair.substr(equals + 1));
    // The member is the side that names one; the column the other.
    int member = words.MemberOf(left);
    std::string_view column = right;
    // A number on the left is a column even if it is also a known word, so "3=name" gives member
    // name and column 3. When both sides name a member the left one wins: "EAN=price" takes the
    // bar code from the column titled "price".
    if (member < 0 || position(left) >= 0) {
      member = words.MemberOf(right);
      column = left;
    }
    if (member < 0) {
      *error = "\"" + std::string(pair) + "\" names no field of the record";
      return false;
    }
    // The member is known by now, so picks made here never carry the -1 that marks a column as
    // holding no field.
    ColumnChoice::Pick pick{member};
    if (const int at = position(column); at >= 0) {
      if (at == 0) {
        *error = "\"" + std::string(pair) + "\": columns are counted from 1";
        return false;
      }
      // Written positions count from 1, stored ones from 0: "3" becomes 2.
      pick.position = at - 1;
    } else if (column.empty()) {
      *error = "\"" + std::string(pair) + "\" names no column";
      return false;
    } else {
      pick.title = std::string(column);
    }
    choice->picks.push_back(std::move(pick));
  }
  return true;
}

bool ColumnMap::HasPluNumber() const {
  // Reads only `missing`, which MatchColumns fills at its end. On a map that is not active the
  // list is empty and the answer is true.
  return std::find(missing.begin(), missing.end(), MemberNamed("pluNumber")) == missing.end();
}

std::vector<std::string> ColumnMap::IgnoredColumns() const {
  std::vector<std::string> ignored;
  // `memberOf` may be longer than `titles`, as a pick or the place rule can reach columns beyond
  // the last title.
  for (std::size_t c = 0; c < memberOf.size(); ++c) {
    if (memberOf[c] >= 0) continue;
    const std::string title = c < titles.size() ? titles[c] : std::string();
    // A column with no title and nothing picked from it was never a column.
    if (title.empty() && titleRow) continue;
    // Columns are shown counted from 1, so index 6 without a title becomes "column 7".
    ignored.push_back(title.empty() ? "column " + std::to_string(c + 1) : title);
  }
  return ignored;
}

bool IsNumberText(std::string_view item) {
  item = Trim(item);
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
    item = Trim(item.substr(1, item.size() - 2));
  }
  // An ASCII sign at most, and digits with one decimal separator.
  const number_shape::Shape shape = number_shape::ReadShape(item);
  // The number must fill the item from its first character to its last: "-12.5" passes, "12 pcs"
  // does not. A sign that ReadShape finds elsewhere or in another form is refused.
  return shape.end == item.size() && shape.begin == 0 && shape.HasDigits() &&
         (shape.sign == number_shape::Sign::kNone || item.front() == '-' || item.front() == '+');
}

std::string DefaultItem(const ProtocolEntry& entry) {
  // The PLU number is left empty whatever its default, so that no record is given a number it did
  // not have. For other fields a minimum of 1 with default 1 gives "1", and a minimum of 0 with
  // default 5 gives nothing.
  if (entry.fieldId != kFieldPluNumber && entry.minimum > 0 && entry.defaultValue > 0) {
    return std::to_string(entry.defaultValue);
  }
  return {};
}

// Fills two tables that mirror each other, `memberOf` by source column and `sourceOf` by layout
// entry, through `take` alone. Picks go first, then known titles, then places. The map stays
// inactive on each early return, with or without a problem, because `sourceOf` is moved into it
// only at the end.
ColumnMap MatchColumns(const CTitleWords& words, std::span<const std::string> items,
                       std::size_t width, std::span<const ProtocolEntry> layout,
                       const ColumnChoice* choice) {
  ColumnMap map;
  const std::span<const ProtocolEntry> fields = Fields(layout);
  std::vector<int> memberOf(items.size(), -1);
  std::vector<int> sourceOf(fields.size(), -1);
  bool anyNumber = false;
  std::size_t filled = 0;
  std::size_t known = 0;
  for (std::size_t c = 0; c < items.size(); ++c) {
    if (Trim(items[c]).empty()) continue;
    ++filled;
    anyNumber = anyNumber || IsNumberText(items[c]);
    if (words.MemberOf(items[c]) >= 0) ++known;
  }
  // One known word suffices only if it makes up half of the filled items: one of two counts as
  // titles, one of three does not. Two known words are enough at any width, but a single number
  // rules titles out.
  bool titled = !anyNumber && (known >= 2 || (known == 1 && 2 * known >= filled));
  const bool chosen = choice && !choice->picks.empty();
  if (!titled && !chosen) return map;
  std::vector<bool> left;  // columns chosen to hold no field
  // Gives a column to a member and answers false, changing nothing, when either is already taken
  // or the layout lacks the field. A negative member reserves the column so that later steps leave
  // it alone.
  const auto take = [&](int member, std::size_t column) {
    if (column < left.size() && left[column]) return false;
    if (member < 0) {
      if (column >= left.size()) left.resize(column + 1, false);
      left[column] = true;
      return true;
    }
    const int entry = EntryOfMember(fields, member);
    if (entry < 0 || sourceOf[static_cast<std::size_t>(entry)] >= 0) return false;
    // A pick may name a column beyond the first line's items; the columns between are added as
    // ignored.
    if (column >= memberOf.size()) memberOf.resize(column + 1, -1);
    if (memberOf[column] >= 0) return false;
    sourceOf[static_cast<std::size_t>(entry)] = static_cast<int>(column);
    memberOf[column] = member;
    return true;
  };
  if (chosen) {
    for (const ColumnChoice::Pick& pick : choice->picks) {
      // For a pick by title this is -1 turned into a huge number; it is replaced below before
      // anything uses it.
      std::size_t column = static_cast<std::size_t>(pick.position);
      if (pick.position < 0) {
        const std::string wanted = FoldTitle(pick.title);
        const auto found = std::find_if(items.begin(), items.end(), [&](const std::string& item) {
          // With a number among the items the first line is a record, so no title can be found in
          // it. Of two equal titles the first column is taken.
          return !anyNumber && FoldTitle(item) == wanted;
        });
        if (found == items.end()) {
          map.problem = "no column is titled \"" + pick.title + "\"";
          return map;
        }
        titled = true;  // a column found by its title: the first line holds titles
        column = static_cast<std::size_t>(found - items.begin());
      }
      if (pick.member >= 0 && EntryOfMember(fields, pick.member) < 0) {
        map.problem = "type 9 has no field for " + MemberName(pick.member);
        return map;
      }
      if (!take(pick.member, column)) {
        map.problem = "column " + std::to_string(column + 1) +
                      (pick.member >= 0 ? " or " + MemberName(pick.member) : std::string()) +
                      " is chosen twice";
        return map;
      }
    }
  }
  if (titled) {
    for (std::size_t c = 0; c < items.size(); ++c) {
      if (c < memberOf.size() && memberOf[c] >= 0) continue;
      // The answer is ignored on purpose: under "Name;Description" both titles mean the name, the
      // first column gets it and the second stays ignored.
      if (const int member = words.MemberOf(items[c]); member >= 0) take(member, c);
    }
    // A column left without a title keeps the field of its place.
    for (std::size_t c = 0; c < std::max(width, items.size()) && c < fields.size(); ++c) {
      // Runs after the titles so that a titled column has the first claim on a field. The size
      // test comes first and guards items[c] in columns beyond the titles.
      if ((c >= items.size() || Trim(items[c]).empty()) && sourceOf[c] < 0) {
        take(MemberIndexOfField(fields[c].fieldId), c);
      }
    }
    map.titles.assign(items.begin(), items.end());
    for (std::string& title : map.titles) title = std::string(Trim(title));
  }
  map.titleRow = titled;
  for (std::size_t e = 0; e < fields.size(); ++e) {
    if (sourceOf[e] < 0) map.missing.push_back(MemberIndexOfField(fields[e].fieldId));
  }
  map.memberOf = std::move(memberOf);
  map.sourceOf = std::move(sourceOf);
  return map;
}

namespace {

// The items of the first record of `body`, as UTF-8 without their quotes.
std::vector<std::string> TitleItems(const CountryRules& rules, std::string_view record,
                                    char separator, char quote) {
  std::vector<std::string> items;
  // Judged over the whole record, so all its titles are read in one encoding; pure ASCII needs no
  // conversion.
  const bool utf8 = LooksLikeUtf8(record) || std::all_of(record.begin(), record.end(), [](char c) {
                      return static_cast<unsigned char>(c) < 0x80;
                    });
  std::optional<CTextConverter> converter;
  csv_item::ForEachItem(record, {separator, quote}, [&](const csv_item::Item& whole) {
    std::string text;
    const std::string_view item = Trim(whole.raw);
    // A quote of 0 means that items are not quoted.
    if (quote != 0 && !item.empty() && item.front() == quote) {
      csv_item::Unquote(item, csv_item::ScanQuoted(item, quote), quote, text);
    } else {
      text = std::string(item);
    }
    if (!utf8) {
      if (!converter) converter.emplace("UTF-8", WindowsCodePageName(rules), "?");
      std::string converted;
      converter->Convert(text, converted);
      text = std::move(converted);
    }
    items.push_back(std::move(text));
  });
  return items;
}

// The separator that splits `record` into more items, of ';' and ','.
char SeparatorOf(std::string_view record, char quote, char otherwise) {
  const std::size_t semicolon = csv_item::CountItems(record, {';', quote});
  const std::size_t comma = csv_item::CountItems(record, {',', quote});
  // On a tie, such as a single title with neither character, the caller's separator stands.
  return semicolon > comma ? ';' : comma > semicolon ? ',' : otherwise;
}

// The line end after `record` in `body`: CR LF, CR, LF or none.
std::string_view LineEndAfter(std::string_view body, std::string_view record) {
  // The position comes from the difference of the two pointers, so `record` must be a view into
  // `body`.
  const auto at = static_cast<std::size_t>(record.data() - body.data()) + record.size();
  if (at >= body.size()) return {};
  const std::size_t length =
      body[at] == '\r' && at + 1 < body.size() && body[at + 1] == '\n' ? 2 : 1;
  return body.substr(at, length);
}

}  // namespace

std::optional<std::string> ArrangeTextColumns(const CountryRules& rules, std::string_view text,
                                              const CsvOptions& options, const ColumnChoice* choice,
                                              ColumnMap* map) {
  *map = {};
  const bool bom = text.starts_with(kUtf8Bom);
  // Left in place, the mark would become part of the first item.
  const std::string_view body = bom ? text.substr(kUtf8Bom.size()) : text;
  const bool chosen = choice && !choice->picks.empty();
  // Only a short first line of printable text can hold titles; a register
  // image stops this at its first control byte or at the limit.
  const std::string_view head = body.substr(0, std::min(body.size(), kMaxTitleLine + 1));
  const std::size_t stop = static_cast<std::size_t>(
      std::find_if(head.begin(), head.end(),
                   [](char c) { return c != '\t' && c >= 0 && c < 0x20; }) -
      head.begin());
  const bool lineEnds = stop < head.size() && (head[stop] == '\r' || head[stop] == '\n');
  // Stopped by another control byte or by the limit. A text that ends without a line end passes.
  if (!lineEnds && stop < body.size()) return std::nullopt;
  const std::string_view line = head.substr(0, stop);
  if (line.empty() && !chosen) return std::nullopt;
  const char quote = options.IsGiven(CsvOptions::kStringSeparatorGiven)
                         ? static_cast<char>(options.stringSeparator)
                         : '"';
  const char separator = options.IsGiven(CsvOptions::kItemSeparatorGiven)
                             ? static_cast<char>(options.itemSeparator)
                             : SeparatorOf(line, quote, static_cast<char>(options.itemSeparator));
  // A record starts with its PLU number: most files are settled here.
  if (!chosen) {
    if (IsNumberText(csv_item::NextItem(line, 0, {separator, quote}).raw)) return std::nullopt;
  }
  const auto image = std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
  CRecordCursor cursor(image, separator, quote);
  std::string_view record;
  cursor.Next(&record);
  const std::vector<ProtocolEntry> layout = LayoutOf(rules, kCsvType);
  const std::span<const ProtocolEntry> fields = Fields(layout);
  // The widest row: columns beyond the titles keep the fields of their places.
  std::size_t width = 0;
  // Begins with the second record; MatchColumns itself takes the larger of `width` and the number
  // of titles.
  for (std::string_view row = record; cursor.Next(&row);) {
    width = std::max(width, csv_item::CountItems(row, {separator, quote}));
  }
  *map = MatchColumns(CTitleWords(rules), TitleItems(rules, record, separator, quote), width,
                      layout, choice);
  // A choice that does not fit also ends here, so the caller must look at map->problem to tell it
  // from a text with nothing to move.
  if (!map->Active()) return std::nullopt;

  std::vector<std::string> defaults;
  for (const ProtocolEntry& entry : fields) defaults.push_back(DefaultItem(entry));
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  if (bom) out.append(kUtf8Bom);
  std::vector<std::string_view> items;
  // The first cursor has run to the end while measuring, so the rewrite starts a new one.
  CRecordCursor records(image, separator, quote);
  for (bool first = true; records.Next(&record); first = false) {
    const std::string_view end = LineEndAfter(body, record);
    const bool blank = std::all_of(record.begin(), record.end(),
                                   [&](char c) { return csv_item::IsEmptyRowByte(c, separator); });
    // The title line stays a line, an empty one, which the CSV reader skips.
    if (blank || (first && map->titleRow)) {
      if (!(first && map->titleRow)) out.append(record);
      out.append(end);
      continue;
    }
    items.clear();
    // Raw items keep their quotes, so they can be copied out without quoting them again.
    csv_item::ForEachItem(record, {separator, quote},
                          [&items](const csv_item::Item& item) { items.push_back(item.raw); });
    for (std::size_t e = 0; e < fields.size(); ++e) {
      if (e > 0) out.push_back(separator);
      // With fields PLU, name, price and titles "Price;PLU", `sourceOf` is {1, -1, 0}: the row
      // "2.50;7" becomes "7;;2.50" when the name has no default.
      const int column = map->sourceOf[e];
      if (column < 0) {
        out.append(defaults[e]);
      } else if (static_cast<std::size_t>(column) < items.size()) {
        out.append(items[static_cast<std::size_t>(column)]);
      }
    }
    out.append(end);
  }
  return out;
}

}  // namespace tarvex

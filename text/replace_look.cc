/*
 * Reads the old and the new bytes as tables of one type, compares them record by record and
 * searches the differences for patterns that an ordinary edit would hardly leave.
 * LookAtReplacement fills the diff first, then the count of changes per field, and only then runs
 * FindDamage, which depends on both. The resulting ReplaceLook feeds the two text functions and
 * the CLookBeforeReplace check, which allows or refuses the replacement. If either side cannot be
 * read as such a table, the look stays marked as not compared and carries no signs.
 */
#include "text/replace_look.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/type_bids.h"
#include "workbook/format_job.h"
#include "workbook/workbook_format.h"

namespace tarvex {

namespace {

// A pattern of damage needs this many items, or every item of a smaller
// table: one price raised tenfold is an edit.
constexpr std::size_t kLeastItemsScaled = 3;

// A value as a table shows it, as a number, and the unit of its last digit.
struct ShownNumber {
  double value = 0;
  double unit = 1;
};

// Drops commas and spaces, then requires strtod to consume all that is left, so an empty cell or
// one with other text yields nothing. The unit comes from the digits after the point: "1,234.50"
// gives the value 1234.5 and the unit 0.01.
std::optional<ShownNumber> NumberOf(const std::string& shown) {
  std::string digits;
  for (const char c : shown) {
    if (c != ',' && c != ' ') digits += c;
  }
  if (digits.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  if (end != digits.c_str() + digits.size()) return std::nullopt;
  const std::size_t dot = digits.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(digits.size() - dot - 1);
  return ShownNumber{value, std::pow(10.0, -decimals)};
}

// Whether `b` is `a` times `factor`, within the rounding of the side shown
// with fewer digits.
bool Scaled(const ShownNumber& a, const ShownNumber& b, double factor) {
  // Zero stays zero under every factor, so it is no evidence of scaling.
  if (a.value == 0 || b.value == 0) return false;
  const double expected = a.value * factor;
  // Half of the coarser last digit is allowed, with a small relative floor for floating-point
  // error. For 1.99 divided by 10, 0.199 is expected; a shown 0.20 has the unit 0.01, so the
  // tolerance is 0.005 and the difference of 0.001 passes.
  const double tolerance = std::max({std::abs(expected) * 1e-6, a.unit * factor, b.unit}) / 2;
  return std::abs(b.value - expected) <= tolerance;
}

// Leaves out members whose numbers or texts identify or describe an item, where a power of ten
// would mean nothing.
bool NumericMember(const RecordMember& member) {
  switch (member.rule) {
    case MemberRule::kPlain:
    case MemberRule::kLow32:
    case MemberRule::kPrice:
    case MemberRule::kStock:
    case MemberRule::kReal: return true;
    default: return false;
  }
}

// The power of ten (10 to 1000, negative: divided) by which most changes
// of `member` scale its value; 0 when none does. `*items` counts them.
int ScaleOf(const TableDiff& diff, const RecordMember& member, std::size_t changed,
            std::size_t* items) {
  static constexpr int kFactors[] = {10, 100, 1000, -10, -100, -1000};
  for (const int factor : kFactors) {
    // A negative factor stands for division: -10 gives 0.1.
    const double by = factor > 0 ? factor : -1.0 / factor;
    std::size_t count = 0;
    for (const RecordChange& change : diff.changed) {
      for (const FieldChange& f : change.fields) {
        // Members are compared by address, which works because the caller's pointers and those in
        // the diff refer to the same RecordMembers() entries.
        if (f.member != &member) continue;
        const std::optional<ShownNumber> a = NumberOf(f.a);
        const std::optional<ShownNumber> b = NumberOf(f.b);
        if (a && b && Scaled(*a, *b, by)) ++count;
      }
    }
    // A strict majority is needed: 3 of 4 changes are enough, 2 of 4 are not. `*items` is written
    // only here, so the caller has to initialise it.
    if (count * 2 > changed) {
      *items = count;
      return factor;
    }
  }
  return 0;
}

// The characters of UTF-8 `text`, each its bytes.
std::vector<std::string_view> Characters(std::string_view text) {
  // The views point into `text`, which must outlive them. Bytes of the form 10xxxxxx join the
  // character before them; since each step takes at least one byte, malformed input still ends the
  // loop.
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    while (i + length < text.size() &&
           (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// Whether `now` is `was` with characters beyond ASCII turned into '?': the
// letters a code page without them lost, which no one edits on purpose.
bool LettersTurnedIntoMarks(std::string_view was, std::string_view now) {
  const std::vector<std::string_view> a = Characters(was);
  const std::vector<std::string_view> b = Characters(now);
  // Counting characters rather than bytes lets a two-byte letter line up with the single '?' that
  // replaced it.
  if (a.size() != b.size()) return false;
  bool lost = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    // Any other difference means the text was edited: "Käse" to "K?se" counts as lost letters, but
    // "Käse" to "K?sa" does not. Identical texts return false as well, since nothing was lost.
    if (b[i] != "?" || a[i].size() < 2) return false;
    lost = true;
  }
  return lost;
}

void FindDamage(ReplaceLook& look) {
  const TableDiff& diff = look.diff;
  // Padding records are not items and would distort the shares below.
  const std::size_t oldItems = diff.recordsA - diff.paddingA;
  // The min keeps the unsigned subtraction from wrapping around.
  const std::size_t inBoth = oldItems - std::min(oldItems, diff.onlyInA.size());
  for (const auto& [member, changed] : look.changedFields) {
    if (!NumericMember(*member)) continue;
    std::size_t items = 0;
    const int factor = ScaleOf(diff, *member, changed, &items);
    // With two items in both tables the threshold falls from 3 to 2, so both must be scaled.
    if (factor != 0 && items >= std::min(kLeastItemsScaled, inBoth)) {
      look.damage.push_back({DamageSign::Kind::kScaled, member, factor, items, inBoth});
    }
  }
  // More than a fifth must be gone: of 100 old items, 20 pass and 21 are reported. This sign is
  // measured against all old items, the others against those in both tables.
  if (diff.onlyInA.size() * 5 > oldItems) {
    look.damage.push_back(
        {DamageSign::Kind::kItemsGone, nullptr, 0, diff.onlyInA.size(), oldItems});
  }
  for (const auto& [member, changed] : look.changedFields) {
    // One unchanged name is enough to rule this out, and a table with a single common item is
    // never reported, as renaming one item is an ordinary edit.
    if (member->rule == MemberRule::kName && inBoth >= 2 && changed == inBoth) {
      look.damage.push_back({DamageSign::Kind::kNamesChanged, member, 0, changed, inBoth});
    }
  }
  std::size_t lettersLost = 0;
  for (const RecordChange& change : diff.changed) {
    // Adds at most one per record, however many of its texts lost letters.
    lettersLost +=
        std::any_of(change.fields.begin(), change.fields.end(), [](const FieldChange& f) {
          return f.member->kind == MemberKind::kText && LettersTurnedIntoMarks(f.a, f.b);
        });
  }
  if (lettersLost > 0) {
    look.damage.push_back({DamageSign::Kind::kLettersLost, nullptr, 0, lettersLost, inBoth});
  }
}

// The file read as `type`, when it is a table of that type: recognised
// confidently, and by no other type better.
std::optional<DiffSource> TableOf(const SourceFile& file, int type) {
  const SourceAnalysis& analysis = file.analysis;
  if (analysis.status != SourceStatus::kImage && analysis.status != SourceStatus::kOrvikB) {
    return std::nullopt;
  }
  // A workbook type needs a workbook and every other type needs a file that is none; the next
  // check tells the two workbook types apart.
  if ((type == kXlsxType || type == kOdsType) != file.IsWorkbook()) return std::nullopt;
  if (file.IsWorkbook() && file.workbookType != type) return std::nullopt;
  const int reading = file.ReadingType(type);
  const SourceTypeMatch* match = analysis.MatchOf(reading);
  const SourceTypeMatch* best = analysis.Best();
  // Only a strictly better match elsewhere disqualifies the file; a tie still counts as this type.
  if (!match || match->confidence < kConfidentBid ||
      (best && best->confidence > match->confidence)) {
    return std::nullopt;
  }
  return DiffSourceOf(analysis, reading);
}

std::string Count(std::size_t n) { return std::to_string(n); }

}  // namespace

ReplaceLook LookAtReplacement(const CountryRules& rules, int type,
                              std::span<const std::uint8_t> old,
                              std::span<const std::uint8_t> replacement, const CsvOptions& options,
                              std::string_view fileName) {
  ReplaceLook look;
  // Leaves before any analysis, so `compared` is still false; a file of exactly the maximum size
  // is still read.
  if (old.size() > kMaxSourceSize || replacement.size() > kMaxSourceSize) return look;
  // Both sides are analysed with the same options and file name, so that differences come from the
  // bytes and not from how they were read.
  const SourceFile oldFile = AnalyseSourceBytes(rules, old, options, -1, fileName);
  const SourceFile newFile = AnalyseSourceBytes(rules, replacement, options, -1, fileName);
  const std::optional<DiffSource> a = TableOf(oldFile, type);
  const std::optional<DiffSource> b = TableOf(newFile, type);
  if (!a || !b) return look;
  look.compared = true;
  look.diff = DiffTables(rules, *a, *b, false);
  // Walking RecordMembers() gives the fields their fixed order, and fields without changes are
  // left out, so FindDamage never sees a count of zero.
  for (const RecordMember& member : RecordMembers()) {
    std::size_t count = 0;
    for (const RecordChange& change : look.diff.changed) {
      for (const FieldChange& f : change.fields) count += f.member == &member;
    }
    if (count > 0) look.changedFields.emplace_back(&member, count);
  }
  FindDamage(look);
  return look;
}

std::string LookSummary(const CTextSource& texts, const ReplaceLook& look) {
  // Side B is the new table, so items only in B were added and those only in A were removed.
  std::string summary = FormatText(
      texts(kStrLookSummary), {Count(look.diff.onlyInB.size()), Count(look.diff.onlyInA.size()),
                               Count(look.diff.changed.size())});
  for (std::size_t i = 0; i < look.changedFields.size(); ++i) {
    summary += (i == 0 ? ": " : ", ") + texts.Member(*look.changedFields[i].first) + " " +
               Count(look.changedFields[i].second);
  }
  return summary;
}

std::string DamageText(const CTextSource& texts, const ReplaceLook& look) {
  std::string text;
  for (const DamageSign& sign : look.damage) {
    if (!text.empty()) text += "; ";
    // `member` is dereferenced only for kScaled, because signs about whole items or lost letters
    // carry a null one.
    switch (sign.kind) {
      case DamageSign::Kind::kScaled:
        // The sign of `factor` picks the wording, so the number itself is printed without it. The
        // likely cause follows: 1000 points to a thousands separator, 10 or 100 to dropped
        // decimals, a negative factor to too many decimals.
        text += FormatText(texts(sign.factor > 0 ? kStrLookScaledUp : kStrLookScaledDown),
                           {texts.Member(*sign.member), Count(std::abs(sign.factor)),
                            Count(sign.items), Count(sign.of)}) +
                ": " +
                texts(sign.factor == 1000 ? kStrLookThousandsSeparator
                      : sign.factor > 0   ? kStrLookDecimalsDropped
                                          : kStrLookTooManyDecimals);
        break;
      case DamageSign::Kind::kItemsGone:
        text += FormatText(texts(kStrLookItemsGone), {Count(sign.items), Count(sign.of)});
        break;
      case DamageSign::Kind::kNamesChanged:
        text += FormatText(texts(kStrLookNamesChanged), {Count(sign.items)});
        break;
      case DamageSign::Kind::kLettersLost:
        text += FormatText(texts(kStrLookLettersLost), {Count(sign.items)});
        break;
    }
  }
  return text;
}

// The rules are held by reference and must outlive this object.
CLookBeforeReplace::CLookBeforeReplace(const CountryRules& rules, int type, CsvOptions options,
                                       bool acceptChanges,
                                       std::function<bool(const ReplaceLook&)> confirm)
    : m_rules(rules),
      m_type(type),
      m_options(options),
      m_acceptChanges(acceptChanges),
      m_confirm(std::move(confirm)) {}

bool CLookBeforeReplace::MayReplace(const std::string& path, std::span<const std::uint8_t> old,
                                    std::span<const std::uint8_t> replacement,
                                    std::string* reason) {
  // Kept before any decision, so Look() can show the comparison after a refusal too.
  m_look = LookAtReplacement(m_rules, m_type, old, replacement, m_options, path);
  // A set `confirm` has the last word: neither the damage signs nor m_acceptChanges are consulted.
  // It is also asked when nothing was compared, so it has to look at `compared` itself.
  if (m_confirm) {
    if (m_confirm(m_look)) return true;
    *reason = "not replaced";
    return false;
  }
  if (m_look.compared && m_look.LooksDamaged() && !m_acceptChanges) {
    *reason = DamageText(CTextSource::Program(), m_look);
    return false;
  }
  // Reached without a `confirm` when nothing was compared, no sign was found or the changes were
  // accepted; `*reason` is then left untouched.
  return true;
}

}  // namespace tarvex

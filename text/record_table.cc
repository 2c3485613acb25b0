#include "text/record_table.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/catalogue.h"
#include "engine/code_page.h"
#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "text/loss_report_text.h"
#include "text/record_text.h"
#include "text/text_encoding.h"

namespace tarvex {

TextTable RecordPreview(const CountryRules& rules, int type, std::span<const std::uint8_t> image,
                        const CsvOptions& options, std::size_t limit) {
  TextTable table;
  const std::vector<ProtocolEntry> layout = SourceLayoutOf(rules, type, image);
  std::vector<const RecordMember*> columns;
  for (const RecordMember& member : RecordMembers()) {
    if (member.ids[0] == 0) continue;
    if (layout.empty() || Carries(layout, member)) columns.push_back(&member);
  }
  for (const RecordMember* member : columns) {
    table.columns.emplace_back(member->name);
    table.numeric.push_back(member->kind != MemberKind::kText);
  }
  auto source = CPLUTable::OpenSource(rules, type, image, TextOptions::ForSource(options));
  PLURecord record{};
  while (table.rows.size() < limit && source->ReadRecord(record) == kRecordMoved) {
    std::vector<std::string>& row = table.rows.emplace_back();
    for (const RecordMember* member : columns) {
      row.push_back(MemberDisplay(rules, record, *member, options.DecimalCount()));
    }
  }
  return table;
}

namespace {

// The width of the text field that writes `member` in the destination's layout, or 0.
unsigned TextWidth(const std::vector<ProtocolEntry>& layout, const RecordMember& member) {
  for (const ProtocolEntry& entry : layout) {
    if (entry.kind == kKindEnd) break;
    for (const std::int8_t id : member.ids) {
      if (id != 0 && id == entry.fieldId) return entry.width;
    }
  }
  return 0;
}

// The DOS code page of a built-in pair of the character map; empty for a
// module's own map.
std::string DosCodePageName(int selector) {
  static constexpr const char* kNames[] = {"", "CP852", "CP850", "CP775", "CP855", "CP866"};
  return selector > 0 && selector < static_cast<int>(std::size(kNames)) ? kNames[selector] : "";
}

// Why a name lost characters: the destination's names are on the other
// side of the character map than the record's, and that side has no
// counterpart for its first such character.
std::string WhyUnmappable(const CountryRules& rules, const CTextSource& texts,
                          const std::vector<ProtocolEntry>& layout, int type,
                          const PLURecord& before) {
  const auto entry = std::find_if(layout.begin(), layout.end(), [](const ProtocolEntry& e) {
    return e.kind != kKindEnd && e.fieldId == kFieldName;
  });
  if (entry == layout.end()) return {};
  const bool toDos = entry->kind == kKindDosText;
  // A Windows name into a register's DOS characters, or a DOS one out of them.
  if (!toDos && before.nameFromKind3 == 0) return {};
  const std::string dosPage = DosCodePageName(rules.charMap.Selector());
  const std::string page = toDos ? dosPage : WindowsCodePageName(rules);
  const std::string typeText = std::to_string(type);
  if (page.empty()) return FormatText(texts(kStrWhyNamesIn), {typeText, texts(kStrDosCharacters)});
  for (const std::uint8_t byte : before.name) {
    if (byte == 0) break;
    if (!rules.charMap.Unmappable(byte, !toDos)) continue;
    std::string character;
    if (!toDos) {
      CTextConverter toUtf8("UTF-8", dosPage, "");
      if (!dosPage.empty()) toUtf8.Convert(std::string(1, static_cast<char>(byte)), character);
    } else {
      character = WindowsTextToUtf8(rules, std::string(1, static_cast<char>(byte)));
    }
    if (!character.empty()) return FormatText(texts(kStrWhyNoCharacter), {page, character});
    break;
  }
  return FormatText(texts(kStrWhyNamesIn), {typeText, page});
}

// Why the destination changed a value, as far as its shown texts tell:
// a text cut at its field's width, a name in a code page without some of
// its characters, a negative number kept as none, a number held to its
// field's range, decimals the field does not keep.
std::string WhyChanged(const CountryRules& rules, const CTextSource& texts,
                       const std::vector<ProtocolEntry>& layout, int type, const LossEvent& event,
                       const std::string& before, const std::string& after) {
  const std::string typeText = std::to_string(type);
  if (event.kind == LossEvent::kUnmappable) {
    return WhyUnmappable(rules, texts, layout, type, event.before);
  }
  if (event.kind == LossEvent::kCut) {
    const unsigned width = TextWidth(layout, *event.member);
    return width == 0
               ? std::string()
               : FormatText(texts(kStrWhyKeepsCharacters), {typeText, std::to_string(width)});
  }
  if (event.kind != LossEvent::kChanged || event.member->kind == MemberKind::kText) return {};
  char* end = nullptr;
  const double was = std::strtod(before.c_str(), &end);
  if (end == before.c_str()) return {};
  const double is = std::strtod(after.c_str(), &end);
  if (end == after.c_str()) return {};
  if (was < 0 && is >= 0) return FormatText(texts(kStrWhyNoNegative), {typeText});
  if (is < was) return FormatText(texts(kStrWhyAtMost), {typeText, after});
  if (is > was) return FormatText(texts(kStrWhyAtLeast), {typeText, after});
  return FormatText(texts(kStrWhyFewerDecimals), {typeText});
}

}  // namespace

TextTable LossTable(const CountryRules& rules, const LossReport& report, int priceDecimals) {
  const CTextSource texts = CTextSource::Country(rules);
  const std::vector<ProtocolEntry> layout =
      report.destinationType >= 0 && report.destinationType < kConversionTypeCount
          ? LayoutOf(rules, report.destinationType)
          : std::vector<ProtocolEntry>{};
  TextTable table;
  table.columns = {texts(kStrRecordColumn), texts(kStrPluColumn),    texts(kStrLossFieldColumn),
                   texts(kStrKindColumn),   texts(kStrBeforeColumn), texts(kStrAfterColumn),
                   texts(kStrWhyColumn)};
  table.numeric = {true, true, false, false, false, false, false};
  const std::string wholeLine = texts(kStrWholeLine);
  for (const LossEvent& event : report.events) {
    std::vector<std::string>& row = table.rows.emplace_back();
    row.push_back(std::to_string(event.record));
    row.push_back(std::to_string(event.pluNumber));
    row.push_back(event.member ? texts.Member(*event.member) : wholeLine);
    row.push_back(LossKindText(texts, event.kind));
    if (event.member && IsReadingKind(event.kind)) {
      // What the file holds, what was read from it (a check changes
      // nothing), and why.
      row.push_back(EventLineUtf8(rules, event));
      row.push_back(IsIdentityKind(event.kind)
                        ? std::string()
                        : MemberDisplay(rules, event.after, *event.member, priceDecimals));
      row.push_back(LossDetailText(texts, event.detail));
    } else if (event.member) {
      row.push_back(MemberDisplay(rules, event.before, *event.member, priceDecimals));
      row.push_back(MemberDisplay(rules, event.after, *event.member, priceDecimals));
      row.push_back(
          WhyChanged(rules, texts, layout, report.destinationType, event, row[4], row[5]));
    } else {
      row.push_back(EventLineUtf8(rules, event));
      row.push_back({});
      row.push_back(LossDetailText(texts, event.detail));
    }
    row.resize(table.columns.size());
  }
  for (const DroppedMember& d : report.dropped) {
    table.rows.push_back(
        {"", "", texts.Member(*d.member),
         FormatText(texts(kStrNotCarried), {std::to_string(report.destinationType)}),
         FormatText(texts(kStrValues), {WithThousands(d.values)}), "", ""});
  }
  for (const OrvikBUnreadField& f : report.unreadFields) {
    table.rows.push_back({"", "", UnreadFieldText(texts, f.field),
                          UnreadWhyText(texts, f.field.why),
                          FormatText(texts(kStrValues), {WithThousands(f.values)}), "", ""});
  }
  return table;
}

std::string WithThousands(std::uint64_t value) {
  // Built forwards: a comma before every group of three from the right.
  const std::string digits = std::to_string(value);
  std::string text;
  text.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The digits still to come decide: in 1234567 a comma falls before index 1 (six left) and
    // index 4 (three left), giving 1,234,567. The test for i > 0 keeps 123456 from starting with a
    // comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace tarvex

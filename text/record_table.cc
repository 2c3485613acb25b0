#include "text/record_table.h"

#include <cstdlib>

#include "engine/catalogue.h"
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

// Why the destination changed a value, as far as its shown texts tell:
// a text cut at its field's width, a negative number kept as none, a
// number held to its field's range, decimals the field does not keep.
std::string WhyChanged(const CTextSource& texts, const std::vector<ProtocolEntry>& layout, int type,
                       const LossEvent& event, const std::string& before,
                       const std::string& after) {
  const std::string typeText = std::to_string(type);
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
      row.push_back(WhyChanged(texts, layout, report.destinationType, event, row[4], row[5]));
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
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace tarvex

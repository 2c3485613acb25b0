/*
 * Turns what a conversion lost into words, either as short English lines, one per group or dropped
 * member, or as a JSON document that lists the events one by one. Both are built from small
 * functions that pick a string id from an enum value or a detail and let FormatText fill in the
 * numbers. Those functions take a CTextSource, so they can also speak the country module's
 * language, while the summary and the JSON ask for the program's own English. Text taken from a
 * file is brought to UTF-8 before it enters the JSON.
 */
#include "text/loss_report_text.h"

#include <utility>

#include "text/json_output.h"
#include "text/record_text.h"
#include "text/text_encoding.h"

namespace tarvex {

// The event says which encoding its line is in. A DOS-side line needs two steps, first to the
// Windows code page and then to UTF-8; a line that is UTF-8 already must skip both, or its
// non-ASCII letters would be converted twice.
std::string EventLineUtf8(const CountryRules& rules, const LossEvent& event) {
  switch (event.lineText) {
    case LossEvent::LineText::kUtf8: return event.line;
    case LossEvent::LineText::kDosSide:
      return WindowsTextToUtf8(rules, rules.charMap.ToWindows(event.line));
    case LossEvent::LineText::kCodePage: break;
  }
  return WindowsTextToUtf8(rules, event.line);
}

// The id is the base plus the enumerator's number, so kind 3 reads text 6143. The order of
// LossEvent::Kind and of the texts must therefore stay in step, and 6160 already belongs to
// another text.
std::string LossKindText(const CTextSource& texts, LossEvent::Kind kind) {
  return texts(kStrLossKindBase + static_cast<std::uint32_t>(kind));
}

std::string LossDetailText(const CTextSource& texts, const LossDetail& detail) {
  const std::vector<std::string>& v = detail.values;
  // A detail with fewer values than its text has placeholders yields empty text instead of reading
  // past the end. The views point into `detail.values`, which outlives every use here.
  const auto value = [&v](std::size_t i) { return i < v.size() ? std::string_view(v[i]) : ""; };
  switch (detail.what) {
    case LossDetail::kNone: return {};
    case LossDetail::kLineItems:
      // The second value picks the singular text, compared as a string.
      return FormatText(texts(value(1) == "1" ? kStrDetailLineOneItem : kStrDetailLineItems),
                        {value(0), value(1), value(2), value(3)});
    case LossDetail::kNotWritten: return texts(kStrDetailNotWritten);
    case LossDetail::kNotInCodePage:
      return FormatText(
          texts(value(0) == "1" ? kStrDetailOneNotInCodePage : kStrDetailNotInCodePage),
          {value(0), value(1)});
    case LossDetail::kByteOrderMark: return FormatText(texts(kStrDetailByteOrderMark), {value(0)});
    case LossDetail::kLooksLikeUtf8: return FormatText(texts(kStrDetailLooksLikeUtf8), {value(0)});
    case LossDetail::kLostLetters:
      return FormatText(texts(value(0) == "1" ? kStrDetailOneLostLetter : kStrDetailLostLetters),
                        {value(0)});
    case LossDetail::kAlsoRecord: return FormatText(texts(kStrDetailAlsoRecord), {value(0)});
    case LossDetail::kAlsoRecordPlu:
      return FormatText(texts(kStrDetailAlsoRecordPlu), {value(0), value(1)});
    case LossDetail::kCheckDigit:
      return FormatText(texts(kStrDetailCheckDigit), {value(0), value(1)});
  }
  return {};
}

std::string UnreadFieldText(const CTextSource& texts, const OrvikBFieldNotRead& field) {
  const OrvikBDescriptor& d = field.descriptor;
  // The argument order is fixed by the placeholders: position, id, type code, size.
  return FormatText(texts(kStrHeaderField), {std::to_string(field.position), std::to_string(d.id),
                                             std::to_string(d.typeCode), std::to_string(d.size)});
}

std::string UnreadWhyText(const CTextSource& texts, OrvikBFieldNotRead::Why why) {
  return texts(kStrFieldNotReadBase + static_cast<std::uint32_t>(why));
}

// The sum has room for offsets 0 to 6 only, since 6077 is another text, so UTF-16 has to be picked
// out before it is added to the base.
std::string FoundOptionText(const CTextSource& texts, const FoundOption& found) {
  // The options that came first have their texts in a row; UTF-16 came later.
  const std::string text =
      found.what == FoundOption::kEncodingUtf16
          ? texts(kStrFoundUtf16)
          : texts(kStrFoundOptionBase + static_cast<std::uint32_t>(found.what));
  return found.what == FoundOption::kDecimals ? FormatText(text, {std::to_string(found.decimals)})
                                              : text;
}

// With a count of 3 and the numbers 5 and 8 kept, a line ends its list as "in 3 records (PLU 5, 8,
// ...)".
std::vector<std::string> LossSummary(const LossReport& report) {
  std::vector<std::string> lines;
  for (const LossGroup& group : report.groups) {
    const CTextSource texts = CTextSource::Program();
    const std::string kind = LossKindText(texts, group.kind);
    std::string line =
        (group.member ? std::string(group.member->name) + " " + kind : "line: " + kind) + " in " +
        std::to_string(group.count) + " record" + (group.count == 1 ? "" : "s") + " (PLU ";
    for (std::size_t i = 0; i < group.firstPlus.size(); ++i) {
      line += (i ? ", " : "") + std::to_string(group.firstPlus[i]);
    }
    // The dots appear when the group counts more records than it kept PLU numbers for.
    line += group.count > group.firstPlus.size() ? ", ...)" : ")";
    if (!group.detail.empty()) {
      // The group keeps one detail, so with several records it is marked as the first one's.
      line += (group.count == 1 ? ": " : ", first: ") + LossDetailText(texts, group.detail);
    }
    lines.push_back(line);
  }
  for (const DroppedMember& d : report.dropped) {
    lines.push_back(std::string(d.member->name) + ": not carried by type " +
                    std::to_string(report.destinationType) + ", " + std::to_string(d.values) +
                    " value" + (d.values == 1 ? "" : "s"));
  }
  return lines;
}

// Every event gets the keys "field", "kind", "before" and "after", whichever branch fills them;
// "detail" is added only where there is one.
nlohmann::ordered_json LossReportJson(const CountryRules& rules, const LossReport& report) {
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (const LossEvent& event : report.events) {
    nlohmann::ordered_json item = {{"record", event.record}, {"pluNumber", event.pluNumber}};
    if (event.member && IsReadingKind(event.kind)) {
      // The item as the file holds it, and the value read from it.
      item["field"] = event.member->name;
      item["kind"] = LossKindText(CTextSource::Program(), event.kind);
      item["before"] = EventLineUtf8(rules, event);
      item["after"] = MemberJson(rules, event.after, *event.member, report.priceDecimals);
    } else if (event.member) {
      item["field"] = event.member->name;
      item["kind"] = LossKindText(CTextSource::Program(), event.kind);
      item["before"] = MemberJson(rules, event.before, *event.member, report.priceDecimals);
      item["after"] = MemberJson(rules, event.after, *event.member, report.priceDecimals);
    } else {
      // An event without a member concerns a whole line, so there is no field and no value
      // afterwards: both are null, and "before" holds the line.
      item["field"] = nullptr;
      item["kind"] = LossKindText(CTextSource::Program(), event.kind);
      item["before"] = EventLineUtf8(rules, event);
      item["after"] = nullptr;
    }
    if (!event.detail.empty())
      item["detail"] = LossDetailText(CTextSource::Program(), event.detail);
    events.push_back(std::move(item));
  }
  nlohmann::ordered_json dropped = nlohmann::ordered_json::array();
  for (const DroppedMember& d : report.dropped) {
    dropped.push_back({{"field", d.member->name}, {"values", d.values}});
  }
  nlohmann::ordered_json json = JsonDocument({{"sourceType", report.sourceType},
                                              {"destinationType", report.destinationType},
                                              {"recordsRead", report.recordsRead},
                                              {"recordsWritten", report.recordsWritten},
                                              {"paddingRecords", report.paddingRecords},
                                              {"events", std::move(events)}});
  // Only a report that could not keep every event says how many it left out.
  if (report.eventsNotKept > 0) json["eventsNotKept"] = report.eventsNotKept;
  // Written even when empty, unlike the optional keys around it. The JSON keeps insertion order,
  // so moving these statements changes the order of the keys in the output.
  json["droppedFields"] = std::move(dropped);
  if (!report.unreadFields.empty()) {
    nlohmann::ordered_json unread = nlohmann::ordered_json::array();
    for (const OrvikBUnreadField& f : report.unreadFields) {
      unread.push_back({{"position", f.field.position},
                        {"id", f.field.descriptor.id},
                        {"typeCode", f.field.descriptor.typeCode},
                        {"size", f.field.descriptor.size},
                        {"why", UnreadWhyText(CTextSource::Program(), f.field.why)},
                        {"values", f.values}});
    }
    json["fieldsNotRead"] = std::move(unread);
  }
  // Only a source of titled columns says which it ignored and which it lacked.
  if (!report.ignoredColumns.empty()) json["ignoredColumns"] = report.ignoredColumns;
  if (!report.notInSource.empty()) {
    nlohmann::ordered_json missing = nlohmann::ordered_json::array();
    for (const RecordMember* member : report.notInSource) missing.push_back(member->name);
    json["notInSource"] = std::move(missing);
  }
  return json;
}

std::string JsonText(const nlohmann::ordered_json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tarvex

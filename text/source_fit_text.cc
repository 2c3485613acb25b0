/*
 * Puts into words why a source was not read. UnreadText picks a template by the kind of reason and
 * fills it with the reason's numbers; for a closest fit it goes on through ClosestFitText to
 * LineProblemText, which callers can also use alone for a single line. An item quoted from the
 * source passes through ShownItem, which shortens it and converts it to UTF-8. No state is kept
 * between calls.
 */
#include "text/source_fit_text.h"

#include <string_view>
#include <vector>

#include "engine/text_lines.h"
#include "text/record_table.h"
#include "text/text_encoding.h"
#include "workbook/workbook_format.h"

namespace tarvex {
namespace {

// An item shown in a message: enough of it to recognise, quoted.
constexpr std::size_t kShownItemBytes = 40;

std::string ShownItem(const CountryRules& rules, std::string_view item) {
  // An item of exactly 40 bytes is shown whole; one of 41 loses its last byte and gets the dots
  // before the closing quote.
  const bool cut = item.size() > kShownItemBytes;
  // The source's code page has one byte per character: cutting keeps whole ones.
  return "\"" + WindowsTextToUtf8(rules, item.substr(0, kShownItemBytes)) + (cut ? "...\"" : "\"");
}

}  // namespace

std::string LineProblemText(const CTextSource& texts, const CountryRules& rules,
                            const LineProblem& problem, int type, const CsvOptions& options) {
  const std::string line = std::to_string(problem.FileLine() + 1);
  switch (problem.kind) {
    case LineProblem::kNone: break;
    case LineProblem::kBlank: return FormatText(texts(kStrLineEmpty), {line});
    case LineProblem::kFieldCount:
      // A line of one item has its own wording, but both templates are given the same four values
      // in the same order.
      return FormatText(texts(problem.items == 1 ? kStrDetailLineOneItem : kStrDetailLineItems),
                        {line, std::to_string(problem.items), std::to_string(type),
                         std::to_string(problem.expected)});
    case LineProblem::kNotANumber: {
      const std::vector<std::string_view> items =
          SplitItems(problem.text, options.itemSeparator, options.stringSeparator);
      // The line is split afresh here, so the item's index is checked against this split; past its
      // end only the line is named.
      if (problem.item >= items.size()) return FormatText(texts(kStrLineNotNumbers), {line});
      return FormatText(texts(kStrItemNotANumber), {line, std::to_string(problem.item + 1),
                                                    ShownItem(rules, items[problem.item])});
    }
  }
  return {};
}

namespace {

std::string TypeName(const CTextSource& texts, int type) {
  // Type names are numbered in type order from the base, so type 9 is the text 9 after it; the
  // type must be 0 or more.
  return texts(kStrTypeNameBase + static_cast<std::uint32_t>(type));
}

std::string Hex(std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // High four bits first and two digits for every value: 7 gives "07", 26 gives "1A".
  return {kDigits[byte >> 4], kDigits[byte & 15]};
}

std::string ClosestFitText(const CTextSource& texts, const CountryRules& rules,
                           const SourceAnalysis& source, const UnreadReason& why) {
  std::string text = FormatText(
      texts(kStrClosestFit),
      {std::to_string(why.type), TypeName(texts, why.type), std::to_string(why.confidence)});
  // The line problem is optional: without one the text ends after the confidence. The line is
  // split with the options of the closest type, the one it is measured against.
  if (why.line)
    text += "; " + LineProblemText(texts, rules, *why.line, why.type, source.OptionsFor(why.type));
  return text;
}

}  // namespace

std::string UnreadText(const CTextSource& texts, const CountryRules& rules,
                       const SourceAnalysis& source, const UnreadReason& why) {
  switch (why.kind) {
    case UnreadReason::kNone: break;
    case UnreadReason::kEmpty: return texts(kStrFileEmpty);
    case UnreadReason::kOrvikB: return texts(kStrDamagedOrvikB);
    // The inner text is chosen by category and takes the kind's name, then fills the outer one.
    // fileKind is dereferenced here, so a reason of this kind must have it set.
    case UnreadReason::kNotATable:
      return FormatText(
          texts(kStrNotATable),
          {FormatText(texts(kStrFileKindBase + static_cast<std::uint32_t>(why.fileKind->category)),
                      {why.fileKind->name})});
    case UnreadReason::kWorkbook:
      return FormatText(
          texts(kStrNotReadableWorkbook),
          {texts(why.type == kOdsType ? kStrOdsTypeName : kStrXlsxTypeName), why.detail});
    case UnreadReason::kZip: return why.detail;
    case UnreadReason::kClosestFit: return ClosestFitText(texts, rules, source, why);
    case UnreadReason::kNoText:
      return FormatText(texts(kStrNonTextByte), {std::to_string(why.lineNumber), Hex(why.byte)});
    case UnreadReason::kSize:
      return FormatText(
          texts(why.withCount ? kStrNoSuchSizeWithCount : kStrNoSuchSize),
          {WithThousands(source.size), std::to_string(why.type), TypeName(texts, why.type),
           WithThousands(why.size), WithThousands(why.records), std::to_string(why.recordLength)});
    case UnreadReason::kCount:
      return FormatText(
          texts(kStrCountDiffers),
          {std::to_string(why.type), TypeName(texts, why.type), WithThousands(why.records),
           std::to_string(why.recordLength), WithThousands(why.count)});
  }
  return {};
}

}  // namespace tarvex

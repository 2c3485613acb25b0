#include "text/source_fit_text.h"

#include <string_view>
#include <vector>

#include "engine/text_lines.h"
#include "text/text_encoding.h"

namespace tarvex {
namespace {

// An item shown in a message: enough of it to recognise, quoted.
constexpr std::size_t kShownItemBytes = 40;

std::string ShownItem(const CountryRules& rules, std::string_view item) {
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
      return FormatText(texts(problem.items == 1 ? kStrDetailLineOneItem : kStrDetailLineItems),
                        {line, std::to_string(problem.items), std::to_string(type),
                         std::to_string(problem.expected)});
    case LineProblem::kNotANumber: {
      const std::vector<std::string_view> items =
          SplitItems(problem.text, options.itemSeparator, options.stringSeparator);
      if (problem.item >= items.size()) return FormatText(texts(kStrLineNotNumbers), {line});
      return FormatText(texts(kStrItemNotANumber), {line, std::to_string(problem.item + 1),
                                                    ShownItem(rules, items[problem.item])});
    }
  }
  return {};
}

std::string PoorFitText(const CTextSource& texts, const CountryRules& rules,
                        const SourceAnalysis& source) {
  const SourceTypeMatch* best = source.Best();
  // A bid of 0 is no fit at all: nothing comes close.
  if (!best || best->confidence == 0 || best->confidence >= kConfidentBid) return {};
  std::string text = FormatText(
      texts(kStrClosestFit),
      {std::to_string(best->type), texts(kStrTypeNameBase + static_cast<std::uint32_t>(best->type)),
       std::to_string(best->confidence)});
  if (const std::optional<LineProblem> problem =
          FirstLineProblem(rules, best->type, source.Image(), source.options)) {
    text += "; " + LineProblemText(texts, rules, *problem, best->type, source.options);
  }
  return text;
}

}  // namespace tarvex

#include "engine/loss_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/code_page.h"
#include "fields/csv_item.h"

namespace tarvex {
namespace {

// The first entry of each field id in a layout (up to its terminator), so
// that each member finds its entry without walking the layout again.
class FirstEntries {
 public:
  // Keeps pointers into `layout`, so the entries must outlive this object.
  explicit FirstEntries(std::span<const ProtocolEntry> layout) {
    for (const ProtocolEntry& entry : layout) {
      if (entry.kind == kKindEnd) break;
      if (entry.fieldId < 0) continue;
      const ProtocolEntry*& first = m_first[static_cast<std::size_t>(entry.fieldId)];
      if (!first) first = &entry;
    }
  }
  // The first entry that writes `member` (the earliest of its ids), or null.
  const ProtocolEntry* For(const RecordMember& member) const {
    const ProtocolEntry* found = nullptr;
    for (const std::int8_t id : member.ids) {
      if (id <= 0) continue;
      const ProtocolEntry* first = m_first[static_cast<std::size_t>(id)];
      // Both pointers lie in the same layout, so the lower address is the earlier entry: with ids
      // found at entries 7 and 4, entry 4 wins.
      if (first && (!found || first < found)) found = first;
    }
    return found;
  }

 private:
  std::array<const ProtocolEntry*, 128> m_first{};
};

// "00123" gives "123"; "000" and "" both give an empty view, so they compare equal.
std::string_view WithoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

// The record's name on the Windows side (a byte without a counterpart there as 0).
std::string WindowsName(const PLURecord& record, const CCharMap& charMap) {
  std::string name(TextOf(record, *MemberOfField(kFieldName)));
  if (record.nameFromKind3 != 0) {
    for (char& c : name) {
      const auto code = static_cast<std::uint8_t>(c);
      c = static_cast<char>(charMap.Unmappable(code, true) ? 0 : charMap.Bytes()[code]);
    }
  }
  return name;
}

// How many '?' of `name` stand directly beside a letter (as `letters` has
// them; a byte of 0 is no character and no letter), counting whole runs: a
// letter lost within a word, at its start (`?ubrowka`) or at its end
// (`pomaran?`).
std::size_t LostBesideLetters(std::string_view name, const std::array<bool, 256>* letters) {
  // Without the letters known yet, any byte beyond ASCII may be one.
  const auto isLetter = [letters](char c) {
    const auto code = static_cast<std::uint8_t>(c);
    return letters ? (*letters)[code] : (std::isalpha(code) != 0 || code >= 0x80);
  };
  std::size_t lost = 0;
  for (std::size_t i = 0; i < name.size();) {
    if (name[i] != '?') {
      ++i;
      continue;
    }
    std::size_t run = name.find_first_not_of('?', i);
    if (run == std::string_view::npos) run = name.size();
    if ((i > 0 && isLetter(name[i - 1])) || (run < name.size() && isLetter(name[run]))) {
      lost += run - i;
    }
    i = run;
  }
  return lost;
}

LossEvent Event(const PLURecord& written, const PLURecord& back, const RecordMember& member,
                LossEvent::Kind kind, std::uint32_t recordNumber) {
  LossEvent event;
  event.record = recordNumber;
  event.pluNumber = written.pluNumber;
  event.member = &member;
  event.kind = kind;
  event.before = written;
  event.after = back;
  return event;
}

}  // namespace

ComparePlan MakeComparePlan(std::span<const ProtocolEntry> sourceLayout,
                            std::span<const ProtocolEntry> destinationLayout) {
  ComparePlan plan;
  plan.items.reserve(RecordMembers().size());
  const FirstEntries written(destinationLayout);
  const FirstEntries read(sourceLayout);
  for (const RecordMember& member : RecordMembers()) {
    if (member.ids[0] == 0) continue;
    const ProtocolEntry* entry = written.For(member);
    if (!entry || entry->kind == kKindOrdinal) continue;
    if (!sourceLayout.empty() && !read.For(member)) continue;
    plan.items.push_back({&member, *entry});
  }
  return plan;
}

void CompareWritten(const PLURecord& written, const PLURecord& intended, const WriteNotes& notes,
                    const PLURecord& back, const ComparePlan& plan, std::uint8_t itemSeparator,
                    std::uint32_t recordNumber, std::vector<LossEvent>& events) {
  for (const ComparePlan::Item& item : plan.items) {
    const RecordMember& member = *item.member;
    const ProtocolEntry* entry = &item.entry;

    if (member.kind == MemberKind::kText) {
      // The same bytes: nothing lost.
      if (std::memcmp(reinterpret_cast<const std::uint8_t*>(&intended) + member.offset,
                      reinterpret_cast<const std::uint8_t*>(&back) + member.offset,
                      member.size) != 0) {
        const std::string_view expected = TextOf(intended, member);
        const std::string_view got = TextOf(back, member);
        bool same = got == expected;
        if (!same && member.rule == MemberRule::kBarcode) {
          same = WithoutLeadingZeros(got) == WithoutLeadingZeros(expected);
        }
        if (!same) {
          // A text the destination took only up to its first item separator.
          const csv_item::Item first =
              csv_item::NextItem(expected, 0, {static_cast<char>(itemSeparator), 0});
          LossEvent::Kind kind = LossEvent::kChanged;
          if (!first.Last() && got == first.raw) {
            kind = LossEvent::kSplit;
          } else if (expected.compare(0, got.size(), got) == 0) {
            kind = LossEvent::kCut;
          }
          events.push_back(Event(written, back, member, kind, recordNumber));
          continue;
        }
      }
      if (member.rule == MemberRule::kName && notes.nameUnmappable) {
        events.push_back(Event(written, back, member, LossEvent::kUnmappable, recordNumber));
      }
      continue;
    }

    if (member.kind == MemberKind::kReal) {
      if (RealOf(written, member) != RealOf(back, member)) {
        events.push_back(Event(written, back, member, LossEvent::kChanged, recordNumber));
      }
      continue;
    }

    if (member.rule == MemberRule::kStock && notes.stockLimitMarked) {
      // The field marks the stock's limit, not a range a reader applies: what
      // was written is the stock, or 0 beyond the limit.
      if (notes.stockZeroed) {
        PLURecord after = back;
        after.stock = 0;
        events.push_back(Event(written, after, member, LossEvent::kChanged, recordNumber));
      }
      continue;
    }
    // Read back, an amount is what its field stores.
    std::int64_t expected = IntegerOf(intended, member);
    if (member.rule == MemberRule::kPrice) {
      expected = notes.storedPrice;
    } else if (member.rule == MemberRule::kStock) {
      expected = notes.storedStock;
    }
    const std::int64_t got = IntegerOf(back, member);
    if (got == expected) continue;
    // Where the record held nothing, the destination's own default is no loss.
    if (expected == 0 && got == entry->defaultValue) continue;
    events.push_back(Event(written, back, member, LossEvent::kChanged, recordNumber));
  }
}

bool LossReport::Any() const {
  return !groups.empty() || !dropped.empty() ||
         std::any_of(unreadFields.begin(), unreadFields.end(),
                     [](const OrvikBUnreadField& f) { return f.values > 0; });
}

// Pass the value returned last time as `from`; a lower one would count kept events twice.
std::size_t LossReport::Tally(std::size_t from) {
  for (std::size_t i = from; i < events.size(); ++i) {
    const LossEvent& event = events[i];
    auto group = std::find_if(groups.begin(), groups.end(), [&](const LossGroup& g) {
      return g.member == event.member && g.kind == event.kind;
    });
    if (group == groups.end()) {
      LossGroup added;
      added.member = event.member;
      added.kind = event.kind;
      // The insertion may move the groups, so the iterator is taken anew; adding at the end keeps
      // them in order of first appearance.
      group = groups.insert(groups.end(), std::move(added));
    }
    ++group->count;
    if (group->firstPlus.size() < LossGroup::kFirstPlus)
      group->firstPlus.push_back(event.pluNumber);
    if (group->detail.empty()) group->detail = event.detail;
  }
  // Trimmed only after counting, so the groups include events not kept. With 9,998 kept and 5 new,
  // all 5 are counted, 3 are dropped and 10,000 is returned.
  if (events.size() > kMaxKeptEvents) {
    eventsNotKept += static_cast<std::uint32_t>(events.size() - kMaxKeptEvents);
    events.resize(kMaxKeptEvents);
  }
  return events.size();
}

CLostLetterCheck::CLostLetterCheck(const CCharMap& charMap, std::string codePage, bool moduleBound)
    : m_charMap(charMap), m_codePage(std::move(codePage)), m_moduleBound(moduleBound) {}

void CLostLetterCheck::Read(const PLURecord& record, std::uint32_t ordinal, bool decodingReported) {
  // Looked at on every record, most of them ASCII without a '?': eight
  // bytes at a time, and the bytes beyond ASCII looked up only where there
  // are any.
  const std::uint8_t* name = record.name;
  const std::size_t length = strnlen(reinterpret_cast<const char*>(name), sizeof record.name);
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::uint64_t any = 0;
  std::uint64_t questions = 0;  // non-zero when a byte is '?'
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name + i, sizeof word);
    const std::uint64_t match = word ^ (kOnes * '?');
    any |= word;
    questions |= (match - kOnes) & ~match & kHigh;
  }
  for (; i < length; ++i) {
    any |= name[i];
    questions |= name[i] == '?' ? kHigh : 0;
  }
  if ((any & kHigh) != 0) {
    const bool dosSide = record.nameFromKind3 != 0;
    const std::uint8_t* toWindows = m_charMap.Bytes().data();
    for (std::size_t k = 0; k < length; ++k) {
      std::uint8_t code = name[k];
      if (code < 0x80) continue;
      if (dosSide) code = toWindows[code];  // 0 for a code without a counterpart
      if (code >= 0x80) m_highSeen[code - 0x80] = true;
    }
  }
  if (decodingReported || questions == 0) return;
  if (LostBesideLetters(WindowsName(record, m_charMap), nullptr) == 0) return;
  LossEvent& event = m_candidates.emplace_back();
  event.record = ordinal;
  event.pluNumber = record.pluNumber;
  event.member = MemberOfField(kFieldName);
  event.kind = LossEvent::kAlreadyLost;
  event.before = event.after = record;
  event.line = TextOf(record, *event.member);
  if (record.nameFromKind3 != 0) event.lineText = LossEvent::LineText::kDosSide;
}

void CLostLetterCheck::Finish(std::vector<LossEvent>& events) {
  if (m_candidates.empty()) return;
  const std::array<bool, 256> letters = LettersOf(m_codePage);
  bool lettersHeld = m_moduleBound;
  for (std::size_t c = 0; c < m_highSeen.size() && !lettersHeld; ++c) {
    lettersHeld = m_highSeen[c] && letters[0x80 + c];
  }
  if (lettersHeld) {
    for (LossEvent& event : m_candidates) {
      const std::size_t lost = LostBesideLetters(WindowsName(event.before, m_charMap), &letters);
      if (lost == 0) continue;
      event.detail = {LossDetail::kLostLetters, {std::to_string(lost)}};
      events.push_back(std::move(event));
    }
  }
  m_candidates.clear();
}

}  // namespace tarvex

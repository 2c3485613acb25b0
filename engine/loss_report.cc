#include "engine/loss_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/code_page.h"
#include "engine/loss_event_builder.h"
#include "fields/csv_item.h"

namespace tarvex {
namespace {

// The first entry of each field id in a layout (up to its terminator), so
// that each member finds its entry without walking the layout again.
class FirstEntries {
 public:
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
      if (first && (!found || first < found)) found = first;
    }
    return found;
  }

 private:
  std::array<const ProtocolEntry*, 128> m_first{};
};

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

MemberSet CompareWritten(const PLURecord& written, const PLURecord& intended,
                         const WriteNotes& notes, const PLURecord& back, const ComparePlan& plan,
                         std::uint8_t itemSeparator, std::uint32_t recordNumber,
                         CLossEventBuilder& events, const MemberSet& known) {
  MemberSet lost;
  const auto add = [&](const RecordMember& member, LossEvent::Kind kind, const PLURecord& after) {
    events.Add(kind, recordNumber, &member, written, after);
    lost.set(MemberIndex(member));
  };
  for (const ComparePlan::Item& item : plan.items) {
    const RecordMember& member = *item.member;
    const ProtocolEntry* entry = &item.entry;
    if (known.any() && known[MemberIndex(member)]) continue;

    if (member.kind == MemberKind::kText) {
      // The same bytes: nothing lost.
      if (std::memcmp(reinterpret_cast<const std::uint8_t*>(&intended) + member.offset,
                      reinterpret_cast<const std::uint8_t*>(&back) + member.offset,
                      member.size) != 0) {
        const std::string_view expected = TextOf(intended, member);
        const std::string_view got = TextOf(back, member);
        bool same = got == expected;
        if (!same && member.rule == MemberRule::kBarcode) {
          same = BarcodeKey(got) == BarcodeKey(expected);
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
          add(member, kind, back);
          continue;
        }
      }
      if (member.rule == MemberRule::kName && notes.nameUnmappable) {
        add(member, LossEvent::kUnmappable, back);
      }
      continue;
    }

    if (member.kind == MemberKind::kReal) {
      if (RealOf(written, member) != RealOf(back, member)) {
        add(member, LossEvent::kChanged, back);
      }
      continue;
    }

    if (member.rule == MemberRule::kStock && notes.stockLimitMarked) {
      // The field marks the stock's limit, not a range a reader applies: what
      // was written is the stock, or 0 beyond the limit.
      if (notes.stockZeroed) {
        PLURecord after = back;
        after.stock = 0;
        add(member, LossEvent::kChanged, after);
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
    add(member, LossEvent::kChanged, back);
  }
  return lost;
}

bool LossReport::Any() const {
  return !groups.empty() || !dropped.empty() ||
         std::any_of(unreadFields.begin(), unreadFields.end(),
                     [](const OrvikBUnreadField& f) { return f.values > 0; });
}

void LossReport::Count(const LossEvent& event) {
  auto group = std::find_if(groups.begin(), groups.end(), [&](const LossGroup& g) {
    return g.member == event.member && g.kind == event.kind;
  });
  if (group == groups.end()) {
    LossGroup added;
    added.member = event.member;
    added.kind = event.kind;
    group = groups.insert(groups.end(), std::move(added));
  }
  ++group->count;
  if (group->firstPlus.size() < LossGroup::kFirstPlus) group->firstPlus.push_back(event.pluNumber);
  if (group->detail.empty()) group->detail = event.detail;
}

std::size_t LossReport::Tally(std::size_t from) {
  for (std::size_t i = from; i < events.size(); ++i) Count(events[i]);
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
  if (LostBesideLetters(WindowsName(record, m_charMap, 0), nullptr) == 0) return;
  m_candidates.push_back({ordinal, record});
}

void CLostLetterCheck::Finish(CLossEventBuilder& events) {
  if (m_candidates.empty()) return;
  const std::array<bool, 256> letters = LettersOf(m_codePage);
  bool lettersHeld = m_moduleBound;
  for (std::size_t c = 0; c < m_highSeen.size() && !lettersHeld; ++c) {
    lettersHeld = m_highSeen[c] && letters[0x80 + c];
  }
  if (lettersHeld) {
    const RecordMember& name = MemberByRule(MemberRule::kName);
    for (const Candidate& c : m_candidates) {
      const std::size_t lost = LostBesideLetters(WindowsName(c.record, m_charMap, 0), &letters);
      if (lost == 0) continue;
      events.Add(LossEvent::kAlreadyLost, c.ordinal, &name, c.record,
                 {TextOf(c.record, name), {LossDetail::kLostLetters, {std::to_string(lost)}}});
    }
  }
  m_candidates.clear();
}

}  // namespace tarvex

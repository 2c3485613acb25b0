/*
 * Updates a table of PLU records from a list of changes, merges two edited tables over a common
 * base, and reads and encodes whole tables for that work. Records pair up by the text RecordKey
 * makes of the PLU number or the bar code. ApplyChanges and MergeTables look for duplicate keys
 * before anything else, because the key maps hold one place per key and a second record would go
 * unnoticed. Both build the result in the order of the first table, append what is new, and sort
 * again only if that table was in PLU order.
 */
#include "engine/table_update.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "engine/file_io.h"
#include "engine/loss_event_builder.h"
#include "engine/padding.h"
#include "engine/plu_except.h"
#include "engine/plu_table.h"

namespace tarvex {

namespace {

// The members a record is compared by: all but the key and the name's
// character set, which travels with the name.
bool Compared(const RecordMember& member, MatchBy by) {
  // The kind is left out because CopyMember carries it along with the name, so a difference in it
  // alone is no change.
  if (member.rule == MemberRule::kNameKind) return false;
  return member.rule != (by == MatchBy::kPluNumber ? MemberRule::kPluNumber : MemberRule::kBarcode);
}

// Each key's record place; records without a key are left out.
std::map<std::string, std::size_t> KeyIndex(std::span<const PLURecord> records, MatchBy by) {
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string key = RecordKey(records[i], by);
    // emplace keeps the first place of a repeated key. That matters for an index by PLU number
    // over tables matched by bar code, where only the bar codes were checked for duplicates.
    if (!key.empty()) index.emplace(std::move(key), i);
  }
  return index;
}

// A list in PLU order stays so with records added to its end.
void KeepPluOrder(std::vector<PLURecord>& records, std::size_t kept, bool sorted) {
  // `kept` is the length before records were appended. A list that was 10, 30 and gained 20
  // becomes 10, 20, 30; one that was 30, 10 stays as it was with 20 at its end.
  if (!sorted || kept == records.size()) return;
  std::stable_sort(records.begin(), records.end(), [](const PLURecord& a, const PLURecord& b) {
    return a.pluNumber < b.pluNumber;
  });
}

// An empty or one-record list counts as sorted, so records added to an empty table come out in PLU
// order.
bool InPluOrder(std::span<const PLURecord> records) {
  return std::is_sorted(records.begin(), records.end(), [](const PLURecord& a, const PLURecord& b) {
    return a.pluNumber < b.pluNumber;
  });
}

}  // namespace

std::string RecordKey(const PLURecord& record, MatchBy by) {
  // A number always gives a key, 0 included ("0"); only matching by bar code can give an empty
  // one, which callers treat as no key.
  if (by == MatchBy::kPluNumber) return std::to_string(record.pluNumber);
  return std::string(BarcodeKey(TextOf(record, MemberByRule(MemberRule::kBarcode))));
}

// Equality by meaning rather than by bytes: names are compared as WindowsName gives them under the
// country's character map, bar codes by their key form, and reals exactly, with no tolerance.
bool SameValue(const CountryRules& rules, const PLURecord& a, const PLURecord& b,
               const RecordMember& member) {
  switch (member.rule) {
    case MemberRule::kName: return WindowsName(a, rules.charMap) == WindowsName(b, rules.charMap);
    case MemberRule::kBarcode:
      return BarcodeKey(TextOf(a, member)) == BarcodeKey(TextOf(b, member));
    case MemberRule::kReal: return RealOf(a, member) == RealOf(b, member);
    default: return IntegerOf(a, member) == IntegerOf(b, member);
  }
}

void CopyMember(const PLURecord& from, PLURecord& to, const RecordMember& member) {
  auto* target = reinterpret_cast<std::uint8_t*>(&to);
  const auto* source = reinterpret_cast<const std::uint8_t*>(&from);
  // Copies the raw bytes at the member's offset, which holds only while PLURecord is a plain,
  // trivially copyable struct.
  std::memcpy(target + member.offset, source + member.offset, member.size);
  // The flag belongs to the name's bytes; without it the copied name would be interpreted by the
  // flag of the record it replaced.
  if (member.rule == MemberRule::kName) to.nameFromKind3 = from.nameFromKind3;
}

std::vector<PLURecord> ReadWholeTable(const CountryRules& rules, int type,
                                      std::span<const std::uint8_t> image,
                                      const CsvOptions& options, const std::atomic<bool>* stop,
                                      bool* stopped, std::vector<LossEvent>* events,
                                      std::span<const LossEvent> decoding) {
  std::vector<PLURecord> records;
  auto table = CPLUTable::OpenSource(rules, type, image, TextOptions::ForSource(options));
  std::optional<CLossEventBuilder> builder;
  if (events) {
    builder.emplace(*events);
    // Must come before the first ReadRecord, so that the events of the first record are collected
    // too.
    table->CheckReading(&*builder);
  }
  PLURecord record;
  ClearRecord(record);
  // A table of an update or a merge is read here, not by a run: what a run
  // finds of its lines and names is found here.
  CLostLetterCheck lostLetters(rules.charMap, WindowsCodePageName(rules), rules.IsModuleBound());
  std::size_t nextDecoding = 0;
  while (table->ReadRecord(record) == kRecordMoved) {
    // Checked after a record is read but before it is stored, so the record in hand is dropped and
    // the result holds only those before it. `stopped` must be given whenever `stop` is.
    if (stop && stop->load(std::memory_order_relaxed)) {
      *stopped = true;
      break;
    }
    records.push_back(record);
    if (!builder) continue;
    // Counted from 1, since the record has already been pushed.
    const auto ordinal = static_cast<std::uint32_t>(records.size());
    // CarryUpTo runs first, being an argument: it hands over the decoding events up to this
    // record, and `nextDecoding` remembers where the next call goes on.
    lostLetters.Read(record, ordinal, builder->CarryUpTo(decoding, &nextDecoding, ordinal, record));
  }
  if (builder) lostLetters.Finish(*builder);
  return records;
}

WholeRecords ReadAnalysedTable(const CountryRules& rules, const SourceAnalysis& source, int type,
                               const std::atomic<bool>* stop, bool* stopped) {
  WholeRecords table;
  // Image, options and events must all be asked for the same type: a type that reads no text lines
  // gets the file's own bytes instead of the decoded text.
  const std::span<const std::uint8_t> image = source.ImageFor(type);
  const CsvOptions& options = source.OptionsFor(type);
  // What the layout can carry, less the columns this file lacks. Updates and merges rely on this
  // set to leave alone members the file says nothing about.
  table.carried = MembersCarried(SourceLayoutOf(rules, type, image));
  for (const int member : source.columns.missing)
    table.carried.reset(static_cast<std::size_t>(member));
  table.records = ReadWholeTable(rules, type, image, options, stop, stopped, &table.readingEvents,
                                 source.EventsFor(type));
  const std::uint32_t padding = PaddingStart(rules, type, image, options);
  // Cuts the padding records off the end: with 128 records read and padding from place 100, the
  // first 100 stay. The test keeps resize from ever adding records.
  if (padding < table.records.size()) table.records.resize(padding);
  return table;
}

const RecordMember& KeyMember(MatchBy by) {
  return MemberByRule(by == MatchBy::kBarcode ? MemberRule::kBarcode : MemberRule::kPluNumber);
}

MemberSet FieldsToUpdate(const MemberSet& changes, const MemberSet& master, MatchBy by,
                         MemberSet* notHeld) {
  MemberSet fields = changes;
  // The key is equal in matched records anyway. The PLU number goes too, even when matching by bar
  // code, so an update never renumbers a master record.
  fields.reset(MemberIndex(KeyMember(by)));
  fields.reset(MemberIndex(MemberByRule(MemberRule::kPluNumber)));
  fields.reset(MemberIndex(MemberByRule(MemberRule::kNameKind)));
  // Fields the changes carry but the master cannot hold, told apart so that the caller can report
  // them.
  if (notHeld) *notHeld = fields & ~master;
  return fields & master;
}

std::optional<KeyClash> FindKeyClash(std::span<const PLURecord> records, MatchBy by) {
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string key = RecordKey(records[i], by);
    if (key.empty()) continue;
    // The key is copied into the map, not moved, because the clash below still needs it. Keys 5,
    // 7, 5 give the clash "5" at places 0 and 2.
    const auto [at, added] = seen.emplace(key, i);
    if (!added) return KeyClash{std::move(key), at->second, i};
  }
  return std::nullopt;
}

UpdateOutcome ApplyChanges(std::span<const PLURecord> master, std::span<const PLURecord> changes,
                           const UpdateRequest& request) {
  UpdateOutcome outcome;
  // Both tables are checked before returning, so one call reports a clash in each; no records are
  // produced then.
  outcome.masterClash = FindKeyClash(master, request.by);
  outcome.changesClash = FindKeyClash(changes, request.by);
  if (outcome.masterClash || outcome.changesClash) return outcome;

  const std::map<std::string, std::size_t> changed = KeyIndex(changes, request.by);
  std::vector<bool> used(changes.size(), false);
  for (const PLURecord& record : master) {
    const std::string key = RecordKey(record, request.by);
    const auto match = key.empty() ? changed.end() : changed.find(key);
    if (match == changed.end()) {
      // A master record without a key can match nothing, so it is removed here as well when
      // missing records are to be deleted.
      if (request.deleteMissing) {
        ++outcome.removed;
      } else {
        outcome.records.push_back(record);
      }
      continue;
    }
    ++outcome.matched;
    // Marks the change as consumed; whatever is left unmarked after this loop is new to the
    // master.
    used[match->second] = true;
    PLURecord updated = record;
    for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
      // `fields` is indexed in the order of RecordMembers(), and members outside it keep the
      // master's value.
      if (request.fields[m]) CopyMember(changes[match->second], updated, RecordMembers()[m]);
    }
    outcome.records.push_back(updated);
  }

  const std::size_t kept = outcome.records.size();
  const std::map<std::string, std::size_t> numbers = KeyIndex(master, MatchBy::kPluNumber);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (used[i]) continue;
    if (!request.add) {
      outcome.notAdded.push_back(i);
      continue;
    }
    // Matched by bar code, an added record brings its PLU number along.
    if (const auto taken = numbers.find(RecordKey(changes[i], MatchBy::kPluNumber));
        request.by == MatchBy::kBarcode && taken != numbers.end()) {
      // The first place is in the changes, the second in the master. The outcome returned is only
      // partly built.
      outcome.addedClash = KeyClash{taken->first, i, taken->second};
      return outcome;
    }
    outcome.records.push_back(changes[i]);
    ++outcome.added;
  }
  KeepPluOrder(outcome.records, kept, InPluOrder(master));
  return outcome;
}

namespace {

// The three sides of one key in a merge; null where a side lacks the record.
struct MergeSides {
  // The pointers refer into the tables passed to MergeTables and own nothing.
  const PLURecord* base;
  const PLURecord* ours;
  const PLURecord* theirs;
};

// Whether `side` changed any member it and the base both carry.
bool ChangedFromBase(const CountryRules& rules, const PLURecord& base, const PLURecord& side,
                     const MemberSet& carried, const MergeRequest& request) {
  for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
    const RecordMember& member = RecordMembers()[m];
    // A member that either table does not carry has no value worth comparing, and would otherwise
    // pass for an edit.
    if (Compared(member, request.by) && carried[m] && request.base[m] &&
        !SameValue(rules, base, side, member)) {
      return true;
    }
  }
  return false;
}

// A null `member` stands for a conflict over the whole record, removed on one side and changed on
// the other.
MergeConflict ConflictOf(const MergeSides& sides, const RecordMember* member) {
  MergeConflict conflict;
  conflict.member = member;
  for (const auto& [from, to] :
       {std::pair{sides.base, &conflict.base}, std::pair{sides.ours, &conflict.ours},
        std::pair{sides.theirs, &conflict.theirs}}) {
    if (from) *to = *from;
  }
  // Matched by bar code, the sides may differ in PLU number; ours is shown first, then theirs,
  // then the base's.
  conflict.pluNumber = (sides.ours     ? sides.ours
                        : sides.theirs ? sides.theirs
                                       : sides.base)
                           ->pluNumber;
  return conflict;
}

// Records of both sides, each field taken from the side that changed it
// (with no base, every field the two carry that differs conflicts).
void MergeFields(const CountryRules& rules, const MergeSides& sides, const MergeRequest& request,
                 MergeOutcome& outcome) {
  // Starting from ours means every member skipped below keeps our value, including one left in
  // conflict.
  PLURecord merged = *sides.ours;
  for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
    const RecordMember& member = RecordMembers()[m];
    if (!Compared(member, request.by) || !request.theirs[m] || !request.ours[m]) continue;
    if (SameValue(rules, *sides.ours, *sides.theirs, member)) continue;
    const bool inBase = sides.base && request.base[m];
    // With 100 in the base, 100 in ours and 120 in theirs, 120 is taken; with 110 in ours, both
    // changed and it conflicts. Without a base value both count as changed.
    const bool oursChanged = !inBase || !SameValue(rules, *sides.base, *sides.ours, member);
    const bool theirsChanged = !inBase || !SameValue(rules, *sides.base, *sides.theirs, member);
    if (!theirsChanged) continue;
    if (oursChanged) {
      if (request.prefer == Prefer::kNone) {
        outcome.conflicts.push_back(ConflictOf(sides, &member));
        continue;
      }
      // Counts conflicts decided by the preference, whichever side wins.
      ++outcome.settled;
      if (request.prefer == Prefer::kOurs) continue;
    }
    CopyMember(*sides.theirs, merged, member);
    ++outcome.fieldsTaken;
  }
  outcome.records.push_back(merged);
}

// A record of the base that one side removed: gone, unless the other side
// changed it, which conflicts.
void MergeRemoval(const CountryRules& rules, const MergeSides& sides, const MergeRequest& request,
                  MergeOutcome& outcome) {
  const PLURecord* kept = sides.ours ? sides.ours : sides.theirs;
  const bool changed = kept && ChangedFromBase(rules, *sides.base, *kept,
                                               sides.ours ? request.ours : request.theirs, request);
  if (kept && changed) {
    if (request.prefer == Prefer::kNone) {
      outcome.conflicts.push_back(ConflictOf(sides, nullptr));
      // Until the conflict is resolved, our changed record stays in the result; one that only
      // theirs has is left out.
      if (sides.ours) outcome.records.push_back(*sides.ours);
      return;
    }
    ++outcome.settled;
    // True when the preferred side is the one that still has the record; otherwise the preferred
    // side's removal stands.
    const bool keep = (request.prefer == Prefer::kOurs) == (sides.ours != nullptr);
    if (keep) {
      if (sides.ours) {
        outcome.records.push_back(*sides.ours);
      } else {
        outcome.records.push_back(*sides.theirs);
        ++outcome.added;
      }
      return;
    }
  }
  // Only a record ours still had counts as removed; one missing from ours was gone already.
  if (sides.ours) ++outcome.removed;
}

}  // namespace

MergeOutcome MergeTables(const CountryRules& rules, std::span<const PLURecord> base,
                         std::span<const PLURecord> ours, std::span<const PLURecord> theirs,
                         const MergeRequest& request) {
  MergeOutcome outcome;
  const std::span<const PLURecord> tables[] = {base, ours, theirs};
  for (int t = 0; t < 3; ++t) {
    if (auto clash = FindKeyClash(tables[t], request.by)) {
      outcome.clash = std::move(clash);
      // 0 is the base, 1 ours, 2 theirs; the search ends at the first table with a clash.
      outcome.clashTable = t;
      return outcome;
    }
  }
  const std::map<std::string, std::size_t> inBase = KeyIndex(base, request.by);
  const std::map<std::string, std::size_t> inTheirs = KeyIndex(theirs, request.by);
  const auto find = [](const std::map<std::string, std::size_t>& index,
                       std::span<const PLURecord> table, const std::string& key) {
    const auto at = key.empty() ? index.end() : index.find(key);
    return at == index.end() ? nullptr : &table[at->second];
  };
  // OURS in its order, then what only THEIRS has.
  std::vector<bool> theirsSeen(theirs.size(), false);
  for (const PLURecord& record : ours) {
    const std::string key = RecordKey(record, request.by);
    const MergeSides sides{find(inBase, base, key), &record, find(inTheirs, theirs, key)};
    if (key.empty() || (!sides.base && !sides.theirs)) {
      outcome.records.push_back(record);
    } else if (sides.theirs) {
      // The pointer's distance from the start of `theirs` is its index, marked so the second pass
      // does not add the record again.
      theirsSeen[static_cast<std::size_t>(sides.theirs - theirs.data())] = true;
      MergeFields(rules, sides, request, outcome);
    } else {
      MergeRemoval(rules, sides, request, outcome);
    }
  }
  const std::size_t kept = outcome.records.size();
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const std::string key = RecordKey(theirs[i], request.by);
    if (theirsSeen[i] || key.empty()) continue;
    const MergeSides sides{find(inBase, base, key), nullptr, &theirs[i]};
    if (!sides.base) {
      outcome.records.push_back(theirs[i]);
      ++outcome.added;
    } else {
      MergeRemoval(rules, sides, request, outcome);
    }
  }
  KeepPluOrder(outcome.records, kept, InPluOrder(ours));
  // Conflicts from records only theirs has come last, so they are sorted in by PLU number; the
  // stable sort keeps the members of one record in their order.
  std::stable_sort(
      outcome.conflicts.begin(), outcome.conflicts.end(),
      [](const MergeConflict& a, const MergeConflict& b) { return a.pluNumber < b.pluNumber; });
  return outcome;
}

Result EncodeTable(const CountryRules& rules, int type, const CsvOptions& options,
                   std::span<const PLURecord> records, std::span<const ProtocolEntry> layout,
                   std::vector<LossEvent>* events, std::vector<std::uint8_t>* image) {
  CsvOptions written = options;
  // The image is written in the code page whatever output encoding the options ask for.
  written.outputEncoding = TextEncoding::kCodePage;
  CMemoryTarget memory;
  static constexpr char kName[] = "table";
  std::unique_ptr<CPLUTable> table;
  try {
    table = CPLUTable::OpenDestination(rules, type, kName, TextOptions::ForDestination(written),
                                       memory);
  } catch (const CPLUexcept&) {
    return kResultOpenError;
  }
  // The table's own events, in its reading order, after those `events` holds.
  std::vector<LossEvent> found;
  CLossEventBuilder builder(found);
  if (events) {
    table->CheckLosses(&builder, std::vector<ProtocolEntry>(layout.begin(), layout.end()),
                       written.itemSeparator);
  }
  for (const PLURecord& record : records) {
    const Result result = table->WriteRecord(record);
    // Passed on before the result is tested, so the events of a record that fails to be written
    // still reach the caller.
    if (events) events->insert(events->end(), found.begin(), found.end());
    found.clear();
    if (result != kRecordMoved) return result;
  }
  if (!table->Publish()) return kResultWriteError;
  const auto file = memory.Files().find(kName);
  // Reached only after a successful Publish, so a failure leaves the caller's image untouched. It
  // ends up empty if no file was published under the name.
  image->clear();
  if (file != memory.Files().end()) *image = file->second;
  return kResultDone;
}

}  // namespace tarvex

// A master table brought up to date from another table, and two edits of
// one table joined, record by record. Records are matched by PLU number or
// by bar code; a field of the master changes only where the other table
// says so, and everything else stays as it was read. The tables are read
// whole into memory and the result written as an image of one type, which
// a front end then converts as any other source.
#ifndef TARVEX_ENGINE_TABLE_UPDATE_H_
#define TARVEX_ENGINE_TABLE_UPDATE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/loss_report.h"
#include "engine/plu_record.h"
#include "engine/record_members.h"
#include "engine/result.h"
#include "engine/source_analysis.h"

namespace tarvex {

enum class MatchBy { kPluNumber, kBarcode };

// What `record` is matched by: its PLU number, or its bar code's key. A
// record without a bar code (empty, or nothing but zeros) has no key to
// match by: empty.
std::string RecordKey(const PLURecord& record, MatchBy by);

// Whether the member holds the same value in `a` and `b`, as a table shows
// them: names on the Windows side, bar codes by their keys.
bool SameValue(const CountryRules& rules, const PLURecord& a, const PLURecord& b,
               const RecordMember& member);

// Copies the member's value from `from` into `to` (a name with the
// character set it is in).
void CopyMember(const PLURecord& from, PLURecord& to, const RecordMember& member);

// Every record of `image` read as `type` with `options`, padding included;
// reading ends early when `stop` is set (`*stopped`). Each item the reading
// does not take as written is an event in `events` (when given), and so is
// each of `decoding` (the events of decoding the source's lines) with the
// record of its line, as a run reports them.
std::vector<PLURecord> ReadWholeTable(const CountryRules& rules, int type,
                                      std::span<const std::uint8_t> image,
                                      const CsvOptions& options, const std::atomic<bool>* stop,
                                      bool* stopped, std::vector<LossEvent>* events = nullptr,
                                      std::span<const LossEvent> decoding = {});

// A table read whole to be updated or merged: its records but the padding
// a register image is filled up with (no record matches it, and a padded
// destination pads again), the members it carries (of titled columns:
// those a column holds), and what reading it did not take as written.
struct WholeRecords {
  std::vector<PLURecord> records;
  MemberSet carried;
  std::vector<LossEvent> readingEvents;
};
// Every record of the analysed `source` read as `type`; `stop` and
// `stopped` as for ReadWholeTable.
WholeRecords ReadAnalysedTable(const CountryRules& rules, const SourceAnalysis& source, int type,
                               const std::atomic<bool>* stop, bool* stopped);

// The member records are matched by.
const RecordMember& KeyMember(MatchBy by);

// The members a matched record takes unless the user names them: every one
// the changes carry but the key, the PLU number (which only a field named
// changes) and the name's character set, of those the master carries too;
// those the master does not carry go into `notHeld` (when given).
MemberSet FieldsToUpdate(const MemberSet& changes, const MemberSet& master, MatchBy by,
                         MemberSet* notHeld = nullptr);

// Two records of one table with the same key, by their place (from 0).
struct KeyClash {
  std::string key;
  std::size_t first = 0, second = 0;
};
// The first key that two records of `records` share; records without a key share none.
std::optional<KeyClash> FindKeyClash(std::span<const PLURecord> records, MatchBy by);

struct UpdateRequest {
  MatchBy by = MatchBy::kPluNumber;
  MemberSet fields;            // the members a matched record takes from the changes
  bool add = false;            // unmatched records of the changes are added
  bool deleteMissing = false;  // master records the changes lack are removed
};

struct UpdateOutcome {
  std::vector<PLURecord> records;  // the master's order; added records in PLU order
  // A key twice in the master or in the changes: nothing else is done.
  std::optional<KeyClash> masterClash, changesClash;
  // An added record whose PLU number a record of the master already has:
  // its place in the changes, and the master's record's.
  std::optional<KeyClash> addedClash;
  std::size_t matched = 0, added = 0, removed = 0;
  std::vector<std::size_t> notAdded;  // unmatched records of the changes, by place

  bool Refused() const { return masterClash || changesClash || addedClash; }
};

UpdateOutcome ApplyChanges(std::span<const PLURecord> master, std::span<const PLURecord> changes,
                           const UpdateRequest& request);

enum class Prefer { kNone, kOurs, kTheirs };

struct MergeRequest {
  MatchBy by = MatchBy::kPluNumber;
  Prefer prefer = Prefer::kNone;
  // The members each table's layout carries: a table that does not carry a
  // member changes nothing of it.
  MemberSet base, ours, theirs;
};

// A field both sides changed to different values, or (member null) a
// record one side removed and the other changed. A side without the
// record has no value.
struct MergeConflict {
  std::uint32_t pluNumber = 0;
  const RecordMember* member = nullptr;
  std::optional<PLURecord> base, ours, theirs;
};

struct MergeOutcome {
  std::vector<PLURecord> records;        // OURS' order; records added by THEIRS in PLU order
  std::vector<MergeConflict> conflicts;  // those `prefer` did not settle, by key
  // A key twice in a table: 0 base, 1 ours, 2 theirs, and where.
  std::optional<KeyClash> clash;
  int clashTable = -1;
  std::size_t fieldsTaken = 0;  // fields THEIRS changed that OURS takes
  std::size_t added = 0, removed = 0;
  std::size_t settled = 0;  // conflicts `prefer` settled
};

MergeOutcome MergeTables(const CountryRules& rules, std::span<const PLURecord> base,
                         std::span<const PLURecord> ours, std::span<const PLURecord> theirs,
                         const MergeRequest& request);

// `records` written as an image of `type` with `options` (its text in the
// code page). What the type cannot hold of them is an event in `events`
// (when given), the records compared with `layout`'s members as the loss
// report compares them. kResultDone, or the result of the write that failed.
Result EncodeTable(const CountryRules& rules, int type, const CsvOptions& options,
                   std::span<const PLURecord> records, std::span<const ProtocolEntry> layout,
                   std::vector<LossEvent>* events, std::vector<std::uint8_t>* image);

}  // namespace tarvex

#endif  // TARVEX_ENGINE_TABLE_UPDATE_H_

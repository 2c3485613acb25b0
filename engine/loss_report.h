// What a conversion could not carry over.
//
// After a destination record is encoded it is read back with the
// destination's own layout and compared, member by member, with the record
// that was written, for the members both the source and the destination
// carry: every difference is a loss event (a name cut short, a character
// the destination's code page cannot hold, a number outside its field, a
// name split at the item separator). Members the source carries and the
// destination does not are counted once per member, over the records that
// held a value other than zero. Text lines of the source whose item count
// differs from the layout's, or that hold other characters where numbers
// belong, are losses too. Padding records and the values the destination
// fills in where the record held zero are not.
#ifndef TARVEX_ENGINE_LOSS_REPORT_H_
#define TARVEX_ENGINE_LOSS_REPORT_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/char_map.h"
#include "engine/orvikb_format.h"
#include "engine/plu_record.h"
#include "engine/record_members.h"
#include "engine/write_notes.h"

namespace tarvex {

class CLossEventBuilder;

// What was found where an event's kind alone does not say it, as values
// for the text layer to put into words (the report's and the user's language).
struct LossDetail {
  enum What : std::uint8_t {
    kNone,
    kLineItems,      // line {1} has {2} items, type {3} has {4}
    kNotWritten,     // this record and those after it were not written
    kNotInCodePage,  // {1} characters not in the code page {2}
    kByteOrderMark,  // a UTF-8 byte order mark, read as code page {1}
    kLooksLikeUtf8,  // the file looks like UTF-8, read as code page {1}
    kLostLetters,    // {1} '?' where letters belong
    kAlsoRecord,     // also record {1}
    kAlsoRecordPlu,  // also record {1}, PLU {2}
    kCheckDigit,     // {1}: check digit {2} expected
  };
  What what = kNone;
  std::vector<std::string> values;

  bool empty() const { return what == kNone; }
};

struct LossEvent {
  enum Kind {
    // Writing: the destination does not give back what was written.
    kChanged,
    kCut,
    kUnmappable,
    kSplit,
    // Reading: the source was not taken as written.
    kFieldCount,     // a line with another item count than the type's
    kNotANumber,     // a line with other characters where numbers belong
    kUnread,         // an item its field did not consume whole
    kNumberForm,     // an amount whose decimals disagree with the options or its column
    kCutOnReading,   // a text longer than its field
    kQuotes,         // quotes left in a text
    kEncoding,       // bytes the code page does not have, or that look like UTF-8
    kByteOrderMark,  // a UTF-8 byte order mark in a file read in the code page
    kEmptyLine,      // an empty line read as a record
    kPluLimit,       // records dropped: a PLU number beyond the destination's limit
    kOutOfRange,     // a value outside its field's range, read as the field's default
    kAlreadyLost,    // a '?' where the source's letter was lost before it was read
    // Items that are not what they claim (engine/item_identity.h).
    kDuplicatePlu,      // a PLU number an earlier record holds
    kDuplicateBarcode,  // a bar code an earlier record holds
    kCheckDigit,        // a bar code of a standard form whose check digit is wrong
    kLineBreak,         // a workbook cell's line breaks, read as spaces
  };
  // How `line` is encoded, so that it is shown as it was read.
  enum class LineText : std::uint8_t {
    kCodePage,  // the country's Windows code page
    kDosSide,   // the DOS side of the character map: a name of a register type
    kUtf8,      // UTF-8, as the file held it before it was moved into the code page
  };
  std::uint32_t record = 0;  // 1-based position in the source
  std::uint32_t pluNumber = 0;
  const RecordMember* member = nullptr;  // null for a whole source line
  Kind kind = kChanged;
  PLURecord before{};  // the record as read
  PLURecord after{};   // as the destination holds it (read back)
  std::string line;    // the source's bytes: the line, or the item of a reading event
  LineText lineText = LineText::kCodePage;
  LossDetail detail;  // what was found, where the kind alone does not say it
};

// Whether `kind` is found reading the source rather than writing the destination.
inline bool IsReadingKind(LossEvent::Kind kind) { return kind >= LossEvent::kFieldCount; }

// Whether `kind` says an item is not what it claims (a duplicate, a check digit).
inline bool IsIdentityKind(LossEvent::Kind kind) {
  return kind >= LossEvent::kDuplicatePlu && kind <= LossEvent::kCheckDigit;
}

struct DroppedMember {
  const RecordMember* member;
  std::uint32_t values;  // records that held a value other than zero
};

// The events of one field (or of whole lines) and kind: how many, the
// first PLU numbers, and the first event's detail.
struct LossGroup {
  static constexpr std::size_t kFirstPlus = 3;

  const RecordMember* member = nullptr;
  LossEvent::Kind kind = LossEvent::kChanged;
  std::uint32_t count = 0;
  std::vector<std::uint32_t> firstPlus;  // at most kFirstPlus
  LossDetail detail;
};

// Events up to this many are kept whole, the rest only counted, so that a
// source damaged on every line cannot make the report outgrow the source.
inline constexpr std::size_t kMaxKeptEvents = 10'000;

struct LossReport {
  int sourceType = -1;
  int destinationType = -1;
  std::uint32_t recordsRead = 0;
  std::uint32_t recordsWritten = 0;
  std::uint32_t paddingRecords = 0;
  int priceDecimals = 2;  // the run's, which the records' prices have
  // A run's events, in reading order (engine/loss_event_builder.h): the
  // first kMaxKeptEvents, every one counted into `groups`.
  std::vector<LossEvent> events;
  std::uint32_t eventsNotKept = 0;
  std::vector<LossGroup> groups;  // every event, in the order of each group's first
  std::vector<DroppedMember> dropped;
  // Fields of the source's own header that no member of the record takes,
  // each named once; a loss where a record held a value in it.
  std::vector<OrvikBUnreadField> unreadFields;
  // A source of titled columns: those it had that were ignored, by title,
  // and the members it lacked (read as a record with nothing has them).
  std::vector<std::string> ignoredColumns;
  std::vector<const RecordMember*> notInSource;

  // Counts `event` into its group, the group added when it is the first.
  void Count(const LossEvent& event);
  // Counts events[from...] into `groups`, drops those beyond
  // kMaxKeptEvents, and returns where the next new events will start.
  std::size_t Tally(std::size_t from);
  std::uint64_t EventCount() const { return events.size() + std::uint64_t{eventsNotKept}; }
  bool Any() const;
};

// The members a comparison looks at, each with the destination entry that
// writes it: those both layouts carry. Made once per destination.
struct ComparePlan {
  struct Item {
    const RecordMember* member;
    ProtocolEntry entry;
  };
  std::vector<Item> items;
};

// `sourceLayout` empty means the source carries every member.
ComparePlan MakeComparePlan(std::span<const ProtocolEntry> sourceLayout,
                            std::span<const ProtocolEntry> destinationLayout);

// Compares `back`, a record read back from the destination, with what the
// writer meant its fields to hold (`intended`, the record as the writer's
// rules left it, and their `notes`) for the members of `plan` but those in
// `known` (found lost already), and adds the losses to `events`, each
// showing `written`, the record as it was handed in. Returns the members
// found lost.
MemberSet CompareWritten(const PLURecord& written, const PLURecord& intended,
                         const WriteNotes& notes, const PLURecord& back, const ComparePlan& plan,
                         std::uint8_t itemSeparator, std::uint32_t recordNumber,
                         CLossEventBuilder& events, const MemberSet& known = {});

// Names that hold a '?' where the source lost a letter before it was read,
// as a spreadsheet does that saves a file in a code page without the letter
// ("Mlieko polotu?n\xE9"). A run of '?' directly before a letter is such a
// loss where the source should hold letters there: where its names hold
// letters beyond ASCII, or a country module, whose names are in its
// national letters, is bound. A '?' after a word ("Why?") is not. Decided
// once the whole source has been read, as the letters may come later.
class CLostLetterCheck {
 public:
  // `codePage`: the Windows code page of the names; `moduleBound`: a
  // country module is.
  CLostLetterCheck(const CCharMap& charMap, std::string codePage, bool moduleBound);

  // A record was read (`ordinal` from 1). `decodingReported`: the characters
  // of its line that the code page lacks were reported as it was decoded,
  // and the '?' they became are not looked at again.
  void Read(const PLURecord& record, std::uint32_t ordinal, bool decodingReported);
  // Adds an event for each name with such a '?', once every record has been read.
  void Finish(CLossEventBuilder& events);

 private:
  const CCharMap& m_charMap;
  std::string m_codePage;
  bool m_moduleBound;
  std::array<bool, 128> m_highSeen{};  // Windows codes 0x80-0xFF the names hold
  struct Candidate {
    std::uint32_t ordinal;
    PLURecord record;
  };
  std::vector<Candidate> m_candidates;  // names with a '?' before a letter, perhaps
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_LOSS_REPORT_H_

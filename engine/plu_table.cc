#include "engine/plu_table.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/builtin_layouts.h"
#include "engine/catalogue.h"
#include "engine/option_scope.h"
#include "engine/orvikb_format.h"
#include "engine/plu_except.h"
#include "engine/record_members.h"
#include "engine/text_lines.h"
#include "engine/transfer_rules.h"
#include "fields/csv_item.h"
#include "fields/number_text.h"

namespace tarvex {
namespace {

std::unique_ptr<CFieldCodec> MakeCodec(int type, const std::uint8_t* buffer, std::size_t size,
                                       const TextOptions& options) {
  // Types with fixed decimals get a codec count of 0 whatever the options say; the table still
  // hands the option's own count to the field functions through Context().
  auto codec = std::make_unique<CFieldCodec>(buffer, size);
  codec->SetTextOptions(HasFixedDecimals(type) ? std::int8_t{0} : options.decimalCount,
                        options.useDecimalSeparator ? 1 : 0, options.itemSeparator,
                        options.stringSeparator, options.lineEnd);
  codec->SetItemQuoting(type == kCsvType);
  return codec;
}

// Whether two layouts hold the same entries up to and including their
// terminator (what a plan is made of).
bool SameLayout(std::span<const ProtocolEntry> a, std::span<const ProtocolEntry> b) {
  // If `a` runs out before a terminator, the layouts do not match, even when all its entries
  // agree.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i >= b.size() || std::memcmp(&a[i], &b[i], sizeof a[i]) != 0) return false;
    if (a[i].kind == kKindEnd) return true;
  }
  return false;
}

}  // namespace

CPLUTable::CPLUTable(const CountryRules& rules, int type, std::int8_t decimalCount)
    : m_rules(rules), m_type(type), m_decimalCount(decimalCount) {}

std::unique_ptr<CPLUTable> CPLUTable::OpenSource(const CountryRules& rules, int type,
                                                 std::span<const std::uint8_t> image,
                                                 const TextOptions& options, int recordCount) {
  std::unique_ptr<CPLUTable> table(new CPLUTable(rules, type, options.decimalCount));
  table->m_data = image.data();
  table->m_size = image.size();
  table->m_codec = MakeCodec(type, image.data(), image.size(), options);
  table->m_recordCount = recordCount >= 0 ? recordCount : TestPLUs(rules, type, image);
  if (type == kOrvikBType) table->ReadThroughHeader(image);
  return table;
}

void CPLUTable::ReadThroughHeader(std::span<const std::uint8_t> image) {
  const OrvikBHeader header = ReadOrvikBHeader(image);
  // An image that only has the tag has no records; one without it is
  // whatever a module makes of type 19.
  if (header.verdict == OrvikBHeader::Verdict::kNotOrvikB) return;
  m_recordCount = 0;
  if (!header.Accepted()) return;
  const std::vector<ProtocolEntry> layout =
      BuildOrvikBLayout(header.descriptors, OrvikBUse::kRecord).entries;
  m_protocol = std::make_unique<ProtocolEntry[]>(layout.size());
  std::copy(layout.begin(), layout.end(), m_protocol.get());
  m_entryCount = static_cast<int>(layout.size());
  m_plan = PlanFields(layout);
  // Its binary amounts carry their decimals; one written as text is read
  // at its decimal separator, into the run's decimals.
  m_codec->SetTextOptions(m_decimalCount, 1, m_codec->ItemSeparator(), m_codec->StringSeparator(),
                          m_codec->LineEnd());
  m_recordCount = static_cast<int>(std::min<std::uint32_t>(header.recordCount, INT32_MAX));
  m_firstRecord = header.firstRecord;
  m_recordStride = header.recordSize;
  m_position = static_cast<std::int32_t>(m_firstRecord);
}

std::vector<ProtocolEntry> SourceLayoutOf(const CountryRules& rules, int type,
                                          std::span<const std::uint8_t> image) {
  if (type == kOrvikBType) {
    if (const OrvikBHeader header = ReadOrvikBHeader(image); header.Accepted()) {
      return BuildOrvikBLayout(header.descriptors, OrvikBUse::kRecord).entries;
    }
  }
  return LayoutOf(rules, type);
}

void CPLUTable::TakeAmounts(PLURecord& record) {
  // The entries rounded and what they stored: events once the record holds its amounts.
  std::vector<std::pair<const ProtocolEntry*, std::int64_t>> rounded;
  for (int i = 0; i + 1 < m_entryCount; ++i) {
    const ProtocolEntry& entry = m_protocol[static_cast<std::size_t>(i)];
    if ((entry.fieldId != kFieldPrice && entry.fieldId != kFieldStock) ||
        entry.decimals == kRunDecimals) {
      continue;
    }
    // By value: the record's members are packed.
    const bool price = entry.fieldId == kFieldPrice;
    const std::int64_t stored = price ? record.price : record.stock;
    bool exact = true;
    const std::int64_t moved =
        MoveDecimals(stored, entry.decimals, price ? m_decimalCount : kStockDecimals, &exact);
    if (price) {
      record.price = moved;
    } else {
      record.stock = moved;
    }
    // Digits the record's amount has no place for: the amount is rounded.
    if (!exact && m_readingEvents) rounded.emplace_back(&entry, stored);
  }
  for (const auto& [entry, stored] : rounded) {
    m_readingEvents->Add(LossEvent::kNumberForm, m_recordsDone, MemberOfField(entry->fieldId),
                         record, {FormatNumber(stored, entry->decimals)});
  }
}

std::unique_ptr<CPLUTable> CPLUTable::OpenDestination(const CountryRules& rules, int type,
                                                      const std::string& path,
                                                      const TextOptions& options,
                                                      COutputTarget& target, std::string* reason) {
  std::unique_ptr<COutput> file = target.Create(path, reason);
  if (!file) throw CPLUexcept(kFileOpenError);
  std::unique_ptr<CPLUTable> table(new CPLUTable(rules, type, options.decimalCount));
  table->m_file = std::move(file);
  table->m_target = &target;
  table->m_recordBuffer = std::make_unique<std::uint8_t[]>(kRecordBufferSize);
  table->m_data = table->m_recordBuffer.get();
  table->m_codec = MakeCodec(type, table->m_data, kRecordBufferSize, options);
  table->m_codec->SetWriteBuffer(table->m_recordBuffer.get(), kRecordBufferSize);
  table->m_path = path;
  table->m_isDestination = true;
  const ConversionTypeInfo* info = BuiltinTypeInfo(type);
  table->m_textLines = info && info->countRule == RecordCountRule::kTextLines;
  const int method = FinalizeMethod(rules, type);
  // A definition file that cannot be made refuses the destination before
  // anything is written, as the destination itself would.
  if (method == kFinalDefinitionFile || method == kFinalCommentedDefinitionFile) {
    std::string why;
    table->m_definition = target.Create(DefinitionFileBeside(path), &why);
    if (!table->m_definition) {
      if (reason) *reason = std::string(kDefinitionFileName) + ": " + why;
      throw CPLUexcept(kFileOpenError);
    }
  }
  // Padding records take PLU numbers that no written record holds.
  if (method == kFinalPad || method == kFinalPadAndTrailer) table->m_writtenPlus.emplace();
  if (options.utf8Output && (DestinationOptionsOf(rules, type) & kOutputEncodingOption) != 0) {
    table->m_toUtf8 = std::make_unique<CTextConverter>("UTF-8", WindowsCodePageName(rules), "?");
  }
  return table;
}

// Outputs that were not published are discarded with their tables.
CPLUTable::~CPLUTable() = default;

// Keeps only the first failure, so a later one cannot hide the original reason and path.
bool CPLUTable::Check(const COutput& output) {
  if (!output.Failed()) return true;
  if (m_failureReason.empty()) {
    m_failureReason = output.Reason();
    m_failurePath = output.Path();
  }
  return false;
}

// May be called again: later calls skip finalizing and only report. The result rests on the stored
// reason, so a failure once recorded keeps every later call false. A source has nothing to finish
// and gets false.
bool CPLUTable::Finish() {
  if (!m_isDestination) return false;
  if (!m_finished) {
    m_finished = true;  // finalized once, even when finalizing fails
    RunFinalizeMethod();
  }
  Check(*m_file);
  if (m_definition) Check(*m_definition);
  return m_failureReason.empty();
}

bool CPLUTable::Publish() {
  if (!Finish()) return false;
  if (m_recordsDone == 0) return true;  // an empty conversion leaves no destination behind
  // Both files written and synced before either is renamed, so that only a
  // crash between the two renames can part them; the definition file first:
  // a destination is never published without it.
  if (m_definition && !m_definition->Prepare()) return Check(*m_definition);
  if (!m_file->Prepare()) return Check(*m_file);
  if (m_definition && !m_definition->Commit()) return Check(*m_definition);
  return m_file->Commit() || Check(*m_file);
}

// m_protocol is set only when at least one entry was fetched; while it is null, ReadRecord and
// WriteRecord use the whole-record functions.
void CPLUTable::FetchProtocol() {
  auto buffer = std::make_unique<ProtocolEntry[]>(kProtocolBufferEntries);
  m_entryCount = GetProtocol(m_rules, m_type, buffer.get(), kProtocolBufferEntries);
  if (m_entryCount >= 1) {
    m_protocol = std::move(buffer);
    const std::span<const ProtocolEntry> layout(m_protocol.get(),
                                                static_cast<std::size_t>(m_entryCount));
    const ReadFieldsFunction read = BuiltinReadFields(m_type);
    const WriteFieldsFunction write = BuiltinWriteFields(m_type);
    // The compiled functions belong to the built-in layout, so they serve only when the fetched
    // entries equal it byte for byte. A layout that differs in a single entry is planned from its
    // own entries instead.
    m_plan = read && write && SameLayout(layout, BuiltinLayout(m_type))
                 ? CompiledPlan(layout, read, write)
                 : PlanFields(layout);
  }
}

// The position goes in by address, so that the field functions can move the table's own.
// m_recordsDone is not yet raised at this point: the first record is number 0 here.
TransferContext CPLUTable::Context() {
  return TransferContext{*m_codec, &m_position, m_recordsDone, m_decimalCount, m_rules.charMap};
}

// Leaves m_position at the start of the next line with content, or at the end of the image with a
// false result. `p` runs ahead, and m_position follows only past a whole blank line, so skipped
// bytes at the front of a line with content are still read as part of it.
bool CPLUTable::SkipBlankLines() {
  // Rows of csv_item::IsEmptyRowByte, walked only as far as the first other
  // byte: most lines end the walk at their first byte.
  const std::uint8_t separator = m_codec->ItemSeparator();
  std::size_t p = static_cast<std::size_t>(m_position);
  for (;;) {
    while (p < m_size &&
           csv_item::IsEmptyRowByte(static_cast<char>(m_data[p]), static_cast<char>(separator))) {
      ++p;
    }
    if (p >= m_size) {
      m_position = static_cast<std::int32_t>(m_size);
      return false;
    }
    if (m_data[p] != '\r' && m_data[p] != '\n') return true;
    // CR LF counts as one line end, a lone CR or LF as one too: "\r\n\nA" moves the position from
    // 0 to 2 to 3. The bound keeps a CR in the last byte from looking beyond the image.
    p += m_data[p] == '\r' && p + 1 < m_size && m_data[p + 1] == '\n' ? 2 : 1;
    m_position = static_cast<std::int32_t>(p);
  }
}

Result CPLUTable::ReadRecord(PLURecord& record) {
  if (m_position < 0 || static_cast<std::size_t>(m_position) >= m_size ||
      static_cast<std::int64_t>(m_recordsDone) >= m_recordCount) {
    return kResultDone;
  }
  if (!m_protocol && m_recordsDone == 0) FetchProtocol();

  if (!m_protocol) {
    const int consumed =
        DecodePLU(m_rules, m_type, &record, m_data + m_position, static_cast<int>(m_recordsDone));
    if (consumed < 0) return kResultUnsupported;
    m_position = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t{m_position} + consumed, static_cast<std::int64_t>(m_size)));
    ++m_recordsDone;
    return kRecordMoved;
  }

  if (m_type == kCsvType && !SkipBlankLines()) return kResultDone;
  ClearRecord(record);
  ReadFields(m_plan, Context(), record);
  ++m_recordsDone;
  if (m_recordStride > 0) {
    // The header's records may be longer than a terminator's width says.
    m_position = static_cast<std::int32_t>(m_firstRecord + m_recordStride * m_recordsDone);
    TakeAmounts(record);
  } else if (m_plan.ended) {
    m_position += m_plan.endWidth;
  }
  if (m_readingEvents && !m_readNotes.notes.empty()) {
    for (const ReadNote& note : m_readNotes.notes) {
      const LossEvent::Kind kind = note.kind == ReadNote::kNotWhole     ? LossEvent::kUnread
                                   : note.kind == ReadNote::kNumberForm ? LossEvent::kNumberForm
                                   : note.kind == ReadNote::kCut        ? LossEvent::kCutOnReading
                                   : note.kind == ReadNote::kOutOfRange ? LossEvent::kOutOfRange
                                                                        : LossEvent::kQuotes;
      m_readingEvents->Add(kind, m_recordsDone, MemberOfField(note.fieldId), record, {note.item});
    }
    m_readNotes.notes.clear();
  }
  return kRecordMoved;
}

Result CPLUTable::WriteRecord(const PLURecord& record) {
  if (!m_isDestination) return kResultWriteError;
  if (!m_protocol && m_recordsDone == 0) {
    RunInitializeMethod();
    FetchProtocol();
  }

  if (!m_protocol) {
    const int produced = EncodePLU(m_rules, m_type, m_recordBuffer.get(), &record);
    if (produced <= 0) return kResultUnsupported;
    // A module claiming more than the buffer holds has failed.
    if (static_cast<std::size_t>(produced) > kRecordBufferSize) return kResultUnsupported;
    ++m_recordsDone;
    ++m_recordCount;
    if (!m_file->Write(m_recordBuffer.get(), static_cast<std::size_t>(produced))) {
      return kResultWriteError;
    }
    if (m_writtenPlus && !m_padding) m_writtenPlus->push_back(record.pluNumber);
    return kRecordMoved;
  }

  // The rules may translate the name or zero the stock on the way out.
  PLURecord outgoing = record;
  m_position = 0;
  WriteNotes notes;
  TransferContext context = Context();
  if (m_readBack && !m_padding) {
    context.notes = &notes;
    m_codec->ClearInexact();
  }
  if (WriteFields(m_plan, context, outgoing) != 0) return kResultMaxPlu;
  bool spaced = false;
  if (m_plan.ended) {
    if (m_plan.endWidth != 0) m_position = m_plan.endWidth;
    if (m_toUtf8) {
      m_utf8Line.clear();
      const std::size_t replaced =
          m_toUtf8->Convert(std::string_view(reinterpret_cast<const char*>(m_recordBuffer.get()),
                                             static_cast<std::size_t>(m_position)),
                            m_utf8Line);
      if (replaced > 0 && m_readBack && !m_padding) {
        m_readBack->NameNotInUtf8(record, m_recordsDone + 1);
      }
      if (!m_file->Write(reinterpret_cast<const std::uint8_t*>(m_utf8Line.data()),
                         m_utf8Line.size())) {
        return kResultWriteError;
      }
    } else {
      // A byte no text line holds (0xFF, a no-break space in the DOS code
      // pages) would make a file the type's test refuses, this program's
      // included: it is written as a space, the nearest character such a
      // file holds, and the read-back reports the change.
      if (m_textLines) {
        spaced = SpaceNonTextBytes(
                     std::span(m_recordBuffer.get(), static_cast<std::size_t>(m_position))) > 0;
      }
      if (!m_file->Write(m_recordBuffer.get(), static_cast<std::size_t>(m_position))) {
        return kResultWriteError;
      }
    }
  }
  if (m_readBack && !m_padding) {
    std::int32_t position = 0;
    m_readBack->Check(
        m_plan, std::span(m_protocol.get(), static_cast<std::size_t>(m_entryCount)),
        TransferContext{*m_codec, &position, m_recordsDone, m_decimalCount, m_rules.charMap},
        m_codec->Inexact() || spaced, record, outgoing, notes, m_recordsDone + 1);
  }
  ++m_recordCount;
  ++m_recordsDone;
  if (m_writtenPlus && !m_padding) m_writtenPlus->push_back(record.pluNumber);
  return kRecordMoved;
}

void CPLUTable::CheckReading(CLossEventBuilder* events) {
  m_readingEvents = events;
  m_readNotes.keepNotes = true;
  m_codec->SetReadNotes(events ? &m_readNotes : nullptr);
}

// Gathers only the kinds of notes, without the notes themselves; ReadRecord then makes no events,
// and TakeReadingKinds fetches the result.
void CPLUTable::CheckReadingKinds() {
  m_readingEvents = nullptr;
  m_readNotes.keepNotes = false;
  m_codec->SetReadNotes(&m_readNotes);
}

// Resets the kinds to 0, so each call returns only what was gathered since the one before.
std::uint32_t CPLUTable::TakeReadingKinds() { return std::exchange(m_readNotes.kinds, 0); }

void CPLUTable::CheckLosses(CLossEventBuilder* events, std::vector<ProtocolEntry> sourceLayout,
                            std::uint8_t itemSeparator, bool everyRecord) {
  if (events) {
    m_readBack.emplace(events, std::move(sourceLayout), itemSeparator, everyRecord);
  } else {
    m_readBack.reset();
  }
}

}  // namespace tarvex

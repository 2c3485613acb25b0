// CPLUTable: one side of a conversion.
//
// A source table reads records from a file image held in memory into the
// PLURecord its caller passes; a destination table writes records one by one
// to an output (engine/file_io.h) that replaces the destination file only
// when the run publishes it. Both consult the CountryRules they were opened
// with, which must outlive them. Each table owns its layout (fetched at the
// first record), its field codec and, for a destination, its outputs and a
// 1024-byte record buffer. A destination is completed by its type's finalize
// method in Finish; one destroyed without Publish leaves no file behind and
// the old one as it was.
#ifndef TARVEX_ENGINE_PLU_TABLE_H_
#define TARVEX_ENGINE_PLU_TABLE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/code_page.h"
#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/file_io.h"
#include "engine/loss_report.h"
#include "engine/plu_record.h"
#include "engine/read_back_check.h"
#include "engine/result.h"
#include "engine/transfer_rules.h"
#include "fields/field_codec.h"

namespace tarvex {

inline constexpr std::size_t kRecordBufferSize = 1024;

// The record a padded destination (a register image) is filled up with
// under `pluNumber`: named "PLU <number>", the rest as a register's empty
// item.
PLURecord PaddingRecord(std::uint32_t pluNumber);

// The layout a source table of `type` reads `image` with: an OrvikB file's
// own header for type 19, else the type's layout (LayoutOf).
std::vector<ProtocolEntry> SourceLayoutOf(const CountryRules& rules, int type,
                                          std::span<const std::uint8_t> image);

class CPLUTable {
 public:
  // A source over `image`, which must outlive the table. Never fails; the
  // record count is TestPLUs of the image (0 or -1 when it is no source), or
  // `recordCount` when the caller has it from an analysis of this image.
  // Type 19 reads an OrvikB file through its own header (its count, and
  // each field into the member it stands for); an image that header
  // refuses has no records.
  static std::unique_ptr<CPLUTable> OpenSource(const CountryRules& rules, int type,
                                               std::span<const std::uint8_t> image,
                                               const TextOptions& options, int recordCount = -1);
  // A destination for `path` made by `target`; throws
  // CPLUexcept(kFileOpenError) when the target refuses it, and then says why
  // in `*reason` when given.
  static std::unique_ptr<CPLUTable> OpenDestination(const CountryRules& rules, int type,
                                                    const std::string& path,
                                                    const TextOptions& options,
                                                    COutputTarget& target,
                                                    std::string* reason = nullptr);
  ~CPLUTable();

  CPLUTable(const CPLUTable&) = delete;
  CPLUTable& operator=(const CPLUTable&) = delete;

  // Reads the next record into `record`: kRecordMoved, kResultDone when no
  // record is left, kResultUnsupported when the type has no way to decode.
  Result ReadRecord(PLURecord& record);
  // Appends `record`: kRecordMoved, kResultUnsupported (no way to encode),
  // kResultWriteError (no destination, or the write failed) or kResultMaxPlu
  // (the layout cannot hold the record's PLU number).
  Result WriteRecord(const PLURecord& record);

  int RecordCount() const { return m_recordCount; }
  std::uint32_t RecordsDone() const { return m_recordsDone; }

  // Finalizes a destination (once). Returns false when any write of the
  // destination or its definition file failed.
  bool Finish();
  // Finishes, then replaces the destination (and "head.out") with what was
  // written; a destination that received no record publishes nothing.
  // Returns false when that failed; the old files are then as they were.
  bool Publish();
  // From now on every record written (but padding) is read back and compared
  // with the record that was written; losses go to `events` (see
  // engine/loss_report.h). `sourceLayout` empty: the source carries every member.
  // Records are read back where the codec or the rules may have changed
  // what was written, or all of them with `everyRecord`.
  void CheckLosses(CLossEventBuilder* events, std::vector<ProtocolEntry> sourceLayout,
                   std::uint8_t itemSeparator, bool everyRecord = false);

  // From now on every item of a source that the reading does not take as
  // written (see fields/read_notes.h) is an event in `events`.
  void CheckReading(CLossEventBuilder* events);
  // As CheckReading, but only which kinds of ReadNote the records read
  // since the last call had (bit k: ReadNote::Kind k), without events.
  void CheckReadingKinds();
  std::uint32_t TakeReadingKinds();
  // Zero-padded items read so far whose length is not their field's: no
  // loss, but the sign of another type's writer.
  std::uint32_t OtherWriterItems() const { return m_readNotes.otherWriter; }

  // Why writing or publishing failed, and the file it was; empty if it did not.
  const std::string& FailureReason() const { return m_failureReason; }
  const std::string& FailurePath() const { return m_failurePath; }

  // The initialize and finalize methods of the table's type; see table_methods.cc.
  bool RunInitializeMethod();
  bool RunFinalizeMethod();

 private:
  CPLUTable(const CountryRules& rules, int type, std::int8_t decimalCount);

  void FetchProtocol();
  // Takes the layout and record count from an OrvikB image's header.
  void ReadThroughHeader(std::span<const std::uint8_t> image);
  // Moves the amounts of a record read through a header with decimals of
  // their own into the record's (price: the run's; stock: thousandths).
  void TakeAmounts(PLURecord& record);
  TransferContext Context();
  bool PadToFinalCount();
  // Moves a CSV source past rows a spreadsheet left empty; false when no
  // line is left.
  bool SkipBlankLines();
  bool AppendRecordCount();
  bool PatchOrvikBCount();
  bool WriteDefinitionFile(bool commented);
  bool Check(const COutput& output);

  const CountryRules& m_rules;
  std::unique_ptr<CFieldCodec> m_codec;
  int m_type;
  std::unique_ptr<ProtocolEntry[]> m_protocol;
  int m_entryCount = 0;
  // The protocol's fields, settled once; compiled where the protocol is
  // exactly a built-in layout.
  FieldPlan m_plan;
  std::string m_path;
  std::size_t m_size = 0;
  bool m_isDestination = false;
  bool m_textLines = false;  // a destination of text lines (types 6-9)
  int m_recordCount = 0;
  std::uint32_t m_recordsDone = 0;
  std::int8_t m_decimalCount;
  COutputTarget* m_target = nullptr;
  std::unique_ptr<COutput> m_file;
  std::unique_ptr<COutput> m_definition;  // "head.out", when the type writes one
  std::string m_failureReason;
  std::string m_failurePath;
  const std::uint8_t* m_data = nullptr;
  std::unique_ptr<std::uint8_t[]> m_recordBuffer;
  std::int32_t m_position = 0;
  // A source read through its own header: where its records start, and
  // their size (0: any other table).
  std::uint64_t m_firstRecord = 0;
  std::uint64_t m_recordStride = 0;
  bool m_finished = false;
  bool m_padding = false;  // finalization is writing padding records
  // The PLU numbers written, for a type that pads its records.
  std::optional<std::vector<std::uint32_t>> m_writtenPlus;
  std::optional<CReadBackCheck> m_readBack;  // when losses are looked for
  CLossEventBuilder* m_readingEvents = nullptr;
  std::unique_ptr<CTextConverter> m_toUtf8;  // a CSV destination written in UTF-8
  std::string m_utf8Line;
  ReadNotes m_readNotes;
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_PLU_TABLE_H_

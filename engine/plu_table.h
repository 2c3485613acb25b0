// CPLUTable: one side of a conversion.
//
// A source table reads records from a file image held in memory into the
// PLURecord its caller passes; a destination table creates a file and appends
// records to it one by one. Both consult the CountryRules they were opened
// with, which must outlive them. Each table owns its layout (fetched at
// the first record), its field codec and, for a destination, its file and a
// 1024-byte record buffer. A destination is completed by its type's finalize
// method when it is closed or destroyed, whatever ended the run.
#ifndef TARVEX_ENGINE_PLU_TABLE_H_
#define TARVEX_ENGINE_PLU_TABLE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/country_rules.h"
#include "engine/csv_options.h"
#include "engine/file_io.h"
#include "engine/plu_record.h"
#include "engine/result.h"
#include "engine/transfer_rules.h"
#include "fields/field_codec.h"

namespace tarvex {

inline constexpr std::size_t kRecordBufferSize = 1024;

class CPLUTable {
 public:
  // A source over `image`, which must outlive the table. Never fails; the
  // record count is TestPLUs of the image (0 or -1 when it is no source).
  static std::unique_ptr<CPLUTable> OpenSource(const CountryRules& rules, int type,
                                               std::span<const std::uint8_t> image,
                                               const TextOptions& options);
  // Creates `path`; throws CPLUexcept(kFileOpenError) when it cannot.
  static std::unique_ptr<CPLUTable> OpenDestination(const CountryRules& rules, int type,
                                                    const std::string& path,
                                                    const TextOptions& options);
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

  // Finalizes and closes a destination (once). Returns false when a write of
  // the destination or its closing failed.
  bool Close();

  // The initialize and finalize methods of the table's type; see table_methods.cc.
  bool RunInitializeMethod();
  bool RunFinalizeMethod();

 private:
  CPLUTable(const CountryRules& rules, int type, std::int8_t decimalCount);

  void FetchProtocol();
  TransferContext Context();
  bool PadToFinalCount();
  bool AppendRecordCount();
  bool PatchOrvikBCount();
  bool WriteDefinitionFile(bool commented);

  const CountryRules& m_rules;
  std::unique_ptr<CFieldCodec> m_codec;
  int m_type;
  std::unique_ptr<ProtocolEntry[]> m_protocol;
  int m_entryCount = 0;
  std::string m_path;
  std::size_t m_size = 0;
  bool m_isDestination = false;
  int m_recordCount = 0;
  std::uint32_t m_recordsDone = 0;
  std::int8_t m_decimalCount;
  std::unique_ptr<COutputFile> m_file;
  const std::uint8_t* m_data = nullptr;
  std::unique_ptr<std::uint8_t[]> m_recordBuffer;
  std::int32_t m_position = 0;
  bool m_closed = false;
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_PLU_TABLE_H_

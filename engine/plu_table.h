// CPLUTable: one side of a conversion.
//
// A source table reads records from a file image held in memory into the
// process-wide PLURecord; a destination table creates a file and appends the
// PLURecord to it record by record. Each table owns its layout (fetched at
// the first record), its field codec and, for a destination, its file and a
// 1024-byte record buffer. A destination is completed by its type's finalize
// method when it is closed or destroyed, whatever ended the run.
#ifndef TARVEX_ENGINE_PLU_TABLE_H_
#define TARVEX_ENGINE_PLU_TABLE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/csv_options.h"
#include "engine/file_io.h"
#include "engine/plu_record.h"
#include "engine/transfer_rules.h"
#include "fields/field_codec.h"

namespace tarvex {

// Results of ReadRecord and WriteRecord (the conversion run's result codes).
enum TableResult : int {
  kRecordDone = 0,       // a record was read or written
  kSourceExhausted = 1,  // no record left to read
  kNoEncoding = 2,       // no layout and no working module hook
  kNotWritable = 5,      // not a destination, or a write to its file failed
  kMaxPluReached = 6,    // the layout cannot hold the record's PLU number
};

inline constexpr std::size_t kRecordBufferSize = 1024;

class CPLUTable {
 public:
  // A source over `image`, which must outlive the table. Never fails; the
  // record count is TestPLUs of the image (0 or -1 when it is no source).
  static std::unique_ptr<CPLUTable> OpenSource(int type, std::span<const std::uint8_t> image,
                                               const TextOptions& options);
  // Creates `path`; throws CPLUexcept(kFileOpenError) when it cannot.
  static std::unique_ptr<CPLUTable> OpenDestination(int type, const std::string& path,
                                                    const TextOptions& options);
  ~CPLUTable();

  CPLUTable(const CPLUTable&) = delete;
  CPLUTable& operator=(const CPLUTable&) = delete;

  int ReadRecord();
  int WriteRecord();

  int RecordCount() const { return m_recordCount; }
  std::uint32_t RecordsDone() const { return m_recordsDone; }

  // Finalizes and closes a destination (once). Returns false when a write of
  // the destination or its closing failed.
  bool Close();

  // The initialize and finalize methods of the table's type; see table_methods.cc.
  bool RunInitializeMethod();
  bool RunFinalizeMethod();

 private:
  CPLUTable(int type, std::int8_t decimalCount);

  void FetchProtocol();
  TransferContext Context();
  bool PadToFinalCount();
  bool AppendRecordCount();
  bool PatchOrvikBCount();
  bool WriteDefinitionFile(bool commented);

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

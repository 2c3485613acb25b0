// COrvikBTransfer: exports a self-describing OrvikB file (type 19) as CSV
// (type 17), one line per record, with the fields in the order its header
// lists them. It reads the file's image record by record, and neither uses
// the PLURecord nor the catalogue rules.
#ifndef TARVEX_ENGINE_ORVIKB_TRANSFER_H_
#define TARVEX_ENGINE_ORVIKB_TRANSFER_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "engine/orvikb_format.h"
#include "engine/plu_record.h"
#include "engine/result.h"
#include "fields/field_codec.h"

namespace tarvex {

class COrvikBTransfer {
 public:
  // Checks the header of `image`, which must outlive the transfer.
  // Afterwards RecordCount() is above 0 when the file was accepted. Lines go
  // to `destination` (none: the file is only checked).
  COrvikBTransfer(std::span<const std::uint8_t> image, COutput* destination,
                  std::uint8_t itemSeparator, std::uint8_t stringSeparator, std::uint8_t lineEnd);
  ~COrvikBTransfer();

  COrvikBTransfer(const COrvikBTransfer&) = delete;
  COrvikBTransfer& operator=(const COrvikBTransfer&) = delete;

  // Writes the next record as one line. Returns kRecordMoved (more may
  // follow), kResultDone (no bytes remain), kResultReadError (a record could
  // not be read whole), kResultWriteError (the destination could not be
  // written) or kResultBadData (the bytes left are no whole record).
  Result TransferRecord();

  // Where the lines go from now on (none: nowhere).
  void SetDestination(COutput* destination) { m_destination = destination; }

  std::uint32_t RecordCount() const { return m_recordCount; }
  std::uint32_t RecordsDone() const { return m_recordsDone; }

 private:
  void BuildLayout();
  const std::string& FormatLine();

  std::unique_ptr<CFieldCodec> m_codec;
  std::vector<ProtocolEntry> m_layout;
  std::uint8_t m_itemSeparator;
  std::uint8_t m_lineEnd;
  std::uint8_t m_stringSeparator;
  std::span<const std::uint8_t> m_image;
  COutput* m_destination;
  std::uint64_t m_next = 0;  // offset of the next record in the image
  std::uint64_t m_remaining = 0;
  std::uint32_t m_fieldCount = 0;
  std::vector<OrvikBDescriptor> m_descriptors;
  std::uint64_t m_recordSize = 0;
  std::uint32_t m_recordCount = 0;
  std::uint32_t m_recordsDone = 0;
  std::vector<std::uint8_t> m_record;
  std::string m_line;  // the line being formatted, its capacity kept
};

}  // namespace tarvex

#endif  // TARVEX_ENGINE_ORVIKB_TRANSFER_H_

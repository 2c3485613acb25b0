/*
 * Turns the fixed-size records of an image into text lines, one for each call of TransferRecord.
 * The constructor takes the header's verdict and sizes one record buffer; each call copies the
 * next record into it, and FormatLine has the codec append the fields in layout order. When the
 * header was not accepted there is no codec, and the calls yield only a result code.
 */
#include "engine/orvikb_transfer.h"

#include <algorithm>
#include <utility>

namespace tarvex {

COrvikBTransfer::COrvikBTransfer(std::span<const std::uint8_t> image, COutput* destination,
                                 std::uint8_t itemSeparator, std::uint8_t stringSeparator,
                                 std::uint8_t lineEnd)
    : m_itemSeparator(itemSeparator),
      m_lineEnd(lineEnd),
      m_stringSeparator(stringSeparator),
      m_image(image),
      m_destination(destination) {
  OrvikBHeader header = ReadOrvikBHeader(image);
  // The bytes after the record count; a header that ends before it leaves them all.
  m_remaining = image.size() - header.firstRecord;
  m_next = header.firstRecord;
  if (!header.Accepted()) return;
  m_fieldCount = static_cast<std::uint32_t>(header.descriptors.size());
  m_descriptors = std::move(header.descriptors);
  m_recordSize = header.recordSize;
  m_recordCount = header.recordCount;
  m_record.resize(m_recordSize);
  // The codec gets the address of m_record once, and every later record is copied into those same
  // bytes, so m_record must not be resized after this.
  m_codec = std::make_unique<CFieldCodec>(m_record.data(), m_record.size());
  m_codec->SetWriteBuffer(m_record.data(), m_record.size());
  m_codec->SetTextOptions(0, 1, m_itemSeparator, m_stringSeparator, m_lineEnd);
}

COrvikBTransfer::~COrvikBTransfer() = default;

void COrvikBTransfer::BuildLayout() {
  m_layout = BuildOrvikBLayout(m_descriptors, OrvikBUse::kExport).entries;
}

const std::string& COrvikBTransfer::FormatLine() {
  // One line buffer for the whole transfer: no allocation per record.
  std::string& line = m_line;
  line.clear();
  // The layout's last entry is its terminator, hence i + 1 here; the item separator needs i + 2,
  // so none follows the last field.
  for (std::size_t i = 0; i + 1 < m_layout.size(); ++i) {
    const ProtocolEntry& entry = m_layout[i];
    const bool quoted = m_stringSeparator != 0 && entry.fieldId == kFieldName;
    std::int32_t cursor = 0;
    if (quoted) line.push_back(static_cast<char>(m_stringSeparator));
    m_codec->AppendText(entry, &cursor, false, line);
    if (quoted) line.push_back(static_cast<char>(m_stringSeparator));
    if (i + 2 < m_layout.size()) line.push_back(static_cast<char>(m_itemSeparator));
  }
  switch (m_lineEnd) {
    case 0: line.push_back('\0'); break;
    case '\n':
    case '\r': line += "\r\n"; break;
    default: line.push_back(static_cast<char>(m_lineEnd)); break;
  }
  return line;
}

Result COrvikBTransfer::TransferRecord() {
  if (m_layout.empty()) BuildLayout();
  if (m_remaining == 0) return kResultDone;
  // A file that was not accepted has nothing to transfer.
  if (!m_codec || m_recordSize == 0) return kResultBadData;
  if (m_next > m_image.size() || m_image.size() - m_next < m_record.size()) return kResultReadError;
  std::copy_n(m_image.data() + m_next, m_record.size(), m_record.begin());
  m_next += m_record.size();
  const std::string& line = FormatLine();
  if (m_destination && !m_destination->Write(line.data(), line.size())) return kResultWriteError;
  m_remaining -= m_recordSize;
  ++m_recordsDone;
  // With 56-byte records and 112 bytes left, two calls bring m_remaining to 56 and then 0, and the
  // third returns kResultDone.
  return m_remaining % m_recordSize != 0 ? kResultBadData : kRecordMoved;
}

}  // namespace tarvex

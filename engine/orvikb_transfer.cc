#include "engine/orvikb_transfer.h"

#include <algorithm>

#include "fields/little_endian.h"

namespace tarvex {
namespace {

// ProtocolEntry offsets and widths are single bytes.
constexpr std::uint64_t kMaxEntryByte = 255;

bool ProducesEntry(const OrvikBDescriptor& d) {
  return OrvikBFieldId(d.id).has_value() && OrvikBEncodingOf(d.typeCode).has_value();
}

}  // namespace

COrvikBTransfer::COrvikBTransfer(std::span<const std::uint8_t> image, COutput* destination,
                                 std::uint8_t itemSeparator, std::uint8_t stringSeparator,
                                 std::uint8_t lineEnd)
    : m_itemSeparator(itemSeparator),
      m_lineEnd(lineEnd),
      m_stringSeparator(stringSeparator),
      m_image(image),
      m_destination(destination) {
  m_remaining = image.size();
  if (m_remaining < kOrvikBDescriptorsOffset) return;
  const std::uint8_t* start = image.data();
  if (LoadLe32(start + kOrvikBTagOffset) != kOrvikBTag ||
      LoadLe32(start + kOrvikBReservedOffset) != 0) {
    return;
  }
  m_fieldCount = LoadLe32(start + kOrvikBFieldCountOffset);
  if (m_fieldCount == 0) return;

  // All header arithmetic is 64-bit (and the product checked), so no value
  // of a malformed file can wrap around into an accepted length.
  m_remaining -= kOrvikBDescriptorsOffset;
  const std::uint64_t descriptorBytes = std::uint64_t{kOrvikBDescriptorSize} * m_fieldCount;
  if (m_remaining < descriptorBytes) return;
  const std::uint8_t* raw = start + kOrvikBDescriptorsOffset;
  m_descriptors.resize(m_fieldCount);
  std::uint64_t offset = 0;
  bool addressable = true;
  for (std::uint32_t i = 0; i < m_fieldCount; ++i) {
    m_descriptors[i] = LoadOrvikBDescriptor(raw + std::uint64_t{kOrvikBDescriptorSize} * i);
    if (ProducesEntry(m_descriptors[i]) &&
        (offset > kMaxEntryByte || m_descriptors[i].size > kMaxEntryByte)) {
      addressable = false;
    }
    offset += m_descriptors[i].size;
  }
  m_remaining -= descriptorBytes;
  m_recordSize = offset;

  if (m_remaining < kOrvikBCountSize) return;
  m_recordCount = LoadLe32(raw + descriptorBytes);
  m_remaining -= kOrvikBCountSize;
  m_next = kOrvikBDescriptorsOffset + descriptorBytes + kOrvikBCountSize;

  // A record of no bytes would make any record count fit. A record whose
  // fields lie beyond the reach of a layout entry cannot be exported.
  std::uint64_t expected = 0;
  if (m_recordSize == 0 ||
      __builtin_mul_overflow(m_recordSize, std::uint64_t{m_recordCount}, &expected) ||
      expected != m_remaining || !addressable) {
    m_recordCount = 0;
    return;
  }

  // With at least one record, the record fits in the file just checked.
  if (m_recordCount > 0) m_record.resize(m_recordSize);
  m_codec = std::make_unique<CFieldCodec>(m_record.data(), m_record.size());
  m_codec->SetWriteBuffer(m_record.data(), m_record.size());
  m_codec->SetTextOptions(0, 1, m_itemSeparator, m_stringSeparator, m_lineEnd);
}

COrvikBTransfer::~COrvikBTransfer() = default;

void COrvikBTransfer::BuildLayout() {
  m_layout.clear();
  std::uint64_t offset = 0;
  for (const OrvikBDescriptor& d : m_descriptors) {
    const auto field = OrvikBFieldId(d.id);
    const auto encoding = OrvikBEncodingOf(d.typeCode);
    if (field && encoding) {
      ProtocolEntry entry{};
      entry.kind = encoding->kind;
      entry.fieldId = static_cast<std::int8_t>(*field);
      entry.offset = static_cast<std::uint8_t>(offset);
      entry.width = static_cast<std::uint8_t>(d.size);
      entry.decimals = encoding->decimals;
      entry.defaultValue = d.id == 1 ? 18 : 0;  // bar codes keep at least 18 digits
      m_layout.push_back(entry);
    }
    offset += d.size;
  }
  m_layout.push_back(ProtocolEntry{});  // terminator
}

const std::string& COrvikBTransfer::FormatLine() {
  // One line buffer for the whole transfer: no allocation per record.
  std::string& line = m_line;
  line.clear();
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
  return m_remaining % m_recordSize != 0 ? kResultBadData : kRecordMoved;
}

}  // namespace tarvex

// Initialisation and finalisation of destination tables: the OrvikB header,
// padding records up to the size class, the record-count trailer, the
// record count patched into the OrvikB header, and the definition file.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/orvikb_format.h"
#include "engine/padding.h"
#include "engine/plu_table.h"
#include "fields/little_endian.h"

namespace tarvex {

PLURecord PaddingRecord(std::uint32_t pluNumber) {
  PLURecord record;
  ClearRecord(record);
  record.allowNegativeStock = 1;
  record.allowFractions = 1;
  record.salesUnit = 1;
  record.department = 1;
  record.priceRegulation = 8;
  record.pluNumber = pluNumber;
  // "PLU " and the number, formatted in place: padding may be most of a file.
  char name[4 + 10] = {'P', 'L', 'U', ' '};
  const char* end = std::to_chars(name + 4, name + sizeof name, pluNumber).ptr;
  std::memcpy(record.name, name, std::min(static_cast<std::size_t>(end - name), kMaxNameLength));
  return record;
}

bool CPLUTable::RunInitializeMethod() {
  if (!m_isDestination || m_recordsDone != 0) return false;
  switch (InitializeMethod(m_rules, m_type)) {
    case kInitNothing: return true;
    case kInitOrvikBHeader: {
      const auto header = OrvikBHeaderTemplate();
      return m_file->Write(header.data(), header.size());
    }
    default: return false;
  }
}

bool CPLUTable::RunFinalizeMethod() {
  if (!m_isDestination) return false;
  if (m_recordsDone == 0) {
    // An empty conversion leaves no destination behind.
    m_file->Discard();
    return true;
  }
  switch (FinalizeMethod(m_rules, m_type)) {
    case kFinalNothing: return true;
    case kFinalPad: return PadToFinalCount();
    case kFinalCountTrailer: return AppendRecordCount();
    case kFinalPadAndTrailer: return PadToFinalCount() && AppendRecordCount();
    case kFinalOrvikBCount: return PatchOrvikBCount();
    case kFinalDefinitionFile: return WriteDefinitionFile(false);
    case kFinalCommentedDefinitionFile: return WriteDefinitionFile(true);
    default: return false;
  }
}

bool CPLUTable::PadToFinalCount() {
  const int target = GetNextFinalPLUCount(m_rules, m_type, m_recordsDone);
  if (target < 1) return false;
  m_padding = true;
  CPaddingNumbers numbers(m_writtenPlus ? std::move(*m_writtenPlus) : std::vector<std::uint32_t>{});
  while (m_recordsDone < static_cast<std::uint32_t>(target)) {
    if (WriteRecord(PaddingRecord(numbers.Next())) != kRecordMoved) return false;
  }
  return true;
}

bool CPLUTable::AppendRecordCount() {
  std::uint8_t trailer[2];
  StoreLittleEndian(trailer, sizeof trailer, static_cast<std::uint32_t>(m_recordCount));
  return m_file->Write(trailer, sizeof trailer);
}

bool CPLUTable::PatchOrvikBCount() {
  std::uint8_t count[4];
  StoreLittleEndian(count, sizeof count, m_recordsDone);
  return m_file->WriteAt(kOrvikBCountOffset, count, sizeof count);
}

bool CPLUTable::WriteDefinitionFile(bool commented) {
  // Created with the destination (OpenDestination).
  if (!m_definition) return false;
  const std::string contents = DefinitionFileContents(commented);
  return m_definition->Write(contents.data(), contents.size());
}

}  // namespace tarvex

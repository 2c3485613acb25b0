// Initialisation and finalisation of destination tables: the OrvikB header,
// padding records up to the size class, the record-count trailer, the
// record count patched into the OrvikB header, and the definition file.
#include <cstring>
#include <string>

#include "engine/catalogue.h"
#include "engine/orvikb_format.h"
#include "engine/plu_table.h"

namespace tarvex {
namespace {

enum InitializeMethodId { kInitNothing = 0, kInitOrvikBHeader = 4 };

enum FinalizeMethodId {
  kFinalNothing = 0,
  kFinalPad = 1,
  kFinalCountTrailer = 2,
  kFinalPadAndTrailer = 3,
  kFinalOrvikBCount = 4,
  kFinalDefinitionFile = 5,
  kFinalCommentedDefinitionFile = 6,
};

// The members every padding record shares; number and name are set per record.
void PreparePaddingRecord() {
  ClearRecord();
  PLURecord& record = ThePLURecord();
  record.allowNegativeStock = 1;
  record.allowFractions = 1;
  record.salesUnit = 1;
  record.department = 1;
  record.priceRegulation = 8;
}

// The directory part of `path`, including its last '/'.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool CPLUTable::RunInitializeMethod() {
  if (!m_isDestination || m_recordsDone != 0) return false;
  switch (InitializeMethod(m_type)) {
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
    m_file->CloseAndDelete();
    return true;
  }
  switch (FinalizeMethod(m_type)) {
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
  const int target = GetNextFinalPLUCount(m_type, m_recordsDone);
  if (target < 1) return false;
  PreparePaddingRecord();
  PLURecord& record = ThePLURecord();
  while (m_recordsDone < static_cast<std::uint32_t>(target)) {
    record.pluNumber = m_recordsDone + 1;
    const std::string name = "PLU " + std::to_string(record.pluNumber);
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name.data(), std::min(name.size(), kMaxNameLength));
    if (WriteRecord() != kRecordDone) return false;
  }
  return true;
}

bool CPLUTable::AppendRecordCount() {
  const std::uint8_t trailer[2] = {static_cast<std::uint8_t>(m_recordCount),
                                   static_cast<std::uint8_t>(m_recordCount >> 8)};
  return m_file->Write(trailer, sizeof trailer);
}

bool CPLUTable::PatchOrvikBCount() {
  std::uint8_t count[4];
  for (int i = 0; i < 4; ++i) count[i] = static_cast<std::uint8_t>(m_recordsDone >> (8 * i));
  return m_file->WriteAt(kOrvikBCountOffset, count, sizeof count);
}

bool CPLUTable::WriteDefinitionFile(bool commented) {
  std::unique_ptr<COutputFile> file =
      COutputFile::Create(DirectoryOf(m_path) + kDefinitionFileName);
  if (!file) return false;
  const std::string contents = DefinitionFileContents(commented);
  file->Write(contents.data(), contents.size());
  return file->Close();
}

}  // namespace tarvex

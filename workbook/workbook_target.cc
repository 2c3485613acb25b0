/*
 * Lets a conversion that writes CSV end up as a workbook. The output gathers the CSV in memory,
 * and Prepare turns it into a sheet, writes that as XLSX or ODS, reads it back to check it, and
 * passes the bytes to the wrapped output. Commit and Discard then act on that output, so nothing
 * reaches it before the workbook has passed its check.
 */
#include "workbook/workbook_target.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "workbook/workbook_format.h"

namespace tarvex {
namespace {

class CWorkbookOutput : public COutput {
 public:
  // The base is initialised before `m_inner`, so `inner` still holds its output when Path() is
  // called. `m_columns` only views the columns, which must outlive this object.
  CWorkbookOutput(std::unique_ptr<COutput> inner, int type, std::span<const WorkbookColumn> columns)
      : COutput(inner->Path()), m_inner(std::move(inner)), m_type(type), m_columns(columns) {}

  bool Write(const void* data, std::size_t size) override {
    m_csv.append(static_cast<const char*>(data), size);
    return true;
  }
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    // Only bytes already gathered can be overwritten. Testing the offset first keeps the
    // subtraction from wrapping: with 10 bytes held, 3 bytes at offset 8 are refused, as only 2
    // remain.
    if (offset > m_csv.size() || size > m_csv.size() - offset) {
      Fail("write beyond the end");
      return false;
    }
    std::memcpy(m_csv.data() + offset, data, size);
    return true;
  }
  bool Prepare() override {
    // The work is done once: a later call, such as the one from Commit, only reports how the first
    // went.
    if (m_prepared || Failed()) return !Failed();
    m_prepared = true;
    std::vector<std::uint8_t> workbook;
    std::string error;
    if (!MakeWorkbook(m_type, m_csv, m_columns, &workbook, &error, m_inner->Folder())) {
      Fail(error);
      m_inner->Discard();
      return false;
    }
    m_csv.clear();
    if (!m_inner->Write(workbook.data(), workbook.size()) || !m_inner->Prepare()) {
      Fail(m_inner->Reason().empty() ? "the workbook could not be written" : m_inner->Reason());
      return false;
    }
    return true;
  }
  bool Commit() override {
    // Commit works without an earlier Prepare, and never commits the inner output if preparing
    // failed.
    if (!Prepare()) return false;
    if (!m_inner->Commit()) {
      Fail(m_inner->Reason());
      return false;
    }
    return true;
  }
  void Discard() override {
    m_csv.clear();
    m_inner->Discard();
  }

 private:
  std::unique_ptr<COutput> m_inner;
  int m_type;
  std::span<const WorkbookColumn> m_columns;
  std::string m_csv;
  bool m_prepared = false;
};

// The rows and the cells of `sheet` that hold something.
std::pair<std::size_t, std::size_t> FilledCounts(const Sheet& sheet) {
  std::size_t rows = 0;
  std::size_t cells = 0;
  for (const SheetRow& row : sheet.rows) {
    // Only filled cells count, so blanks that a reader adds or drops make no difference. A title
    // row of 3 cells and a record with 2 filled ones give {2, 5}.
    const auto filled = static_cast<std::size_t>(
        std::count_if(row.begin(), row.end(), [](const SheetCell& cell) { return !cell.Empty(); }));
    rows += filled > 0;
    cells += filled;
  }
  return {rows, cells};
}

// Whether `workbook` reads back, through the reader of its sources, into
// as many rows and cells as `sheet` has: a library that failed to write
// a part of it without saying so leaves a workbook that does not.
bool ReadsBack(int type, std::span<const std::uint8_t> workbook, const Sheet& sheet,
               std::string* error) {
  Sheet read;
  std::string why;
  const bool ok =
      type == kOdsType ? ReadOdsSheet(workbook, &read, &why) : ReadXlsxSheet(workbook, &read, &why);
  if (!ok) {
    *error = "the workbook written does not read back (" + why + ")";
    return false;
  }
  // Compares counts, not contents: a changed value in a cell that is still filled goes unnoticed.
  if (FilledCounts(read) != FilledCounts(sheet)) {
    *error = "the workbook written does not read back whole";
    return false;
  }
  return true;
}

}  // namespace

bool MakeWorkbook(int type, std::string_view csv, std::span<const WorkbookColumn> columns,
                  std::vector<std::uint8_t>* out, std::string* error,
                  const std::string& temporaryFolder) {
  const Sheet sheet = SheetOfCsv(csv, columns);
  const std::string name = CWorkbookTarget::kSheetName;
  const bool written = type == kOdsType ? WriteOds(sheet, name, out, error)
                                        : WriteXlsx(sheet, name, out, error, temporaryFolder);
  // Read back only after the writer succeeded. When the check fails, `*out` already holds the
  // workbook, so callers must go by the result.
  return written && ReadsBack(type, *out, sheet, error);
}

std::unique_ptr<COutput> CWorkbookTarget::Create(const std::string& path, std::string* reason) {
  std::unique_ptr<COutput> inner = m_inner.Create(path, reason);
  if (!inner) return nullptr;
  // The output views this target's own `m_columns`, so the target must outlive each output it
  // creates.
  return std::make_unique<CWorkbookOutput>(std::move(inner), m_type, m_columns);
}

}  // namespace tarvex

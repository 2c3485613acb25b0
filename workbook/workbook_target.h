// Where a conversion into a workbook writes: the run writes the CSV type's
// items as always, and this target turns them into the workbook when the
// output is prepared, then hands it to the target that writes files (the
// disk's safe way, or memory).
#ifndef TARVEX_WORKBOOK_WORKBOOK_TARGET_H_
#define TARVEX_WORKBOOK_WORKBOOK_TARGET_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "workbook/sheet_csv.h"

namespace tarvex {

class CWorkbookTarget : public COutputTarget {
 public:
  // `type`: kXlsxType or kOdsType; `inner` must outlive the target.
  CWorkbookTarget(int type, std::vector<WorkbookColumn> columns, COutputTarget& inner)
      : m_type(type), m_columns(std::move(columns)), m_inner(inner) {}
  std::unique_ptr<COutput> Create(const std::string& path, std::string* reason) override;

  // The name of the one sheet a written workbook holds.
  static constexpr const char* kSheetName = "PLU";

 private:
  int m_type;
  std::vector<WorkbookColumn> m_columns;
  COutputTarget& m_inner;
};

// The workbook of type `type` holding the items of `csv` (written with
// WorkbookCsvOptions), read back through the reader of workbook sources;
// false with `*error` when it cannot be made or does not read back whole.
// The writing library's own temporary files go to `temporaryFolder` (the
// destination's; empty: the system's).
bool MakeWorkbook(int type, std::string_view csv, std::span<const WorkbookColumn> columns,
                  std::vector<std::uint8_t>* out, std::string* error,
                  const std::string& temporaryFolder = {});

}  // namespace tarvex

#endif  // TARVEX_WORKBOOK_WORKBOOK_TARGET_H_

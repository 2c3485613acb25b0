// Office Open XML workbooks by libxlsxwriter, which writes to a file name:
// here the name of a memory file, so that the workbook takes the same safe
// way to its destination as every other output (or, without /proc, a
// temporary file beside the destination).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "workbook/sheet.h"
#include "workbook/xlsx_library.h"

namespace tarvex {
namespace {

// Where libxlsxwriter writes, and how the bytes come back: a memory file,
// or without /proc a temporary file in `folder` (else the system's
// temporary folder) named so that the next run writing there removes it
// should this one be killed before it does.
class CWorkbookFile {
 public:
  explicit CWorkbookFile(const std::string& folder) {
    m_fd = ::memfd_create("tarvex-workbook", MFD_CLOEXEC);
    if (m_fd >= 0) {
      m_path = "/proc/self/fd/" + std::to_string(m_fd);
      if (::access(m_path.c_str(), W_OK) == 0) return;
      ::close(m_fd);
      m_fd = -1;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = !folder.empty() ? folder : tmp && *tmp ? tmp : "/tmp";
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
      m_path = dir + "/" + TemporaryName();
      m_fd = ::open(m_path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) {
      m_path.clear();
    } else {
      m_named = true;
    }
  }
  ~CWorkbookFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_named) ::unlink(m_path.c_str());
  }
  CWorkbookFile(const CWorkbookFile&) = delete;
  CWorkbookFile& operator=(const CWorkbookFile&) = delete;

  // Empty when there is no place to write.
  const std::string& Path() const { return m_path; }

  bool Take(std::vector<std::uint8_t>* out, std::string* error) const {
    // libxlsxwriter wrote under the name, into a file of its own opening:
    // the name's file now, whatever the descriptor held.
    const int fd = m_named ? ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : m_fd;
    struct stat info;
    bool ok = fd >= 0 && ::fstat(fd, &info) == 0;
    if (ok) {
      out->resize(static_cast<std::size_t>(info.st_size));
      std::size_t done = 0;
      while (ok && done < out->size()) {
        const ssize_t n =
            ::pread(fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
      }
    }
    if (!ok) *error = "the written workbook could not be read back";
    if (fd >= 0 && fd != m_fd) ::close(fd);
    return ok;
  }

 private:
  int m_fd = -1;
  std::string m_path;
  bool m_named = false;  // a file in a folder, removed at the end
};

// The width of a column for its widest text (in characters, UTF-8 counted
// by its lead bytes), within sensible bounds.
double ColumnWidth(const Sheet& sheet, std::size_t column) {
  std::size_t widest = 6;
  for (const SheetRow& row : sheet.rows) {
    if (column >= row.size()) continue;
    const std::string& value = row[column].value;
    const auto chars =
        static_cast<std::size_t>(std::count_if(value.begin(), value.end(), [](char c) {
          return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    widest = std::max(widest, chars + 2);
  }
  return static_cast<double>(std::min<std::size_t>(widest, 40));
}

// `text` as a workbook text: libxlsxwriter writes a control character as
// the escape "_xHHHH_", so a text that looks like an escape gets its "_"
// escaped ("_x005F_") to be read back as it was.
std::string XlsxText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                    text.begin() + static_cast<std::ptrdiff_t>(i) + 6,
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
      out += "_x005F_";
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

bool WriteXlsx(const Sheet& sheet, const std::string& sheetName, std::vector<std::uint8_t>* out,
               std::string* error, const std::string& temporaryFolder) {
  const XlsxFunctions* library = XlsxLibrary(error);
  if (!library) return false;
  const XlsxFunctions& x = *library;
  CWorkbookFile file(temporaryFolder);
  if (file.Path().empty()) {
    *error = "no place to build the workbook in";
    return false;
  }
  // Its own temporary files (each part of the workbook, unnamed) go where
  // the destination goes, not to a system folder that may be full.
  lxw_workbook_options options{};
  std::string tmpdir = temporaryFolder;
  options.tmpdir = tmpdir.empty() ? nullptr : tmpdir.data();
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = x.workbook_new_opt(file.Path().c_str(), &options);
  if (!book) {
    *error = "the workbook could not be begun";
    return false;
  }
  lxw_worksheet* worksheet = x.workbook_add_worksheet(book, sheetName.c_str());
  lxw_format* title = x.workbook_add_format(book);
  x.format_set_bold(title);
  // Texts keep the text format, so that a bar code typed anew stays text.
  lxw_format* text = x.workbook_add_format(book);
  x.format_set_num_format(text, "@");
  std::map<int, lxw_format*> amounts;
  auto amountFormat = [&](int decimals) -> lxw_format* {
    if (decimals < 0) return nullptr;
    lxw_format*& format = amounts[decimals];
    if (!format) {
      format = x.workbook_add_format(book);
      const std::string pattern =
          decimals == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(decimals), '0');
      x.format_set_num_format(format, pattern.c_str());
    }
    return format;
  };

  std::size_t columns = 0;
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    const SheetRow& row = sheet.rows[r];
    columns = std::max(columns, row.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
      const SheetCell& cell = row[c];
      const auto at = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      double number = 0;
      const char* end = cell.value.data() + cell.value.size();
      if (cell.kind == SheetCell::Kind::kNumber &&
          std::from_chars(cell.value.data(), end, number).ptr == end) {
        x.worksheet_write_number(worksheet, at, col, number, amountFormat(cell.decimals));
      } else if (!cell.Empty()) {
        x.worksheet_write_string(worksheet, at, col, XlsxText(cell.value).c_str(),
                                 r == 0 ? title : text);
      }
    }
  }
  for (std::size_t c = 0; c < columns; ++c) {
    x.worksheet_set_column(worksheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                           ColumnWidth(sheet, c), nullptr);
  }
  x.worksheet_freeze_panes(worksheet, 1, 0);
  if (const lxw_error result = x.workbook_close(book); result != LXW_NO_ERROR) {
    *error = x.lxw_strerror(result);
    return false;
  }
  return file.Take(out, error);
}

}  // namespace tarvex

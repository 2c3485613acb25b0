#include "modules/loader/country_setting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/file_io.h"
#include "modules/loader/module_binding.h"

namespace tarvex {
namespace {

constexpr char kSettingFile[] = "tarvex/country";
// More than any setting file holds: a larger one is not ours.
constexpr std::size_t kMaxSettingSize = 64;

std::string Absolute(const char* value) {
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// Makes `folder` and its parents as needed (private to the user, as
// configuration folders are). False with errno set when it cannot.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// The setting of backups, beside the country's.
constexpr char kBackupSettingFile[] = "backup";
constexpr std::string_view kNumberedBackup = "numbered";
constexpr std::string_view kNoBackup = "none";

std::string BackupSettingPath(const std::string& countryPath) {
  return countryPath.substr(0, countryPath.rfind('/') + 1) + kBackupSettingFile;
}

// Replaces the setting file `path` with `text`, making its folder first.
std::string WriteSettingFile(const std::string& path, const std::string& text) {
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(folder)) return folder + ": " + SystemReason(errno);
  std::string reason;
  std::unique_ptr<COutput> output = CFileTarget::Disk().Create(path, &reason);
  if (!output) return path + ": " + reason;
  if (!output->Write(text.data(), text.size()) || !output->Commit()) {
    output->Discard();
    return path + ": " + output->Reason();
  }
  return {};
}

}  // namespace

std::string CountrySettingPath() {
  if (std::string config = Absolute(std::getenv("XDG_CONFIG_HOME")); !config.empty()) {
    return config + "/" + kSettingFile;
  }
  if (std::string home = Absolute(std::getenv("HOME")); !home.empty()) {
    return home + "/.config/" + kSettingFile;
  }
  return {};
}

std::string ReadCountrySetting(const std::string& path, std::string* problem) {
  std::string ignored;
  if (!problem) problem = &ignored;
  problem->clear();
  if (path.empty()) return {};
  struct stat info;
  // Only a missing file means no choice; after other stat errors Open is still tried, so its
  // reason reaches the caller.
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return {};
  std::string reason;
  const std::unique_ptr<CInputFile> file = CInputFile::Open(path, &reason);
  if (!file) {
    *problem = reason;
    return {};
  }
  if (file->Length() > kMaxSettingSize) {
    *problem = "not a country setting (too long)";
    return {};
  }
  std::string text(kMaxSettingSize, '\0');
  // Cut to the count read, or the buffer's zero padding would fail the two-letter test.
  text.resize(file->Read(text.data(), text.size()));
  // Only the end is trimmed: "sk \r\n" gives "SK", but " sk" is refused.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) return {};
  if (const std::optional<std::string> country = NormalizeCountry(text)) return *country;
  *problem = "not a country setting (two letters)";
  return {};
}

std::string WriteCountrySetting(const std::string& path, const std::string& country) {
  if (path.empty()) return "no folder for settings (HOME is not set)";
  std::string text;
  if (!country.empty()) {
    const std::optional<std::string> letters = NormalizeCountry(country);
    if (!letters) return "\"" + country + "\" is not a two-letter country";
    text = *letters + "\n";
  }
  return WriteSettingFile(path, text);
}

bool ReadBackupSetting(const std::string& countryPath) {
  if (countryPath.empty()) return true;
  const std::unique_ptr<CInputFile> file = CInputFile::Open(BackupSettingPath(countryPath));
  if (!file || file->Length() > kMaxSettingSize) return true;
  std::string text(kMaxSettingSize, '\0');
  text.resize(file->Read(text.data(), text.size()));
  return !text.starts_with(kNoBackup);
}

std::string WriteBackupSetting(const std::string& countryPath, bool keep) {
  if (countryPath.empty()) return "no folder for settings (HOME is not set)";
  return WriteSettingFile(BackupSettingPath(countryPath),
                          std::string(keep ? kNumberedBackup : kNoBackup) + "\n");
}

std::string FolderSettingPath(const std::string& countrySettingPath) {
  const std::size_t slash = countrySettingPath.rfind('/');
  if (slash == std::string::npos) return {};
  return countrySettingPath.substr(0, slash + 1) + "open-folder";
}

std::string ReadFolderSetting(const std::string& path) {
  if (path.empty()) return {};
  const std::unique_ptr<CInputFile> file = CInputFile::Open(path, nullptr);
  constexpr std::size_t kMaxFolder = 4096;
  if (!file || file->Length() > kMaxFolder + 1) return {};
  std::string text(kMaxFolder + 1, '\0');
  text.resize(file->Read(text.data(), text.size()));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  struct stat info;
  if (text.empty() || text[0] != '/' || text.find('\n') != std::string::npos ||
      ::stat(text.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return {};
  }
  return text;
}

std::string WriteFolderSetting(const std::string& path, const std::string& folder) {
  if (path.empty()) return "no folder for settings (HOME is not set)";
  return WriteSettingFile(path, folder + "\n");
}

}  // namespace tarvex

// The country the user chose for the program, kept in one small file shared
// by the desktop program and tarvex-cli: $XDG_CONFIG_HOME/tarvex/country (or
// ~/.config/tarvex/country), holding the two letters and a line end.
#ifndef TARVEX_MODULES_LOADER_COUNTRY_SETTING_H_
#define TARVEX_MODULES_LOADER_COUNTRY_SETTING_H_

#include <string>

namespace tarvex {

// The setting's file from the environment; empty when neither
// XDG_CONFIG_HOME nor HOME names an absolute folder.
std::string CountrySettingPath();

// The chosen country ("SK"), or empty when none is chosen (no file, or an
// empty one). A file holding anything else chooses nothing and `*problem`
// says so.
std::string ReadCountrySetting(const std::string& path, std::string* problem = nullptr);

// Chooses `country` (two letters, any case), or no country for "". The file
// is replaced whole, so a reader never sees half of it. Returns why it could
// not be written, or "".
std::string WriteCountrySetting(const std::string& path, const std::string& country);

// Whether the desktop program keeps a numbered backup of a file it
// replaces: a setting kept beside the country setting at `countryPath`, in
// "backup" of its folder ("numbered" or "none"). Without one it does.
bool ReadBackupSetting(const std::string& countryPath);
// Chooses it, as WriteCountrySetting writes; returns why it could not, or "".
std::string WriteBackupSetting(const std::string& countryPath, bool keep);
// The desktop program's last folder of a source, kept beside the country
// setting at `countrySettingPath` in a file of its own ("open-folder": the
// folder's path and a line end); empty without a settings folder.
std::string FolderSettingPath(const std::string& countrySettingPath);
// The folder kept there, or empty (no file, or one that is no folder's path).
std::string ReadFolderSetting(const std::string& path);
// Keeps `folder`; returns why it could not, or "".
std::string WriteFolderSetting(const std::string& path, const std::string& folder);

}  // namespace tarvex

#endif  // TARVEX_MODULES_LOADER_COUNTRY_SETTING_H_

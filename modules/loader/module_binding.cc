#include "modules/loader/module_binding.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/file_io.h"
#include "modules/loader/country_setting.h"

namespace tarvex {
namespace {

constexpr std::string_view kPrefix = "NOMU_";
constexpr std::string_view kExtension = ".DLL";
constexpr std::size_t kNameLength = 11;  // prefix, two characters, extension

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// Whether `name` matches "nomu_??.dll" with letter case ignored, each "?"
// standing for exactly one character.
bool MatchesModulePattern(std::string_view name) {
  const std::string upper = Upper(name);
  return upper.size() == kNameLength && upper.compare(0, kPrefix.size(), kPrefix) == 0 &&
         upper.compare(kNameLength - kExtension.size(), kExtension.size(), kExtension) == 0;
}

// The names of the directory's entries that match the pattern.
std::vector<std::string> FindModuleFiles(const std::string& directory) {
  std::vector<std::string> found;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return found;
  while (const dirent* entry = readdir(dir)) {
    if (MatchesModulePattern(entry->d_name)) found.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

// The upper-case name must be exactly the prefix, two characters and the extension.
bool IsValidModuleName(const std::string& name) {
  const std::string upper = Upper(name);
  return upper.size() == kNameLength && upper.compare(0, kPrefix.size(), kPrefix) == 0 &&
         upper.find(kExtension) == kNameLength - kExtension.size();
}

bool ReadAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Whether `offset` + `count` x `entrySize` bytes lie within a file of `size` bytes.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
            std::uint64_t size) {
  std::uint64_t bytes = 0;
  return !__builtin_mul_overflow(count, entrySize, &bytes) && offset <= size &&
         bytes <= size - offset;
}

// Checks that a file of `size` bytes holds every segment and section its ELF
// headers name, so that mapping it cannot fault on a missing page. Returns
// why not, or "" for a sound file.
std::string CheckElf(int fd, std::uint64_t size) {
  constexpr char kDamaged[] = "truncated or damaged (its headers reach past its end)";
  Elf64_Ehdr header;
  if (size < sizeof header || !ReadAt(fd, &header, sizeof header, 0)) {
    return "not a shared library (too short)";
  }
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not a shared library";
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_type != ET_DYN) {
    return "not a shared library for this system";
  }
  if (header.e_phnum > 0) {
    if (header.e_phentsize != sizeof(Elf64_Phdr) ||
        !Within(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), size)) {
      return kDamaged;
    }
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff)) {
      return kDamaged;
    }
    for (const Elf64_Phdr& segment : segments) {
      if (!Within(segment.p_offset, segment.p_filesz, 1, size)) return kDamaged;
    }
  }
  if (header.e_shoff != 0) {
    if (header.e_shentsize != sizeof(Elf64_Shdr)) return kDamaged;
    std::uint64_t count = header.e_shnum;
    if (count == 0) {
      // More sections than the header can count: section 0 holds the number.
      Elf64_Shdr first;
      if (!Within(header.e_shoff, 1, sizeof first, size) ||
          !ReadAt(fd, &first, sizeof first, header.e_shoff)) {
        return kDamaged;
      }
      count = first.sh_size;
    }
    if (!Within(header.e_shoff, count, sizeof(Elf64_Shdr), size)) return kDamaged;
    std::vector<Elf64_Shdr> sections(count);
    if (!ReadAt(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff)) {
      return kDamaged;
    }
    for (const Elf64_Shdr& section : sections) {
      if (section.sh_type != SHT_NOBITS && !Within(section.sh_offset, section.sh_size, 1, size)) {
        return kDamaged;
      }
    }
  }
  return {};
}

// Opens `path` without blocking and checks it is a sound shared library.
// Returns why it is not, or "".
std::string CheckModuleFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return "cannot be opened: " + std::string(std::strerror(errno));
  struct stat info;
  std::string problem;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else {
    problem = CheckElf(fd, static_cast<std::uint64_t>(info.st_size));
  }
  ::close(fd);
  return problem;
}

template <typename Fn>
Fn Lookup(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

bool IsCapitalLetter(unsigned c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string ProgramDirectory() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return std::string();
  const std::string_view exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(exe.substr(0, slash + 1));
}

std::optional<std::string> CaptionForCountryCode(CountryCode code) {
  const unsigned first = (code >> 8) & 0xFF;
  const unsigned second = code & 0xFF;
  if (!IsCapitalLetter(first) || !IsCapitalLetter(second)) return std::nullopt;
  if ((code >> 21) & 7) return std::nullopt;
  const bool slovakTitle = (code >> 16) & 1;
  const unsigned version = (code >> 17) & 0xF;
  std::string text = " ver.2.00 ";
  text[8] = "0123456789ABCDEF"[version];
  return std::string(slovakTitle ? "Tarveks" : "Tarvex") + text + static_cast<char>(first) +
         static_cast<char>(second);
}

namespace {

// Checks, loads and binds the module file at `path` (a full path). On any
// failure the file is unloaded again and `report` says why.
CountryRules BindModuleFile(const std::string& path, const std::string& name,
                            std::string_view expectedCountry, BindingReport& report) {
  report.path = path;
  if (!IsValidModuleName(name)) {
    report.problem = "not used: the name is not nomu_ + two characters + .dll";
    return CountryRules{};
  }
  if (std::string problem = CheckModuleFile(path); !problem.empty()) {
    report.problem = "not used: " + problem;
    return CountryRules{};
  }

  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    report.problem =
        std::string("not used: cannot be loaded") + (why ? ": " : "") + (why ? why : "");
    return CountryRules{};
  }
  report.loaded = true;

  // A module that is refused is unloaded again and leaves no hook behind.
  const auto countryCode = Lookup<ImportCountryCodeFn>(handle, "ImportCountryCode");
  std::optional<std::string> caption;
  if (countryCode) caption = CaptionForCountryCode(countryCode(0));
  std::string refusal;
  if (!caption) {
    refusal = countryCode ? "not used: its country code is not valid"
                          : "not used: it exports no ImportCountryCode";
  } else if (!expectedCountry.empty() && CountryLetters(countryCode(0)) != expectedCountry) {
    // A chosen country must get that country's rules, whatever the file is called.
    refusal = "not used: it is the module of " + CountryLetters(countryCode(0)) + ", not of " +
              std::string(expectedCountry);
  }
  if (!refusal.empty()) {
    dlclose(handle);
    report.loaded = false;
    report.problem = std::move(refusal);
    return CountryRules{};
  }
  const CountryCode code = countryCode(0);

  // A module stays loaded for the life of the program.
  ModuleHooks hooks;
  hooks.ImportSupportedConversion =
      Lookup<ImportSupportedConversionFn>(handle, "ImportSupportedConversion");
  hooks.ImportGetPLUlen = Lookup<ImportGetPLUlenFn>(handle, "ImportGetPLUlen");
  hooks.ImportDecodePLU = Lookup<ImportDecodePLUFn>(handle, "ImportDecodePLU");
  hooks.ImportEncodePLU = Lookup<ImportEncodePLUFn>(handle, "ImportEncodePLU");
  hooks.ImportTestPLUs = Lookup<ImportTestPLUsFn>(handle, "ImportTestPLUs");
  hooks.ImportInitializeMethod = Lookup<ImportInitializeMethodFn>(handle, "ImportInitializeMethod");
  hooks.ImportFinalizeMethod = Lookup<ImportFinalizeMethodFn>(handle, "ImportFinalizeMethod");
  hooks.ImportGetProtocol = Lookup<ImportGetProtocolFn>(handle, "ImportGetProtocol");
  hooks.ImportGetNextFinalPLUCount =
      Lookup<ImportGetNextFinalPLUCountFn>(handle, "ImportGetNextFinalPLUCount");
  hooks.ImportStringTable = Lookup<ImportStringTableFn>(handle, "ImportStringTable");
  hooks.ImportLoadString = Lookup<ImportLoadStringFn>(handle, "ImportLoadString");
  return CountryRules::FromHooks(hooks, code, std::move(*caption), handle);
}

// `directory` ending in '/', and never relative to nothing: "" stays "".
std::string AsFolder(std::string directory) {
  if (directory.empty()) return directory;
  if (directory.back() != '/') directory += '/';
  if (directory.front() != '/') directory = "./" + directory;
  return directory;
}

}  // namespace

std::string CountryLetters(CountryCode code) {
  return {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
}

std::optional<std::string> NormalizeCountry(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  std::string upper = Upper(text);
  if (!IsCapitalLetter(static_cast<unsigned char>(upper[0])) ||
      !IsCapitalLetter(static_cast<unsigned char>(upper[1]))) {
    return std::nullopt;
  }
  return upper;
}

CountryRules LoadCountryModule(const std::string& directory, BindingReport* report) {
  BindingReport ignored;
  if (!report) report = &ignored;
  *report = BindingReport{};
  // Without a known program directory there is no module: never the current one.
  if (directory.empty()) return CountryRules{};
  const std::vector<std::string> found = FindModuleFiles(directory);
  if (found.empty()) return CountryRules{};

  const std::string folder = AsFolder(directory);
  report->origin = ModuleOrigin::kBesideProgram;
  if (found.size() != 1) {
    report->path = folder + found.front();
    report->problem = "not used: " + std::to_string(found.size()) +
                      " module files stand beside the program, only one may";
    return CountryRules{};
  }
  // The file found is loaded by its full path, never looked up elsewhere.
  return BindModuleFile(folder + found.front(), found.front(), {}, *report);
}

CountryRules BindCountryModule(const ModuleSearch& search, BindingReport* report) {
  BindingReport ignored;
  if (!report) report = &ignored;
  // The module beside the program comes first, whatever it makes of it.
  CountryRules rules = LoadCountryModule(search.programDirectory, report);
  if (report->origin == ModuleOrigin::kBesideProgram || search.country.empty() ||
      search.moduleDirectory.empty()) {
    return rules;
  }
  const std::optional<std::string> country = NormalizeCountry(search.country);
  report->origin = ModuleOrigin::kChosenCountry;
  if (!country) {
    report->problem = "not a country: \"" + search.country + "\" is not two letters";
    return CountryRules{};
  }
  // Only this one name in the installed folder: never a search elsewhere.
  const std::string name = "nomu_" + *country + ".dll";
  const std::string path = AsFolder(search.moduleDirectory) + name;
  if (::access(path.c_str(), F_OK) != 0) {
    report->path = path;
    report->problem = "no module for " + *country + ": " + SystemReason(errno);
    return CountryRules{};
  }
  return BindModuleFile(path, name, *country, *report);
}

std::vector<ModuleCandidate> ListModuleCandidates(const ModuleSearch& search,
                                                  const BindingReport& bound) {
  std::vector<ModuleCandidate> candidates;
  auto verdictOf = [&](const std::string& path, std::string otherwise) {
    if (path == bound.path) return bound.loaded ? std::string("used") : bound.problem;
    return otherwise;
  };
  const bool beside = bound.origin == ModuleOrigin::kBesideProgram;
  if (!search.programDirectory.empty()) {
    const std::string folder = AsFolder(search.programDirectory);
    for (const std::string& name : FindModuleFiles(search.programDirectory)) {
      const std::string path = folder + name;
      candidates.push_back({path, verdictOf(path, bound.problem)});
    }
  }
  if (!search.moduleDirectory.empty()) {
    const std::string folder = AsFolder(search.moduleDirectory);
    const std::optional<std::string> country = NormalizeCountry(search.country);
    for (const std::string& name : FindModuleFiles(search.moduleDirectory)) {
      const std::string path = folder + name;
      std::string why;
      if (beside) {
        why = "not used: a module beside the program comes first";
      } else if (!country) {
        why = "not used: no country is chosen";
      } else {
        why = "not used: the chosen country is " + *country;
      }
      candidates.push_back({path, verdictOf(path, why)});
    }
  }
  return candidates;
}

std::vector<std::string> InstalledCountries(const std::string& moduleDirectory) {
  std::vector<std::string> countries;
  if (moduleDirectory.empty()) return countries;
  for (const std::string& name : FindModuleFiles(moduleDirectory)) {
    if (!IsValidModuleName(name)) continue;
    if (auto country = NormalizeCountry(std::string_view(name).substr(kPrefix.size(), 2))) {
      countries.push_back(std::move(*country));
    }
  }
  std::sort(countries.begin(), countries.end());
  countries.erase(std::unique(countries.begin(), countries.end()), countries.end());
  return countries;
}

std::string InstalledModuleDirectory() {
  const std::string program = ProgramDirectory();
  if (program.empty()) return program;
  // The program's folder is a real path (links resolved), so ".." can be
  // folded away by its text alone.
  return (std::filesystem::path(program) / TARVEX_MODULE_DIR_FROM_PROGRAM / "")
      .lexically_normal()
      .string();
}

ModuleSearch ProgramModuleSearch(std::string country) {
  return ModuleSearch{ProgramDirectory(), InstalledModuleDirectory(), std::move(country)};
}

CountryRules InitCountryModule(BindingReport* report) {
  std::string problem;
  const std::string country = ReadCountrySetting(CountrySettingPath(), &problem);
  return BindCountryModule(ProgramModuleSearch(country), report);
}

}  // namespace tarvex

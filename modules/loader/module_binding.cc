#include "modules/loader/module_binding.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/file_io.h"
#include "engine/path_names.h"
#include "engine/plu_record.h"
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

template <typename Fn>
Fn Lookup(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

// A module larger than this is no module of this program.
constexpr std::uint64_t kMaxModuleSize = std::uint64_t{64} << 20;

// The module's bytes, read once through one descriptor into a private,
// sealed copy: what is checked is what is loaded, whatever happens to the
// file meanwhile. `fd` is the copy's descriptor (or the file's own, where
// the system has no sealed memory files); -1 with `problem` said when the
// file is unusable.
struct ModuleCopy {
  int fd = -1;
  std::uint64_t size = 0;
  std::string problem;
};

ModuleCopy CopyModuleFile(const std::string& path) {
  ModuleCopy copy;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file < 0) {
    copy.problem = "cannot be opened: " + std::string(std::strerror(errno));
    return copy;
  }
  struct stat info;
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    copy.problem = "not a regular file";
  } else if (static_cast<std::uint64_t>(info.st_size) > kMaxModuleSize) {
    copy.problem = "too large for a module";
  }
  if (!copy.problem.empty()) {
    ::close(file);
    return copy;
  }
  copy.size = static_cast<std::uint64_t>(info.st_size);
  // Named after the file, which is what the system's maps then show.
  const std::string name(BaseName(path));
  const int memory = ::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (memory < 0) {
    copy.fd = file;
    return copy;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(copy.size));
  bool copied = ReadAt(file, bytes.data(), bytes.size(), 0);
  for (std::size_t done = 0; copied && done < bytes.size();) {
    const ssize_t n = ::write(memory, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    copied = n > 0;
    if (copied) done += static_cast<std::size_t>(n);
  }
  ::close(file);
  if (!copied ||
      ::fcntl(memory, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    ::close(memory);
    copy.problem = "cannot be read: " + std::string(std::strerror(errno ? errno : EIO));
    return copy;
  }
  copy.fd = memory;
  return copy;
}

// Loads the module held by `fd`: through /proc, so that the descriptor's
// bytes are what is mapped; by `path` where the system has no /proc.
void* OpenModule(int fd, const std::string& path) {
  if (::access("/proc/self/fd", F_OK) != 0) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return dlopen(self.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Calls every hook the program asks a module, the answers thrown away.
void ExerciseHooks(void* handle) {
  if (const auto code = Lookup<ImportCountryCodeFn>(handle, "ImportCountryCode")) code(0);
  const auto supported = Lookup<ImportSupportedConversionFn>(handle, "ImportSupportedConversion");
  const auto length = Lookup<ImportGetPLUlenFn>(handle, "ImportGetPLUlen");
  const auto test = Lookup<ImportTestPLUsFn>(handle, "ImportTestPLUs");
  const auto initialize = Lookup<ImportInitializeMethodFn>(handle, "ImportInitializeMethod");
  const auto finalize = Lookup<ImportFinalizeMethodFn>(handle, "ImportFinalizeMethod");
  const auto protocol = Lookup<ImportGetProtocolFn>(handle, "ImportGetProtocol");
  const auto finalCount =
      Lookup<ImportGetNextFinalPLUCountFn>(handle, "ImportGetNextFinalPLUCount");
  static constexpr int kProbedTypes = 32;
  static constexpr std::uint8_t kEmptyImage[256] = {};
  ProtocolEntry entries[kProtocolBufferEntries];
  for (int type = 0; type < kProbedTypes; ++type) {
    if (supported) {
      supported(type, 0);
      supported(type, 1);
    }
    if (length) length(type);
    if (test) test(type, kEmptyImage, sizeof kEmptyImage);
    if (initialize) initialize(type);
    if (finalize) finalize(type);
    if (protocol) {
      std::memset(entries, 0, sizeof entries);
      protocol(type, entries, kProtocolBufferEntries);
    }
    if (finalCount) finalCount(type, 1);
  }
  // The character map and texts, with the buffers the program gives them.
  std::uint8_t map[TARVEX_CHARMAP_SIZE] = {};
  if (const auto table = Lookup<ImportStringTableFn>(handle, "ImportStringTable")) table(map);
  if (const auto load = Lookup<ImportLoadStringFn>(handle, "ImportLoadString")) {
    char buffer[512];
    for (const auto& [first, last] : {std::pair{5000u, 5012u}, std::pair{5100u, 5109u}}) {
      for (std::uint32_t id = first; id <= last; ++id) {
        load(handle, id, buffer, static_cast<std::int32_t>(sizeof buffer));
      }
    }
  }
}

// Loads the module of `fd` in a short-lived child process and asks it every
// hook the program uses: a module that crashes, hangs or cannot be loaded
// there is refused before it can take the program with it. Returns why it
// failed, or "".
std::string TryModule(int fd, const std::string& path) {
  const pid_t child = ::fork();
  if (child < 0) return {};  // no process to spare: the checks before must do
  if (child == 0) {
    // Nothing of the module's reaches the user's terminal.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    void* handle = OpenModule(fd, path);
    if (!handle) ::_exit(2);
    ExerciseHooks(handle);
    // Unloading runs the module's own finalisers, as the program's exit will.
    ::_exit(dlclose(handle) == 0 ? 0 : 3);
  }
  constexpr int kWaitMs = 5000;
  int status = 0;
  for (int waited = 0;; waited += 10) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return {};
    if (waited >= kWaitMs) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return "it did not answer within " + std::to_string(kWaitMs / 1000) + " seconds when tried";
    }
    ::usleep(10'000);
  }
  if (WIFSIGNALED(status)) {
    return std::string("it crashed when tried (") + strsignal(WTERMSIG(status)) + ")";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return "cannot be loaded";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "it failed when tried";
  return {};
}

bool IsCapitalLetter(unsigned c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string ProgramDirectory() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return std::string();
  return std::string(FolderOf(std::string_view(path.data(), static_cast<std::size_t>(n))));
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
  const ModuleCopy copy = CopyModuleFile(path);
  std::string problem = copy.problem;
  if (problem.empty()) problem = CheckElf(copy.fd, copy.size);
  if (problem.empty()) problem = TryModule(copy.fd, path);
  if (!problem.empty()) {
    if (copy.fd >= 0) ::close(copy.fd);
    report.problem = "not used: " + problem;
    return CountryRules{};
  }

  // The copy's descriptor stays open while the module is loaded: its name
  // under /proc is the module's.
  void* handle = OpenModule(copy.fd, path);
  if (!handle) {
    const char* why = dlerror();
    ::close(copy.fd);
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
    ::close(copy.fd);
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

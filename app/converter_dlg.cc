/*
 * Drives the converter's main window: clicks and edits become an analysis of the chosen source,
 * from which the two type lists and the preview are filled, and checks, comparisons, updates and
 * conversions report to the status line. Widgets are reached through m_platform; the members hold
 * the dialog's state, and UpdateData carries selections in and state out. Opening a file leads
 * through AnalyseChosenSource to FillSourceTypes, FillDestTypes and UpdatePreview, and the
 * commands then work on the resulting m_file. m_runState guards them: a command that finds a run
 * active returns, while Exit turns into a stop request that DialogProgress passes to the engine.
 */
#include "app/converter_dlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

#include "app/mnemonics.h"
#include "engine/backup.h"
#include "engine/catalogue.h"
#include "engine/column_titles.h"
#include "engine/conversion_run.h"
#include "engine/file_io.h"
#include "engine/guarded_target.h"
#include "engine/item_identity.h"
#include "engine/job_preparation.h"
#include "engine/path_names.h"
#include "engine/plu_table.h"
#include "engine/record_members.h"
#include "engine/source_analysis.h"
#include "engine/source_choice.h"
#include "modules/loader/country_setting.h"
#include "modules/loader/module_binding.h"
#include "text/code_page_hint.h"
#include "text/localized_strings.h"
#include "text/loss_report_text.h"
#include "text/record_table.h"
#include "text/record_text.h"
#include "text/source_choice_text.h"
#include "text/source_fit_text.h"
#include "text/table_diff.h"
#include "text/text_encoding.h"
#include "workbook/workbook_format.h"

namespace tarvex {
namespace {

// This text may be empty in a country module; the window and the menu then get no such entry.
constexpr std::uint32_t kStrAboutEntry = 6010;
constexpr std::uint32_t kStrStatus = 6020;
constexpr std::uint32_t kStrInputFile = 6021;
constexpr std::uint32_t kStrOutputFile = 6022;

// Moves the progress bar and keeps the dialog responsive between records;
// the dialog's Exit command turns into a stop request meanwhile.
// Repainting and event processing run at most once per `interval` (and
// once at the end), while the stop request is looked at after every record.
// The clock itself costs as much as a few fields, so it is looked at every
// `recordsPerLook` records.
class DialogProgress : public ConversionObserver {
 public:
  // The run state and the clock are held by reference, so both must outlive this object. For the
  // run state that is the point: a handler that runs inside PumpMessages changes it, and the next
  // StopRequested sees the change.
  DialogProgress(CMainDialogPlatform& platform, const int& runState,
                 const CConverterDlg::Clock& clock, std::chrono::milliseconds interval,
                 std::uint32_t recordsPerLook)
      : m_platform(platform),
        m_runState(runState),
        m_clock(clock),
        m_interval(interval),
        m_recordsPerLook(recordsPerLook) {}
  // The last position is set for whatever comes next to show (a message box
  // runs its own events); the run's end processes the events once anyway.
  ~DialogProgress() override {
    // After Finish there is nothing pending and this does nothing. OnCheck does not call Finish,
    // so there the last skipped position is shown here.
    if (m_pending != 0) Show(m_pending);
  }
  void SetProgressRange(std::uint32_t count) override {
    m_platform.SetProgressRange(static_cast<int>(count));
    m_range = count;
    // The interval counts from here, so a run shorter than one interval repaints nothing on its
    // way and leaves its position to Finish or the destructor.
    m_last = m_clock();
  }
  // The bar's end state once the run is over, however it ended: full when
  // it wrote records, as after a normal run, else empty.
  void Finish(bool wrote) {
    // Without this the destructor would set the bar back to the last skipped position after the
    // end state was shown.
    m_pending = 0;
    const std::uint32_t end = wrote ? m_range : 0;
    // The comparison holds because RunInto empties the bar before the run, which is what m_shown
    // starts from.
    if (end != m_shown) Show(end);
  }
  // Three cases: with m_recordsPerLook at 10, calls 1 to 9 just store the position; the tenth
  // reads the clock and, when m_interval has not passed, leaves the position pending; otherwise it
  // shows the position and lets events run.
  void StepProgress(std::uint32_t position) override {
    m_pending = position;
    if (++m_sinceLook < m_recordsPerLook) return;
    m_sinceLook = 0;
    const auto now = m_clock();
    if (now - m_last < m_interval) return;
    // `now` was taken before the repainting and the event handling, so the time those take counts
    // towards the next interval.
    m_last = now;
    m_pending = 0;
    Show(position);
    // Handlers of the dialog can run inside this call, in the middle of a conversion. That is why
    // the commands test m_runState before they touch what the run reads.
    m_platform.PumpMessages();
  }
  // Any state but running counts as a stop, so the engine needs no knowledge of the dialog's
  // states.
  bool StopRequested() override { return m_runState != CConverterDlg::kRunning; }

 private:
  CMainDialogPlatform& m_platform;
  const int& m_runState;
  const CConverterDlg::Clock& m_clock;
  std::chrono::milliseconds m_interval;
  std::uint32_t m_recordsPerLook;
  std::uint32_t m_sinceLook = 0;
  std::chrono::steady_clock::time_point m_last;
  std::uint32_t m_pending = 0;  // a position not shown yet
  std::uint32_t m_range = 0;
  std::uint32_t m_shown = 0;  // the run starts with an empty bar
  void Show(std::uint32_t position) {
    m_shown = position;
    m_platform.SetProgressPosition(static_cast<int>(position));
  }
};

// Whether `path` names a regular file (following links): what a run would
// replace. Anything else is refused by the run itself.
bool IsRegularFile(const std::string& path) {
  // A path that cannot be looked at, such as a file that does not exist yet, gives false;
  // ApplyUpdate then asks its own question before it writes.
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// The platform, the rules and the CSV dialog are kept by reference and must outlive the dialog.
CConverterDlg::CConverterDlg(CMainDialogPlatform& platform, const CountryRules& rules,
                             CCsvConfigDlg& csvConfig)
    : m_platform(platform),
      m_rules(rules),
      m_csvConfig(csvConfig),
      m_moduleDirectory(InstalledModuleDirectory()),
      m_settingPath(CountrySettingPath()) {
  // -1 marks a list position that holds no type. Zero would not do as a filler, since the lookups
  // test for a negative value and would take it for a type.
  m_sourceTypeAt.fill(-1);
  m_destTypeAt.fill(-1);
}

// Gives the text in the module's code page. Paths and system messages are UTF-8, so a string that
// joins them with a text needs TextUtf8 or a conversion first.
std::string CConverterDlg::Text(std::uint32_t id) const { return LoadLocalizedString(m_rules, id); }

// Looks up the same ids as Text but gives UTF-8, ready to be joined with paths and file names.
std::string CConverterDlg::TextUtf8(std::uint32_t id) const {
  return CTextSource::Country(m_rules)(id);
}

std::string CConverterDlg::Reason(const std::string& reason) const {
  return ReasonText(CTextSource::Country(m_rules), reason);
}

// The two workbook types have ids of their own; the other types lie in a row, so type 3 is found
// at kStrTypeNameBase + 3. A negative type would wrap in the cast, so it must be ruled out before
// the call.
std::string CConverterDlg::TypeName(int type) const {
  if (type == kXlsxType) return Text(kStrXlsxTypeName);
  if (type == kOdsType) return Text(kStrOdsTypeName);
  return Text(kStrTypeNameBase + static_cast<std::uint32_t>(type));
}

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid. The order runs from the source through the destination to the commands.
const std::vector<int>& CConverterDlg::TabOrder() {
  static const std::vector<int> order = {
      kCtlSourcePath, kCtlBrowseSource, kCtlSourceTypes, kCtlColumnsButton, kCtlPreview,
      kCtlDestPath,   kCtlBrowseDest,   kCtlDestTypes,   kCtlKeepBackup,    kCtlHelp,
      kCtlConfig,     kCtlConvert,      kCtlCompare,     kCtlCheck,         kCtlApplyChanges,
      kCtlExit,       kCtlMenu,         kCtlLossDetails};
  return order;
}

void CConverterDlg::SetCaptions() {
  // In the order their letters are given out: Convert and the two files first.
  static constexpr std::pair<int, std::uint32_t> kCaptions[] = {
      {kCtlConvert, kStrConvertTip},
      {kCtlInputGroup, kStrInputFile},
      {kCtlOutputGroup, kStrOutputFile},
      {kCtlBrowseSource, kStrBrowseButton},
      {kCtlBrowseDest, kStrSaveAsButton},
      {kCtlConfig, kStrConfigTip},
      {kCtlCompare, kStrCompareButton},
      {kCtlCheck, kStrCheckButton},
      {kCtlApplyChanges, kStrApplyButton},
      {kCtlKeepBackup, kStrKeepBackup},
      {kCtlColumnsButton, kStrColumnsButton},
      {kCtlLossDetails, kStrDetailsButton},
      {kCtlHelp, kStrHelpTip},
      {kCtlExit, kStrExitTip},
      {kCtlMenu, kStrMenuButton}};
  // All captions are gathered before any is set, because AssignMnemonics works on the list as a
  // whole. Caption i belongs to control i of kCaptions, so nothing may be dropped or moved between
  // the two loops.
  std::vector<std::string> captions;
  for (const auto& [control, id] : kCaptions) captions.push_back(Text(id));
  AssignMnemonics(captions);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    m_platform.SetText(kCaptions[i].first, captions[i]);
  }
}

// The entry that may be missing comes last, so the other two keep their places without it.
std::vector<std::string> CConverterDlg::MenuCaptions() const {
  std::vector<std::string> captions = {Text(kStrManualEntry), Text(kStrCountryEntry)};
  if (std::string about = Text(kStrAboutEntry); !about.empty()) {
    captions.push_back(std::move(about));
  }
  AssignMnemonics(captions);
  return captions;
}

void CConverterDlg::OnInitDialog() {
  // Puts the members' starting values into the widgets before anything reads a selection back from
  // them.
  UpdateData(false);
  m_platform.SetText(kCtlWindow, m_rules.caption);
  if (const std::string about = Text(kStrAboutEntry); !about.empty()) {
    m_platform.AddAboutEntry(about);
  }
  m_platform.SetButtonIcon(kCtlExit, kIconExit);
  m_platform.SetButtonIcon(kCtlHelp, kIconHelp);
  m_platform.SetButtonIcon(kCtlBrowseSource, kIconFolder);
  m_platform.SetButtonIcon(kCtlConvert, kIconConvert);
  m_platform.SetButtonIcon(kCtlConfig, kIconConfig);
  // Nothing can be converted, compared or checked before a source is analysed. FillSourceTypes and
  // OnSourceTypeChanged switch these commands on again.
  m_platform.EnableControl(kCtlConvert, false);
  m_platform.EnableControl(kCtlCompare, false);
  m_platform.EnableControl(kCtlCheck, false);
  m_platform.EnableControl(kCtlApplyChanges, false);
  m_platform.EnableControl(kCtlSourceTypes, false);
  m_platform.EnableControl(kCtlDestTypes, false);
  // The fixed first part of the status line. The hints are kept apart from it and joined on at
  // each write, so one hint can change without the others being rebuilt.
  m_statusLabel = Text(kStrStatus);
  SetCaptions();
  m_platform.SetTabOrder(TabOrder());
  m_platform.EnableControl(kCtlColumnsButton, false);
  m_keepBackup = ReadBackupSetting(m_settingPath);
  m_platform.SetChecked(kCtlKeepBackup, m_keepBackup);
  // Needed a second time because m_statusLabel had no text at the first call.
  UpdateData(false);
}

// Inwards just the two list selections travel; paths go outwards, and typed text arrives through
// OnPathEdited instead. Whoever changes one selection calls this with true first, as the call with
// false writes both and would otherwise put the other list back to an outdated choice.
void CConverterDlg::UpdateData(bool in) {
  if (in) {
    m_sourceSel = m_platform.GetListSelection(kCtlSourceTypes);
    m_destSel = m_platform.GetListSelection(kCtlDestTypes);
    return;
  }
  m_platform.SetListSelection(kCtlSourceTypes, m_sourceSel);
  m_platform.SetListSelection(kCtlDestTypes, m_destSel);
  m_platform.SetPath(kCtlSourcePath, m_sourcePath);
  m_platform.SetPath(kCtlDestPath, m_destPath);
  // Each hint brings its own leading blanks, so an empty one leaves no gap.
  m_platform.SetText(kCtlStatusLabel,
                     m_statusLabel + m_statusHint + m_codePageHint + m_changedHint);
}

void CConverterDlg::ShowError(std::uint32_t message, bool errorIcon, const std::string& detail) {
  // The file and the system's reason go on a line of their own (they are
  // UTF-8, the message is in the module's code page: both are shown as text).
  std::string text = WindowsTextToUtf8(m_rules, Text(message));
  if (!detail.empty()) text += "\n" + detail;
  m_platform.ShowMessage(text, WindowsTextToUtf8(m_rules, Text(kStrError)), errorIcon);
}

void CConverterDlg::OnBrowseSource() {
  // The run reads the source image: it is not replaced while a run is active.
  if (m_runState != kIdle) return;
  UpdateData(true);
  const std::optional<std::string> chosen =
      m_platform.ChooseSourceFile(ReadFolderSetting(FolderSettingPath(m_settingPath)));
  // A cancelled dialog leaves the file chosen before, with its lists and its report.
  if (!chosen) return;
  // The next Open dialog starts where this one ended; a setting that cannot
  // be kept costs only that.
  const std::string folder = std::filesystem::path(*chosen).parent_path().string();
  // The parent path of a bare file name is empty, and storing that would lose the folder kept
  // before.
  if (!folder.empty()) WriteFolderSetting(FolderSettingPath(m_settingPath), folder);
  OpenSource(*chosen);
}

// Browsing and typing a path both end here, so a new file starts from the same state either way.
void CConverterDlg::OpenSource(const std::string& path) {
  if (m_runState != kIdle) return;
  UpdateData(true);
  m_sourcePath = path;
  // The path is on screen before the analysis, which may put up an error box about this very file.
  UpdateData(false);
  // What the last run did was about another file.
  m_report = LossReport{};
  m_platform.SetRunStatus(std::string(), false);
  // A new file starts from the options the user stored, never from what the
  // file before showed; it shows the options it was written with and its
  // columns as its titles say, and the user may change them.
  AnalyseAsChosen(KeepDestination::kType);
}

void CConverterDlg::AnalyseAsChosen(KeepDestination keep) {
  // Column picks are positions in one particular file and mean nothing in another, so they go
  // before a file is read afresh.
  m_columns = {};
  CsvOptions fromFile = m_csvConfig.Options();
  // With `given` cleared, none of the stored options counts as set by the user for this file,
  // which leaves the analysis free to take what the file itself shows.
  fromFile.given = 0;
  AnalyseChosenSource(fromFile, keep);
}

// Device and inode tell a file put in another's place even when size and time agree. The time is
// one count of nanoseconds: 5 seconds and 7 nanoseconds give 5000000007. An empty path or a failed
// stat gives no stamp.
std::optional<CConverterDlg::DiskStamp> CConverterDlg::StampOf(const std::string& path) {
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return DiskStamp{
      FileIdentity{info.st_dev, info.st_ino}, info.st_size,
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Returns true when the file had changed and was analysed again. The calling command then ends, so
// that the user sees the new lists and preview before giving it once more.
bool CConverterDlg::SourceReadAgain() {
  // An image made in memory, or nothing chosen, has no file to look at.
  if (m_sourcePath.empty() || StampOf(m_sourcePath) == m_fileStamp) {
    // Said once: the command that follows reads the file as the user saw it.
    if (!m_changedHint.empty()) {
      m_changedHint.clear();
      UpdateData(false);
    }
    return false;
  }
  // Fetches the selections as they stand on screen, since the analysis notes the destination type
  // from m_destSel.
  UpdateData(true);
  m_report = LossReport{};
  m_platform.SetRunStatus(std::string(), false);
  AnalyseAsChosen(KeepDestination::kTypeAndFile);
  // Set after the analysis, which clears this hint on its way.
  m_changedHint = "  " + Text(kStrSourceChanged);
  UpdateData(false);
  return true;
}

// The one path from a file on disk to filled lists, used for a new file, a changed file, new
// options and a new column match. `keep` says what of the destination survives: the type alone, or
// the type with its path.
void CConverterDlg::AnalyseChosenSource(const CsvOptions& options, KeepDestination keep) {
  // The old destination is copied first: FillDestTypes overwrites the selection, the type table
  // and the path, and KeepDestinationType needs the old values afterwards.
  const int destType = m_destSel >= 0 && m_destSel < kListCapacity
                           ? m_destTypeAt[static_cast<std::size_t>(m_destSel)]
                           : -1;
  const std::string destPath = m_destPath;
  m_platform.EnableControl(kCtlConvert, !m_sourcePath.empty());
  // Only records a type reads can be compared: enabled with a type chosen.
  m_platform.EnableControl(kCtlCompare, false);
  m_platform.EnableControl(kCtlCheck, false);
  m_platform.EnableControl(kCtlApplyChanges, false);
  // Looked at before it is read: a change after the look is seen at the next one.
  m_fileStamp = StampOf(m_sourcePath);
  m_changedHint.clear();
  // Without picks a null pointer goes in, so the columns are matched by the file's own titles.
  m_file = AnalyseSourceFile(m_rules, m_sourcePath, options, -1,
                             m_columns.picks.empty() ? nullptr : &m_columns);
  // The CSV dialog shows what this file is read with (of a workbook only the
  // decimals count); what the user stored stays for the next file.
  const bool shows = m_file.analysis.status == SourceStatus::kImage && !m_file.IsWorkbook();
  m_csvConfig.ShowSourceOptions(shows ? m_file.analysis.options : options);
  const UnreadReason why = m_file.Unread(m_rules);
  // Comes before ShowSourceHint, which puts this text into the status line.
  m_unreadText = UnreadText(CTextSource::Country(m_rules), m_rules, m_file.analysis, why);
  ShowSourceHint();
  ShowColumns();
  // What the command line refuses without --from, in its words and with
  // its reason (a closest fit as it is, anything else after the file's
  // name); the user may still choose a type that recognises the file.
  const auto sayUnread = [&] {
    if (why.kind == UnreadReason::kNone) return;
    ShowError(
        kStrBadSource, true,
        why.kind == UnreadReason::kClosestFit ? m_unreadText : m_sourcePath + ": " + m_unreadText);
  };
  switch (m_file.analysis.status) {
    case SourceStatus::kOrvikB:
      // Only type 19 reads an OrvikB file: its list holds that type alone.
      FillSourceTypes();
      // Must follow FillSourceTypes, which enables the list whenever it has an entry.
      m_platform.EnableControl(kCtlSourceTypes, false);
      FillDestTypes();
      // The export is preselected for a file just chosen; the user's
      // choice stays while only the options change.
      if (keep == KeepDestination::kTypeAndFile) KeepDestinationType(destType, destPath, keep);
      UpdatePreview();
      return;
    case SourceStatus::kImage:
      FillSourceTypes();
      // Said once the source list is filled, so the types that do recognise the file are already
      // there to choose from.
      sayUnread();
      FillDestTypes();
      // Comes after FillDestTypes, whose proposal it replaces when the old type is still on offer.
      KeepDestinationType(destType, destPath, keep);
      UpdatePreview();
      return;
    case SourceStatus::kCannotOpen:
      ShowError(kStrCannotOpenSource, true, m_sourcePath + ": " + Reason(m_file.analysis.reason));
      break;
    case SourceStatus::kTooLong:
      // The limit is told in units of 1048576 bytes: a limit of 16777216 would read as 16.
      ShowError(kStrSourceTooLong, true,
                m_sourcePath + ": " +
                    FormatText(TextUtf8(kStrSourceTooLongDetail),
                               {std::to_string(kMaxSourceSize / 1048576)}));
      break;
    // An empty file gets its reason here and then has its selections cleared below, like a file
    // that cannot be opened or is too long.
    case SourceStatus::kEmpty: sayUnread(); break;
  }
  // Reached when there are no records to choose a type for, so lists, preview and commands are
  // emptied together.
  ClearSelection();
}

// When the old type is no longer offered the loop finds nothing, and the type and path proposed by
// FillDestTypes stay. The same holds when no destination was chosen before or no source type is
// chosen now.
void CConverterDlg::KeepDestinationType(int destType, const std::string& destPath,
                                        KeepDestination keep) {
  if (destType < 0 || m_sourceSel < 0) return;
  // The destination type the user chose stays while it can be written.
  for (int i = 0; i < kListCapacity && m_destTypeAt[static_cast<std::size_t>(i)] >= 0; ++i) {
    if (m_destTypeAt[static_cast<std::size_t>(i)] != destType) continue;
    m_destSel = i;
    // For another file the kept type gets a name made from the new source; for the same file the
    // path stays as the user left it.
    m_destPath = keep == KeepDestination::kTypeAndFile
                     ? destPath
                     : MakeFormatOutputName(m_sourcePath, destType, m_sourcePath);
    UpdateData(false);
    break;
  }
}

// Fills the source list from the analysis and returns the number of entries. It touches the
// destination list just when there is no entry at all, through ClearSelection.
int CConverterDlg::FillSourceTypes() {
  m_platform.ClearList(kCtlSourceTypes);
  m_sourceTypeAt.fill(-1);
  int n = 0;
  // Stays -1 when no type is a clear choice; the list is then enabled with nothing selected and
  // waits for the user.
  int best = -1;
  // Only a confident best bid of its own is chosen for the user.
  const SourceChoice choice = ChooseSource(m_file.analysis, -1, m_file.workbookType);
  // A workbook's one match is shown as the workbook.
  const std::vector<SourceTypeMatch> shown = m_file.ShownMatches();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const SourceTypeMatch& match = shown[i];
    // Matches beyond the list's capacity are left out, which keeps m_sourceTypeAt within its
    // bounds.
    if (n == kListCapacity) break;
    // choice.best is a place among the matches and `best` a place in the list; the two agree
    // because each match adds one entry.
    if (choice.Chosen() && static_cast<int>(i) == choice.best) best = n;
    m_platform.AddListEntry(
        kCtlSourceTypes,
        TypeName(match.type) + "   (" + std::to_string(match.records) + " " + Text(kStrPlus) + ")");
    m_sourceTypeAt[static_cast<std::size_t>(n++)] = match.type;
  }
  if (n > 0) {
    EnableSourceTypes(best);
    // Without a preselected type the commands stay off until OnSourceTypeChanged sees a choice.
    m_platform.EnableControl(kCtlConvert, best >= 0);
    m_platform.EnableControl(kCtlCompare, best >= 0);
    m_platform.EnableControl(kCtlCheck, best >= 0);
    m_platform.EnableControl(kCtlApplyChanges, best >= 0);
  } else {
    ClearSelection();
  }
  return n;
}

// Offers the types that can be written, selects one and proposes a path for it. The path is always
// made anew once a source type is chosen, so a caller that wants to keep the user's path restores
// it afterwards.
void CConverterDlg::FillDestTypes() {
  // Brings in the source selection that the lines below index with.
  UpdateData(true);
  m_platform.ClearList(kCtlDestTypes);
  if (m_sourceSel == -1) {
    m_platform.EnableControl(kCtlDestTypes, false);
    return;
  }
  m_platform.EnableControl(kCtlDestTypes, true);
  m_destTypeAt.fill(-1);
  // A type with an export of its own (OrvikB into CSV) offers it in its
  // place among the others, and preselects it.
  std::vector<int> types = WritableFormats(m_rules);
  const int exported = ExportTypeOf(m_sourceTypeAt[static_cast<std::size_t>(m_sourceSel)]);
  if (exported >= 0 && std::find(types.begin(), types.end(), exported) == types.end()) {
    // Inserted before the first larger type, which counts on an ascending list: an export type 12
    // among 3, 9 and 20 lands between 9 and 20.
    types.insert(std::find_if(types.begin(), types.end(), [&](int t) { return t > exported; }),
                 exported);
  }
  int n = 0;
  // The first entry is the default; the loop replaces it when it meets the export type.
  m_destSel = 0;
  for (const int type : types) {
    if (n == kListCapacity) break;
    if (type == exported) m_destSel = n;
    m_platform.AddListEntry(kCtlDestTypes, TypeName(type));
    m_destTypeAt[static_cast<std::size_t>(n++)] = type;
  }
  m_destPath = MakeFormatOutputName(m_sourcePath, m_destTypeAt[static_cast<std::size_t>(m_destSel)],
                                    m_sourcePath);
  UpdateData(false);
}

// The source path stays, so the user still sees which file offered nothing. The emptied
// destination path keeps CanConvert and OnBrowseDestination from going ahead.
void CConverterDlg::ClearSelection() {
  UpdateData(true);
  m_platform.ShowPreview(PlatformTable{});
  m_platform.EnableControl(kCtlSourceTypes, false);
  m_sourceSel = -1;
  m_platform.EnableControl(kCtlDestTypes, false);
  m_destSel = -1;
  m_platform.EnableControl(kCtlConvert, false);
  m_platform.EnableControl(kCtlCompare, false);
  m_platform.EnableControl(kCtlCheck, false);
  m_platform.EnableControl(kCtlApplyChanges, false);
  m_destPath.clear();
  UpdateData(false);
}

// `selection` may be -1, for an enabled list with nothing chosen. The destination's selection is
// read in first so that writing both back does not change it.
void CConverterDlg::EnableSourceTypes(int selection) {
  UpdateData(true);
  m_platform.EnableControl(kCtlSourceTypes, true);
  m_sourceSel = selection;
  UpdateData(false);
}

void CConverterDlg::ShowSourceHint() {
  // In the module's code page, as the rest of the status line.
  const CTextSource texts = CTextSource::CountryCodePage(m_rules);
  const SourceChoice choice = ChooseSource(m_file.analysis, -1, m_file.workbookType);
  // Built up anew for each file, so no part of an earlier file's hint remains.
  m_statusHint.clear();
  if (const std::string hint = SeparatorHintText(texts, choice); !hint.empty()) {
    m_statusHint = "  " + hint;
  }
  // Either the tie or the options found are named, not both: while types tie, telling them apart
  // is what the user has to do first.
  if (choice.why == SourceChoice::Why::kTied) {
    m_statusHint += "  " + TieText(texts, choice);
  } else if (!m_file.analysis.optionsFound.empty()) {
    m_statusHint += "  " + Text(kStrOptionsFromFile);
    for (std::size_t i = 0; i < m_file.analysis.optionsFound.size(); ++i) {
      m_statusHint +=
          (i == 0 ? " " : ", ") + FoundOptionText(texts, m_file.analysis.optionsFound[i]);
    }
  }
  // This text is UTF-8 and the status line is in the module's code page, so it is converted before
  // it is joined on.
  if (!m_unreadText.empty()) m_statusHint += "  " + Utf8ToWindowsText(m_rules, m_unreadText);
  // Writes the label alone. A full UpdateData at this point would also push out selections that
  // belong to lists about to be refilled.
  m_platform.SetText(kCtlStatusLabel,
                     m_statusLabel + m_statusHint + m_codePageHint + m_changedHint);
}

void CConverterDlg::OnSourceTypeChanged() {
  if (m_runState != kIdle) {
    // The run reads what was chosen when it started.
    m_platform.SetListSelection(kCtlSourceTypes, m_sourceSel);
    return;
  }
  UpdateData(true);
  // The destination list is still unfilled when the file left no clear source type. Once it has a
  // selection, a new source type leaves it and the path alone.
  if (m_sourceSel >= 0 && m_destSel < 0) FillDestTypes();
  m_platform.EnableControl(kCtlConvert, m_sourceSel >= 0);
  m_platform.EnableControl(kCtlCompare, m_sourceSel >= 0);
  m_platform.EnableControl(kCtlCheck, m_sourceSel >= 0);
  m_platform.EnableControl(kCtlApplyChanges, m_sourceSel >= 0);
  UpdatePreview();
}

namespace {

// A last column marking the rows of `table` (the first records) that are
// not what they claim, with what each is; none when no row is.
void MarkIdentityEvents(const std::vector<LossEvent>& events, const CTextSource& texts,
                        TextTable& table) {
  // Events count records from 1 and rows count from 0, so an event on record 3 marks row 2.
  // Several events on one record share its cell, separated by commas.
  bool any = false;
  std::vector<std::string> marks(table.rows.size());
  for (const LossEvent& event : events) {
    // Record 0 has no row, and records past the preview's rows are not shown.
    if (event.record == 0 || event.record > marks.size()) continue;
    std::string& mark = marks[event.record - 1];
    mark += (mark.empty() ? "" : ", ") + LossKindText(texts, event.kind);
    any = true;
  }
  if (!any) return;
  table.columns.push_back(texts(kStrCheckButton));
  table.numeric.push_back(false);
  // Rows without an event get an empty cell, so that each row stays as long as the column list.
  for (std::size_t r = 0; r < table.rows.size(); ++r) table.rows[r].push_back(marks[r]);
}

}  // namespace

// Shows the first records as the selected type reads them, and settles the code page hint and the
// record count that depend on them. Both are cleared first, so nothing of the type shown before
// remains.
void CConverterDlg::UpdatePreview() {
  m_platform.SetText(kCtlPreviewCount, std::string());
  m_codePageHint.clear();
  if (m_sourceSel < 0 || m_sourceSel >= kListCapacity ||
      m_sourceTypeAt[static_cast<std::size_t>(m_sourceSel)] < 0) {
    m_platform.ShowPreview(PlatformTable{});
    UpdateData(false);
    return;
  }
  // The list names a workbook by its own type while its records are read as the CSV type behind
  // it; reading needs the second of the two.
  const int type = m_file.ReadingType(m_sourceTypeAt[static_cast<std::size_t>(m_sourceSel)]);
  TextTable table = RecordPreview(m_rules, type, m_file.analysis.ImageFor(type),
                                  m_file.analysis.OptionsFor(type), kPreviewRecords);
  // The members as people name them, in the country's language.
  const std::span<const RecordMember> members = RecordMembers();
  // The preview's columns carry member names. One that matches no member keeps the title it came
  // with.
  for (std::string& column : table.columns) {
    const auto member = std::find_if(members.begin(), members.end(),
                                     [&](const RecordMember& m) { return m.name == column; });
    if (member != members.end()) column = CTextSource::Country(m_rules).Member(*member);
  }
  // The column of marks is added after the renaming, so its title is not looked up among the
  // member names.
  MarkIdentityEvents(ItemIdentityEvents(m_rules, type, m_file.analysis.ImageFor(type),
                                        m_file.analysis.OptionsFor(type)),
                     CTextSource::Country(m_rules), table);
  m_platform.ShowPreview(PlatformTable{table.columns, table.rows, table.numeric});
  ShowCodePageHint(table);
  for (const SourceTypeMatch& match : m_file.ShownMatches()) {
    // The list's own type is compared here, not the reading type, because ShownMatches also lists
    // a workbook as the workbook.
    if (match.type != m_sourceTypeAt[static_cast<std::size_t>(m_sourceSel)]) continue;
    // The count is shown just when rows are left out, as with 100 rows of 2500 records. The test
    // for a positive count comes first, since a negative one would turn huge in the cast.
    if (match.records > 0 && static_cast<std::size_t>(match.records) > table.rows.size()) {
      m_platform.SetText(kCtlPreviewCount,
                         FormatText(Text(kStrPreviewCount),
                                    {WithThousands(table.rows.size()),
                                     WithThousands(static_cast<std::uint64_t>(match.records))}));
    }
    break;
  }
}

void CConverterDlg::ShowCodePageHint(const TextTable& preview) {
  const std::string hint = CodePageHint(m_rules, CTextSource::CountryCodePage(m_rules), preview);
  if (!hint.empty()) m_codePageHint = "  " + hint;
  // Called even without a hint, so that one cleared by UpdatePreview also leaves the screen.
  UpdateData(false);
}

namespace {

// A column of the file as the user knows it: its title, or its place.
std::string ColumnName(const ColumnMap& map, std::size_t column) {
  // A column with no title, or one past the known titles, is named by its place counted from 1:
  // index 2 becomes #3.
  if (column < map.titles.size() && !map.titles[column].empty()) return map.titles[column];
  return "#" + std::to_string(column + 1);
}

// The fields a column may hold: those of the CSV type, in its order.
std::vector<int> ColumnFields(const CountryRules& rules) {
  std::vector<int> fields;
  for (const ProtocolEntry& entry : LayoutOf(rules, kCsvType)) {
    // The layout ends at this entry; nothing after it is a field. Fields with no member in the
    // record are skipped below, as a column could not be matched to them.
    if (entry.kind == kKindEnd) break;
    if (const int member = MemberIndexOfField(entry.fieldId); member >= 0) fields.push_back(member);
  }
  return fields;
}

}  // namespace

// Lists each column with the field it fills, then the fields no column fills. A file without an
// active column map has an empty line and no button.
void CConverterDlg::ShowColumns() {
  const ColumnMap& map = m_file.analysis.columns;
  m_platform.EnableControl(kCtlColumnsButton, map.Active());
  if (!map.Active()) {
    m_platform.SetPath(kCtlColumns, std::string());
    return;
  }
  const CTextSource texts = CTextSource::Country(m_rules);
  std::string list;
  for (std::size_t c = 0; c < map.memberOf.size(); ++c) {
    const int member = map.memberOf[c];
    // A negative member marks a column that fills no field.
    list += (c == 0 ? "" : ", ") + ColumnName(map, c) + " \u2192 " +
            (member >= 0 ? texts.Member(RecordMembers()[static_cast<std::size_t>(member)])
                         : texts(kStrColumnIgnored));
  }
  std::string line = FormatText(texts(kStrColumnsLine), {list});
  if (!map.missing.empty()) {
    std::string missing;
    for (const int member : map.missing) {
      missing += (missing.empty() ? "" : ", ") +
                 texts.Member(RecordMembers()[static_cast<std::size_t>(member)]);
    }
    line += "; " + FormatText(texts(kStrColumnsMissing), {missing});
  }
  m_platform.SetPath(kCtlColumns, line);
}

void CConverterDlg::OnColumns() {
  const ColumnMap map = m_file.analysis.columns;
  if (m_runState != kIdle || !map.Active()) return;
  const CTextSource texts = CTextSource::Country(m_rules);
  std::vector<std::string> columns;
  for (std::size_t c = 0; c < map.memberOf.size(); ++c) columns.push_back(ColumnName(map, c));
  const std::optional<int> column =
      m_platform.ChooseFromList(texts(kStrColumnsButton), texts(kStrColumnQuestion), columns, 0);
  // A cancelled list and an index outside it both end the command with the match unchanged.
  if (!column || *column < 0 || static_cast<std::size_t>(*column) >= columns.size()) return;
  const auto at = static_cast<std::size_t>(*column);
  // The fields, and last "ignored"; the column's own match chosen.
  const std::vector<int> fields = ColumnFields(m_rules);
  std::vector<std::string> choices;
  // Starts one past the last field, where the entry for an ignored column stands, so a column
  // without a field opens on that entry.
  int current = static_cast<int>(fields.size());
  for (std::size_t f = 0; f < fields.size(); ++f) {
    choices.push_back(texts.Member(RecordMembers()[static_cast<std::size_t>(fields[f])]));
    if (fields[f] == map.memberOf[at]) current = static_cast<int>(f);
  }
  choices.push_back(texts(kStrColumnIgnored));
  const std::optional<int> field = m_platform.ChooseFromList(
      texts(kStrColumnsButton), FormatText(texts(kStrColumnFieldQuestion), {columns[at]}), choices,
      current);
  if (!field || *field < 0 || static_cast<std::size_t>(*field) >= choices.size()) return;
  // The entry after the last field stands for no field, which the map writes as -1.
  const int member = static_cast<std::size_t>(*field) < fields.size()
                         ? fields[static_cast<std::size_t>(*field)]
                         : -1;
  // Every column keeps the match it has, but the one changed and the one
  // that held its new field before.
  ColumnChoice choice;
  // A field has one column at most. With A as name, B as price and C ignored, giving price to C
  // keeps A, drops B, which then has no field, and adds C.
  for (std::size_t c = 0; c < map.memberOf.size(); ++c) {
    if (c == at || map.memberOf[c] < 0 || (member >= 0 && map.memberOf[c] == member)) continue;
    choice.picks.push_back({map.memberOf[c], static_cast<int>(c)});
  }
  // Added even when the column is now ignored. The list of picks is therefore never empty, and
  // AnalyseChosenSource passes the choice on instead of going by the titles.
  choice.picks.push_back({member, static_cast<int>(at)});
  m_columns = std::move(choice);
  // The destination may have been changed since the last transfer; the new analysis keeps what is
  // selected now.
  UpdateData(true);
  CsvOptions fromFile = m_csvConfig.Options();
  fromFile.given = 0;
  AnalyseChosenSource(fromFile, KeepDestination::kTypeAndFile);
}

// Called back from the run that RunInto starts. False leaves the existing file in place, and
// RunInto then shows neither an error nor a run status.
bool CConverterDlg::AskAboutReplacement(const ReplaceLook& look) {
  const std::string caption = WindowsTextToUtf8(m_rules, m_rules.caption);
  // Without a comparison there is no summary to give, so the question names just the file.
  if (!look.compared) {
    return m_platform.AskToReplace(FormatText(TextUtf8(kStrReplaceQuestion), {m_destPath}),
                                   caption);
  }
  const CTextSource texts = CTextSource::Country(m_rules);
  const std::string summary = LookSummary(texts, look);
  return m_platform.AskToReplace(
      look.LooksDamaged() ? FormatText(TextUtf8(kStrLookDamageWarning),
                                       {m_destPath, summary, DamageText(texts, look)})
                          : FormatText(TextUtf8(kStrLookReplaceQuestion), {m_destPath, summary}),
      caption);
}

void CConverterDlg::OnKeepBackupChanged() {
  // Taken over before it is stored, so the choice holds for this session even when the setting
  // cannot be written.
  m_keepBackup = m_platform.IsChecked(kCtlKeepBackup);
  if (const std::string failure = WriteBackupSetting(m_settingPath, m_keepBackup);
      !failure.empty()) {
    m_platform.ShowMessage(TextUtf8(kStrBackupNotSaved) + "\n" + failure,
                           WindowsTextToUtf8(m_rules, m_rules.caption), true);
  }
}

void CConverterDlg::ShowRunStatus(const ConversionOutcome& outcome, const std::string& backupPath) {
  std::string text;
  const std::string records = WithThousands(m_report.recordsWritten) + " " +
                              TextUtf8(m_report.recordsWritten == 1 ? kStrOnePlu : kStrPlus);
  switch (outcome.result) {
    case kResultDone: text = FormatText(TextUtf8(kStrConvertedTo), {records, m_destPath}); break;
    case kResultStopped:
      // With nothing written there is no file to name, so a stop before the first record has a
      // wording of its own.
      text = m_report.recordsWritten == 0
                 ? TextUtf8(kStrStoppedEarly)
                 : FormatText(TextUtf8(kStrStoppedAt), {records, m_destPath});
      break;
    default:
      text = WindowsTextToUtf8(m_rules, Text(ResultMessageId(outcome.result)));
      // A run that ended at the PLU limit may have written records before it; the user is told
      // about those as well as about the limit.
      if (outcome.result == kResultMaxPlu && outcome.recordsWritten > 0) {
        text += " " + FormatText(TextUtf8(kStrConvertedTo), {records, m_destPath});
      }
      if (!outcome.failurePath.empty()) {
        text += " " + outcome.failurePath + ": " + Reason(outcome.failureReason);
      }
      break;
  }
  if (!backupPath.empty()) text += FormatText(TextUtf8(kStrBackupKept), {backupPath});
  const std::string counts = LossCounts();
  // The second argument says whether there are losses to list.
  m_platform.SetRunStatus(text + counts, !counts.empty());
}

// Gives a clause to append to a status text, or an empty string when nothing was lost; callers
// also use the empty string as the sign of a run without losses.
std::string CConverterDlg::LossCounts() const {
  std::uint64_t losses = m_report.EventCount() + m_report.dropped.size();
  // An unread field counts once, however many values it had: 40 values in one field add 1.
  for (const OrvikBUnreadField& f : m_report.unreadFields) losses += f.values > 0 ? 1 : 0;
  if (losses == 0) return {};
  std::string text =
      "; " + FormatText(TextUtf8(losses == 1 ? kStrOneLoss : kStrLosses), {WithThousands(losses)});
  // Events of an identity kind get a clause of their own after the total.
  std::uint64_t identity = 0;
  for (const LossGroup& group : m_report.groups) {
    if (IsIdentityKind(group.kind)) identity += group.count;
  }
  if (identity > 0) {
    text += "; " + FormatText(TextUtf8(identity == 1 ? kStrOneIdentityEvent : kStrIdentityEvents),
                              {WithThousands(identity)});
  }
  return text;
}

std::string CConverterDlg::PluLimitText(const ConversionOutcome& outcome, int type) const {
  // Here pluBeyondLimit and the type are numbers that name something and stay as they are; the
  // limit and the records left are amounts and get thousands separators.
  return FormatText(TextUtf8(outcome.recordsLeft == 1 ? kStrPluLimitOne : kStrPluLimitDetail),
                    {std::to_string(outcome.pluBeyondLimit), WithThousands(outcome.pluLimit),
                     std::to_string(type), WithThousands(outcome.recordsLeft)});
}

void CConverterDlg::OnLossDetails() {
  // The decimals are those noted when the reported run began. Options changed since then must not
  // shift the amounts in the list.
  const TextTable table = LossTable(m_rules, m_report, m_reportDecimals);
  m_platform.ShowDetails(TextUtf8(kStrLossesTitle),
                         PlatformTable{table.columns, table.rows, table.numeric},
                         JsonText(LossReportJson(m_rules, m_report), 1), "details",
                         m_reportDestination + ".report.json");
}

// Reads the second file of a comparison or an update. It gives the file with the type that reads
// its records, or nothing once the user has been told why.
std::optional<std::pair<SourceFile, int>> CConverterDlg::AnalyseOtherTable(
    const std::string& path, const CsvOptions& options) {
  SourceFile other = AnalyseSourceFile(m_rules, path, options);
  switch (other.analysis.status) {
    case SourceStatus::kImage:
    case SourceStatus::kOrvikB: break;  // read as type 19, as the source is
    case SourceStatus::kTooLong: ShowError(kStrSourceTooLong, true, path); return std::nullopt;
    case SourceStatus::kCannotOpen:
      ShowError(kStrCannotOpenSource, true, path + ": " + Reason(other.analysis.reason));
      return std::nullopt;
    // An empty file goes on to the choice below, where the refusal can carry a reason.
    case SourceStatus::kEmpty: break;
    default: ShowError(kStrBadSource, true, path); return std::nullopt;
  }
  // There is no list to choose from for this file, so a type has to stand out by itself; a tie is
  // refused.
  const SourceChoice choice = ChooseSource(other.analysis, -1, other.workbookType);
  if (!choice.Chosen()) {
    // Why no type reads it, where that is known; else the types tie.
    const UnreadReason why = other.Unread(m_rules);
    ShowError(kStrBadSource, true,
              path + ": " +
                  (why.kind == UnreadReason::kNone
                       ? TextUtf8(kStrNothingFitsToCompare)
                       : UnreadText(CTextSource::Country(m_rules), m_rules, other.analysis, why)));
    return std::nullopt;
  }
  // Worked out before `other` is moved into the result.
  const int type = other.ReadingType(choice.type);
  return std::pair{std::move(other), type};
}

// Compares the records of the source with those of another file. Nothing is written; the outcome
// goes to the status line and, when the records differ, to a details window.
void CConverterDlg::OnCompare() {
  if (m_runState != kIdle || m_sourceSel < 0 || m_sourceSel >= kListCapacity) return;
  // A source that had changed on disk was just read again, so the comparison waits for the user to
  // look at it and ask once more.
  if (SourceReadAgain()) return;
  const int shownType = m_sourceTypeAt[static_cast<std::size_t>(m_sourceSel)];
  if (shownType < 0) return;
  const std::optional<std::string> chosen =
      m_platform.ChooseSourceFile(std::filesystem::path(m_sourcePath).parent_path().string());
  if (!chosen) return;
  CsvOptions fromFile = m_csvConfig.Options();
  // The other file shows its own options, so none of the stored ones is insisted on for it.
  fromFile.given = 0;
  const auto other = AnalyseOtherTable(*chosen, fromFile);
  if (!other) return;
  const auto& [otherFile, otherType] = *other;
  // Records are read with the reading types, while the report further down names the types as the
  // user knows them, a workbook as a workbook.
  const int typeA = m_file.ReadingType(shownType);
  const DiffSource a = DiffSourceOf(m_file.analysis, typeA);
  const DiffSource b = DiffSourceOf(otherFile.analysis, otherType);
  const TableDiff diff = DiffTables(m_rules, a, b, false);

  const std::string nameA(BaseName(m_sourcePath));
  const std::string nameB(BaseName(*chosen));
  const TextTable table =
      DiffTextTable(CTextSource::Country(m_rules), diff, "A: " + nameA, "B: " + nameB);
  const std::string summary =
      diff.Same()
          ? FormatText(TextUtf8(kStrSameRecords), {nameA, nameB})
          : FormatText(TextUtf8(kStrDifferencesCount),
                       {WithThousands(diff.changed.size()), WithThousands(diff.onlyInA.size()),
                        WithThousands(diff.onlyInB.size())});
  m_platform.SetRunStatus(summary, false);
  // The status line has already said that the records agree, and an empty table would add nothing.
  if (diff.Same()) return;
  m_platform.ShowDetails(FormatText(TextUtf8(kStrDifferencesTitle), {nameA, nameB}),
                         PlatformTable{table.columns, table.rows, table.numeric},
                         TableDiffJson(diff, m_sourcePath, shownType, *chosen,
                                       otherFile.IsWorkbook() ? otherFile.workbookType : otherType)
                             .dump(1),
                         "compare", m_sourcePath + ".compare.json");
}

// Runs the conversion the user has set up, but into memory, to show beforehand what it would lose.
// With no destination chosen just the reading of the source is checked.
void CConverterDlg::OnCheck() {
  if (m_runState != kIdle || m_sourceSel < 0 || m_sourceSel >= kListCapacity) return;
  if (SourceReadAgain()) return;
  const int sourceType = m_sourceTypeAt[static_cast<std::size_t>(m_sourceSel)];
  if (sourceType < 0) return;
  UpdateData(true);
  const int chosenDest = m_destSel >= 0 && m_destSel < kListCapacity
                             ? m_destTypeAt[static_cast<std::size_t>(m_destSel)]
                             : -1;
  const CsvOptions options = m_csvConfig.ShownOptions();
  m_reportDecimals = options.DecimalCount();
  // Whatever the run writes stays in memory.
  CMemoryTarget memory;
  FormatJob format =
      PrepareFormatJob(m_rules, m_file, std::string(), sourceType,
                       chosenDest >= 0 ? chosenDest : kNoDestination, "check", options, &memory);
  if (format.prepared.refusal == JobRefusal::kNoPluNumbers) {
    ShowError(kStrNoPluNumbers);
    return;
  }
  if (format.prepared.refusal == JobRefusal::kNotWritable) {
    // The source alone, then.
    format = PrepareFormatJob(m_rules, m_file, std::string(), sourceType, kNoDestination, "check",
                              options, &memory);
  }
  if (format.prepared.refusal != JobRefusal::kNone) return;
  ConversionJob& job = format.prepared.job;
  m_report = LossReport{};
  job.report = &m_report;
  m_platform.SetButtonIcon(kCtlExit, kIconStop);
  m_runState = kRunning;
  ConversionOutcome outcome;
  // Stands if the run ends by an exception, as no outcome is assigned then.
  outcome.result = kResultCriticalError;
  try {
    // Lives inside the try block, so its destructor shows the last position before the bar is
    // emptied further down.
    DialogProgress progress(m_platform, m_runState, m_clock, kProgressInterval,
                            m_recordsPerClockLook);
    outcome = RunConversion(m_rules, job, progress);
  } catch (...) {
    // Whatever ended the run, the dialog leaves the running state.
  }
  m_report.sourceType = sourceType;
  // A check of the source alone reports -1, even when a type was chosen that cannot be written.
  m_report.destinationType = job.destinationType == kNoDestination ? -1 : chosenDest;
  m_report.ignoredColumns = m_file.analysis.columns.IgnoredColumns();
  for (const int member : m_file.analysis.columns.missing) {
    m_report.notInSource.push_back(&RecordMembers()[static_cast<std::size_t>(member)]);
  }
  m_platform.SetButtonIcon(kCtlExit, kIconExit);
  // Idle again before the results are shown, so the commands work and Exit closes the dialog.
  m_runState = kIdle;
  // Nothing was written, so the bar ends empty.
  m_platform.SetProgressPosition(0);
  const std::string name(BaseName(m_sourcePath));
  // Reaching the PLU limit still leaves a report worth showing. Any other early end, a stop
  // included, gives just its message.
  if (outcome.result != kResultDone && outcome.result != kResultMaxPlu) {
    m_platform.SetRunStatus(WindowsTextToUtf8(m_rules, Text(ResultMessageId(outcome.result))),
                            false);
    return;
  }
  const std::string counts = LossCounts();
  if (counts.empty()) {
    m_platform.SetRunStatus(FormatText(TextUtf8(kStrCheckedClean), {name}), false);
    return;
  }
  m_platform.SetRunStatus(FormatText(TextUtf8(kStrChecked), {name}) + counts, true);
  const TextTable table = LossTable(m_rules, m_report, m_reportDecimals);
  m_platform.ShowDetails(FormatText(TextUtf8(kStrCheckTitle), {name}),
                         PlatformTable{table.columns, table.rows, table.numeric},
                         JsonText(LossReportJson(m_rules, m_report), 1), "details",
                         m_sourcePath + ".check.json");
}

// Asks how records are matched and whether unmatched ones are added; cancelling either question
// gives no request. The fields to update are left open and filled in by OnApplyChanges.
std::optional<UpdateRequest> CConverterDlg::ChooseUpdate(const WholeRecords& master,
                                                         const WholeRecords& changes) {
  // A key can match when both tables carry its member; in one table alone it has no counterpart.
  const auto both = [&](MatchBy by) {
    const std::size_t key = MemberIndex(KeyMember(by));
    return master.carried[key] && changes.carried[key];
  };
  // Bar codes are proposed where PLU numbers cannot match.
  const int proposed = both(MatchBy::kPluNumber) || !both(MatchBy::kBarcode) ? 0 : 1;
  const std::string caption = TextUtf8(kStrApplyCaption);
  const std::optional<int> by =
      m_platform.ChooseFromList(caption, TextUtf8(kStrApplyMatchQuestion),
                                {TextUtf8(kStrApplyByPlu), TextUtf8(kStrApplyByBarcode)}, proposed);
  if (!by || *by < 0 || *by > 1) return std::nullopt;
  // Leaving new records out is preselected, so accepting the proposal adds nothing to the source.
  const std::optional<int> add =
      m_platform.ChooseFromList(caption, TextUtf8(kStrApplyAddQuestion),
                                {TextUtf8(kStrApplyLeaveOut), TextUtf8(kStrApplyAdd)}, 0);
  if (!add || *add < 0 || *add > 1) return std::nullopt;
  UpdateRequest request;
  request.by = *by == 1 ? MatchBy::kBarcode : MatchBy::kPluNumber;
  request.add = *add == 1;
  return request;
}

// Returns true once it has shown why the update cannot be made, and false when there is no clash
// and the caller may go on.
bool CConverterDlg::RefuseUpdate(const UpdateOutcome& outcome, const UpdateRequest& request,
                                 const WholeRecords& master, const WholeRecords& changes,
                                 const std::string& changesPath) {
  // Places count from 0 and are shown from 1, so place 4 is named as record 5, with its label in
  // brackets when it has one.
  const auto name = [&](const WholeRecords& table, std::size_t place) {
    const std::string label = RecordLabel(m_rules, table.records[place], table.carried);
    const std::string record = FormatText(TextUtf8(kStrApplyRecord), {std::to_string(place + 1)});
    return label.empty() ? record : record + " (" + label + ")";
  };
  const std::string keyName =
      TextUtf8(request.by == MatchBy::kBarcode ? kStrApplyByBarcode : kStrApplyByPlu);
  std::string why;
  // A key that occurs twice in one table would leave open which record is meant. The source's
  // clash is told first when both tables have one.
  if (outcome.masterClash || outcome.changesClash) {
    const bool inMaster = outcome.masterClash.has_value();
    const KeyClash& clash = inMaster ? *outcome.masterClash : *outcome.changesClash;
    const WholeRecords& table = inMaster ? master : changes;
    why = FormatText(TextUtf8(kStrApplyKeyTwice),
                     {inMaster ? m_sourcePath : changesPath, name(table, clash.first),
                      name(table, clash.second), keyName, clash.key});
  } else if (outcome.addedClash) {
    // The first place of this clash is in the changes and the second in the source, so each is
    // named from its own table.
    why = changesPath + ": " +
          FormatText(TextUtf8(kStrApplyNumberTaken),
                     {name(changes, outcome.addedClash->first), outcome.addedClash->key,
                      name(master, outcome.addedClash->second)});
  } else {
    return false;
  }
  m_platform.ShowMessage(why, WindowsTextToUtf8(m_rules, Text(kStrError)), true);
  return true;
}

void CConverterDlg::OnApplyChanges() {
  // SourceReadAgain stands last, so the file is looked at just when the selections allow the
  // command. If it had changed, the command ends and the new preview is seen first.
  if (m_runState != kIdle || m_sourceSel < 0 || m_sourceSel >= kListCapacity || m_destSel < 0 ||
      m_destSel >= kListCapacity || SourceReadAgain()) {
    return;
  }
  UpdateData(true);
  const int shownType = m_sourceTypeAt[static_cast<std::size_t>(m_sourceSel)];
  const int destType = m_destTypeAt[static_cast<std::size_t>(m_destSel)];
  if (shownType < 0 || destType < 0) return;
  const std::optional<std::string> chosen =
      m_platform.ChooseSourceFile(std::filesystem::path(m_sourcePath).parent_path().string());
  if (!chosen) return;
  const int typeA = m_file.ReadingType(shownType);
  const CsvOptions readA = m_file.analysis.OptionsFor(typeA);
  // The changes count their amounts in the source's unit.
  CsvOptions fromFile = m_csvConfig.Options();
  // With two decimals in the source, 1.99 is 199 in its records, and the changes have to be
  // counted the same way to be compared or copied. Marking the decimals as given keeps this file
  // from deciding them.
  fromFile.decimalCount = readA.decimalCount;
  fromFile.given = CsvOptions::kDecimalsGiven;
  const auto other = AnalyseOtherTable(*chosen, fromFile);
  if (!other) return;
  const auto& [changesFile, typeB] = *other;
  bool stopped = false;
  const WholeRecords master = ReadAnalysedTable(m_rules, m_file.analysis, typeA, nullptr, &stopped);
  const WholeRecords changes =
      ReadAnalysedTable(m_rules, changesFile.analysis, typeB, nullptr, &stopped);
  std::optional<UpdateRequest> request = ChooseUpdate(master, changes);
  if (!request) return;
  const std::string error = WindowsTextToUtf8(m_rules, Text(kStrError));
  const RecordMember& key = KeyMember(request->by);
  // The key is the user's choice and may differ from the proposal, so it is tested again here.
  // When the source has it, the changes are the file that lacks it.
  if (!master.carried[MemberIndex(key)] || !changes.carried[MemberIndex(key)]) {
    const std::string& lacking = master.carried[MemberIndex(key)] ? *chosen : m_sourcePath;
    m_platform.ShowMessage(
        FormatText(TextUtf8(kStrApplyNoKey),
                   {lacking, TextUtf8(request->by == MatchBy::kBarcode ? kStrApplyByBarcode
                                                                       : kStrApplyByPlu)}),
        error, true);
    return;
  }
  // A record matched by bar code can be updated without a PLU number, but one that is added needs
  // a number of its own. Matching by PLU number has passed this test already.
  if (request->add && request->by == MatchBy::kBarcode &&
      !changes.carried[MemberIndex(KeyMember(MatchBy::kPluNumber))]) {
    m_platform.ShowMessage(FormatText(TextUtf8(kStrApplyAddNeedsPlu), {*chosen}), error, true);
    return;
  }
  MemberSet notHeld;
  // Also collects in notHeld the fields that the source cannot take, which ApplyUpdate names in
  // its summary.
  request->fields = FieldsToUpdate(changes.carried, master.carried, request->by, &notHeld);
  // The merged records exist in memory alone until ApplyUpdate has shown them and the user has
  // agreed.
  const UpdateOutcome outcome = ApplyChanges(master.records, changes.records, *request);
  if (RefuseUpdate(outcome, *request, master, changes, *chosen)) return;
  ApplyUpdate(outcome, master, changes, notHeld, *chosen, shownType, destType);
}

// Encodes the updated records, shows how they differ from the source and, once the user agrees,
// hands them to RunInto as a source of their own.
void CConverterDlg::ApplyUpdate(const UpdateOutcome& outcome, const WholeRecords& master,
                                const WholeRecords& changes, const MemberSet& notHeld,
                                const std::string& changesPath, int shownType, int destType) {
  const int typeA = m_file.ReadingType(shownType);
  const DiffSource before = DiffSourceOf(m_file.analysis, typeA);
  // Written as the source's type first, so that its records keep their
  // bytes, then converted as any source is.
  const int imageType = RewriteImageType(m_rules, typeA, destType);
  const CsvOptions options = RewriteImageOptions(before.options);
  // Losses from reading both tables and from encoding are gathered here and passed to RunInto, so
  // the final report covers the whole way and not just the last conversion.
  LossReport start;
  for (const WholeRecords* table : {&master, &changes}) {
    start.events.insert(start.events.end(), table->readingEvents.begin(),
                        table->readingEvents.end());
  }
  std::vector<std::uint8_t> image;
  // A negative image type means the source's type cannot be rewritten for this destination; the
  // update then ends with a message before anything is asked.
  const Result encoded = imageType < 0 ? kResultUnsupported
                                       : EncodeTable(m_rules, imageType, options, outcome.records,
                                                     SourceLayoutOf(m_rules, typeA, before.image),
                                                     &start.events, &image);
  if (encoded != kResultDone) {
    ShowError(ResultMessageId(encoded));
    return;
  }
  // The source is compared with the encoded image, not with the merged records, so a value that
  // the encoding alters or drops shows up as it would be written.
  const TableDiff diff =
      DiffTables(m_rules, before, DiffSource{imageType, image, options, {}}, false);
  const std::string nameA(BaseName(m_sourcePath));
  const std::string nameB(BaseName(changesPath));
  const CTextSource texts = CTextSource::Country(m_rules);
  // Records found just in the new image are the added ones, and those left out are counted
  // separately.
  std::string summary =
      diff.Same() ? FormatText(TextUtf8(kStrApplyNothing), {nameA, nameB})
                  : FormatText(TextUtf8(kStrApplyCount), {WithThousands(diff.changed.size()),
                                                          WithThousands(diff.onlyInB.size()),
                                                          WithThousands(outcome.notAdded.size())});
  if (notHeld.any()) {
    std::string names;
    for (std::size_t m = 0; m < RecordMembers().size(); ++m) {
      if (notHeld[m]) names += (names.empty() ? "" : ", ") + texts.Member(RecordMembers()[m]);
    }
    summary += "; " + FormatText(TextUtf8(kStrApplyNotHeld), {names});
  }
  m_platform.SetRunStatus(summary, false);
  // Without a difference there is nothing to write, and no question is asked.
  if (diff.Same()) return;
  const TextTable table = DiffTextTable(texts, diff, nameA, nameA + " + " + nameB);
  m_platform.ShowDetails(FormatText(TextUtf8(kStrApplyTitle), {nameB, nameA}),
                         PlatformTable{table.columns, table.rows, table.numeric},
                         TableDiffJson(diff, m_sourcePath, shownType, m_destPath, destType).dump(1),
                         "apply", m_sourcePath + ".changes.json");
  // A new file is written when the user says so; one that exists is
  // replaced as a conversion replaces it. The source itself may be the
  // destination: the run reads the image in memory.
  const std::string caption = WindowsTextToUtf8(m_rules, m_rules.caption);
  // For an existing file the question comes from the run, through AskAboutReplacement; asking here
  // as well would ask twice.
  if (!IsRegularFile(m_destPath) &&
      !m_platform.AskToApply(FormatText(TextUtf8(kStrApplyQuestion), {m_destPath}), caption)) {
    return;
  }
  // The image is analysed with its type given, so no choice among types arises.
  const SourceFile file = AnalyseSourceBytes(m_rules, image, options, imageType);
  // The empty source path tells RunInto that the records come from memory. The type shown is
  // passed along so that the report names the format the user chose.
  RunInto(file, std::string(), imageType, shownType, std::move(start));
}

void CConverterDlg::OnDestTypeChanged() {
  if (m_runState != kIdle) {
    // The run writes what was chosen when it started.
    m_platform.SetListSelection(kCtlDestTypes, m_destSel);
    return;
  }
  UpdateData(true);
  if (m_destSel < 0 || m_destSel >= kListCapacity) return;
  // Starts from the current destination rather than from the source, so a name the user gave is
  // the basis for the new type's name.
  m_destPath = MakeFormatOutputName(m_destPath, m_destTypeAt[static_cast<std::size_t>(m_destSel)],
                                    m_sourcePath);
  UpdateData(false);
}

void CConverterDlg::OnBrowseDestination() {
  // An empty path means that no destination has been proposed yet, as before a source type is
  // chosen.
  if (m_runState != kIdle || m_destPath.empty()) return;
  UpdateData(true);
  const int type = m_destSel >= 0 && m_destSel < kListCapacity
                       ? m_destTypeAt[static_cast<std::size_t>(m_destSel)]
                       : -1;
  const std::optional<std::string> chosen =
      m_platform.ChooseDestinationFile(m_destPath, std::string(FormatFileMask(type)));
  if (!chosen) return;
  // Taken as it is, even if the file exists; the question about replacing it comes with the run.
  m_destPath = *chosen;
  UpdateData(false);
}

void CConverterDlg::OnConvert() {
  if (m_runState != kIdle) return;  // a second Convert during a run does nothing
  UpdateData(true);
  if (SourceReadAgain()) return;
  const bool chosen = m_sourceSel >= 0 && m_sourceSel < kListCapacity;
  // Without a selection -1 goes on, and RunInto then sets the destination type to -1 as well.
  const int sourceType = chosen ? m_sourceTypeAt[static_cast<std::size_t>(m_sourceSel)] : -1;
  RunInto(m_file, m_sourcePath, sourceType, sourceType, LossReport{});
}

// Carries out a conversion for OnConvert and ApplyUpdate. `sourceType` reads the file while
// `shownType` is what the report names, `sourcePath` is empty for an image in memory, and `start`
// holds losses met before the run.
void CConverterDlg::RunInto(const SourceFile& file, const std::string& sourcePath, int sourceType,
                            int shownType, LossReport start) {
  m_platform.SetButtonIcon(kCtlExit, kIconStop);
  // Set before anything here can process events, so a second command given meanwhile finds the run
  // active and returns.
  m_runState = kRunning;
  m_platform.SetProgressPosition(0);

  const bool chosen = sourceType >= 0 && m_destSel >= 0 && m_destSel < kListCapacity;
  const int destinationType = chosen ? m_destTypeAt[static_cast<std::size_t>(m_destSel)] : -1;
  // The options this file is read with, as the CSV dialog shows them; each
  // only where it means something for the types (engine/option_scope.h).
  const CsvOptions options = m_csvConfig.ShownOptions();
  m_reportDecimals = options.DecimalCount();
  // A file of the user's is replaced only when the user says so, asked once
  // the new table is made, so that the question says what it changes (the
  // source itself is refused by the run); the old one is kept as asked.
  CLookBeforeReplace look(m_rules, destinationType, options, false,
                          [this](const ReplaceLook& seen) { return AskAboutReplacement(seen); });
  BackupChoice backup;
  if (m_keepBackup) backup.control = BackupControl::kNumbered;
  CGuardedTarget guard(CFileTarget::Disk(), m_destPath, &look, backup);
  // Noted for the name of the report file; the user may change the destination field after the
  // run.
  m_reportDestination = m_destPath;
  FormatJob format = PrepareFormatJob(m_rules, file, sourcePath, sourceType, destinationType,
                                      m_destPath, options, &guard);
  PreparedJob& prepared = format.prepared;
  ConversionJob& job = prepared.job;

  ConversionOutcome outcome;
  // Stands for a refusal that the branches below do not name, since no run then replaces it.
  outcome.result = kResultUnsupported;
  // Moved in before the run, which adds its own losses to those gathered earlier.
  m_report = std::move(start);
  job.report = &m_report;
  job.namesReadBefore = sourcePath.empty();
  bool refused = false;
  // Declared outside the try block because Finish is called after it, also when the run threw.
  DialogProgress progress(m_platform, m_runState, m_clock, kProgressInterval,
                          m_recordsPerClockLook);
  try {
    if (prepared.refusal == JobRefusal::kWritesOverSource) {
      // Neither the destination nor its definition file may replace the source.
      ShowError(kStrCannotOpenDestination);
      refused = true;
    } else if (prepared.refusal == JobRefusal::kNoPluNumbers) {
      ShowError(kStrNoPluNumbers);
      refused = true;
    } else if (prepared.refusal == JobRefusal::kNone) {
      outcome = RunConversion(m_rules, job, progress);
      // The formats the user chose: a workbook, not the CSV type behind it.
      m_report.sourceType = shownType;
      m_report.destinationType = destinationType;
      m_report.ignoredColumns = file.analysis.columns.IgnoredColumns();
      for (const int member : file.analysis.columns.missing) {
        m_report.notInSource.push_back(&RecordMembers()[static_cast<std::size_t>(member)]);
      }
    }
  } catch (...) {
    // Whatever ended the run, the dialog leaves the running state.
    outcome.result = kResultCriticalError;
  }
  // The bar ends full when the run went ahead, its result keeps the destination and a record was
  // written. A refusal, a declined replacement or an error leaves it empty.
  progress.Finish(!refused && !guard.Refused() && ResultKeepsDestination(outcome.result) &&
                  outcome.recordsWritten > 0);
  // A replacement the user declined is no failure: nothing was written.
  if (!refused && !guard.Refused()) {
    // A result without a message has the id 0, and no box is shown for it.
    if (const std::uint32_t message = ResultMessageId(outcome.result)) {
      ShowError(message, ResultShowsErrorIcon(outcome.result),
                outcome.result == kResultMaxPlu ? PluLimitText(outcome, destinationType)
                : outcome.failurePath.empty()
                    ? std::string()
                    : outcome.failurePath + ": " + Reason(outcome.failureReason));
    }
    ShowRunStatus(outcome, guard.BackupPath());
  }
  m_platform.SetButtonIcon(kCtlExit, kIconExit);
  // Idle comes before the last events are processed, so an Exit click still waiting closes the
  // dialog instead of asking a finished run to stop.
  m_runState = kIdle;
  // The bar shows the run's end until the next one starts.
  m_platform.PumpMessages();
}

bool CConverterDlg::CanConvert() const {
  return m_runState == kIdle && m_sourceSel >= 0 && m_destSel >= 0 && !m_destPath.empty();
}

// Checks a typed destination and takes it over; on a refusal m_destPath keeps its old value and
// the user is told why. Whether an existing file may be replaced is left to the run.
bool CConverterDlg::TakeTypedDestination(const std::string& typed) {
  namespace fs = std::filesystem;
  fs::path path(typed);
  // A relative path counts from the source's folder, not from the program's working directory:
  // out/new.csv for a source in /data becomes /data/out/new.csv.
  if (path.is_relative()) path = fs::path(m_sourcePath).parent_path() / path;
  std::error_code error;
  const fs::path folder = path.parent_path();
  std::string why;
  // These overloads report through `error` and do not throw; a path that cannot be looked at
  // simply counts as no folder.
  if (fs::is_directory(path, error)) {
    why = std::make_error_code(std::errc::is_a_directory).message();
  } else if (!folder.empty() && !fs::is_directory(folder, error)) {
    why = folder.string() + ": " +
          std::make_error_code(std::errc::no_such_file_or_directory).message();
  }
  if (!why.empty()) {
    ShowError(kStrCannotOpenDestination, true, typed + ": " + why);
    return false;
  }
  // Dots are resolved by the text alone, without looking at links: a/../b.csv becomes b.csv.
  m_destPath = path.lexically_normal().string();
  return true;
}

// The result says whether the field's text now stands for the path in use. OnEnter relies on it,
// so that a refused destination does not start a conversion to the old one.
bool CConverterDlg::OnPathEdited(int control) {
  if (m_runState != kIdle) {
    UpdateData(false);
    return false;
  }
  const std::string typed = m_platform.GetPath(control);
  if (control == kCtlSourcePath) {
    // Leaving the field without a change must not read the file again, which would drop column
    // matches and options set for it.
    if (typed == m_sourcePath) return true;
    // An emptied field gets the path in use back instead of closing the source.
    if (typed.empty()) {
      UpdateData(false);
      return false;
    }
    OpenSource(typed);
    return true;
  }
  if (control != kCtlDestPath || typed == m_destPath) return true;
  // A destination follows a source's type: before one, and for an empty
  // field, the path stays the proposed one.
  const bool taken = !typed.empty() && m_destSel >= 0 && TakeTypedDestination(typed);
  // Shows the path in its resolved form when it was taken, and brings back the old one when it was
  // not.
  UpdateData(false);
  return taken;
}

// In the source field Enter opens the typed file and stops there, so the user sees the analysis
// before converting. Elsewhere it converts when all is ready, or asks for a file when none is
// chosen.
void CConverterDlg::OnEnter(int control) {
  if (m_runState != kIdle) return;
  if (control == kCtlSourcePath) {
    OnPathEdited(control);
    return;
  }
  if (control == kCtlDestPath && !OnPathEdited(control)) return;
  if (CanConvert()) {
    OnConvert();
  } else if (m_sourcePath.empty()) {
    OnBrowseSource();
  }
}

void CConverterDlg::OnExitOrStop() {
  if (m_runState == kIdle) {
    m_platform.EndDialog();
  } else {
    // The run notices this at its next StopRequested. Repeated clicks set the same value and
    // change nothing more.
    m_runState = kStopRequested;
  }
}

void CConverterDlg::OnConfig() {
  if (m_runState != kIdle) return;
  // New options read the file anew: the lists, counts, bids and the preview
  // show what a run with them would read.
  if (m_platform.RunCsvConfigDialog() && !m_sourcePath.empty()) {
    UpdateData(true);
    // Unlike AnalyseAsChosen this leaves `given` and the column picks alone, so what the user has
    // just set is not handed back to the file to decide.
    AnalyseChosenSource(m_csvConfig.ShownOptions(), KeepDestination::kTypeAndFile);
  }
}

void CConverterDlg::OnHelp() { m_platform.OpenHelp(); }

void CConverterDlg::OnAbout() { m_platform.RunAboutDialog(); }

std::string CConverterDlg::CountryName(const std::string& letters) const {
  static constexpr std::pair<const char*, std::uint32_t> kNames[] = {{"GR", kStrCountryGR},
                                                                     {"MK", kStrCountryMK},
                                                                     {"PL", kStrCountryPL},
                                                                     {"RO", kStrCountryRO},
                                                                     {"SK", kStrCountrySK}};
  // Letters that are not in the table are returned bare, so a country without a name here can
  // still be chosen.
  for (const auto& [code, id] : kNames) {
    if (letters == code) return TextUtf8(id) + " (" + letters + ")";
  }
  return letters;
}

void CConverterDlg::OnChooseCountry() {
  if (m_runState != kIdle) return;
  const std::vector<std::string> countries = InstalledCountries(m_moduleDirectory);
  std::string problem;
  const std::string current = ReadCountrySetting(m_settingPath, &problem);
  // The entry for no country takes place 0, so each country stands one further on than in
  // `countries`: choice 2 is countries[1].
  std::vector<std::string> choices = {TextUtf8(kStrNoCountry)};
  // Stays on the entry for no country when the stored one is not among those installed.
  int selected = 0;
  for (const std::string& country : countries) {
    if (country == current) selected = static_cast<int>(choices.size());
    choices.push_back(CountryName(country));
  }
  const std::optional<int> choice = m_platform.ChooseFromList(
      TextUtf8(kStrCountryEntry), TextUtf8(kStrCountryQuestion), choices, selected);
  if (!choice || *choice < 0 || static_cast<std::size_t>(*choice) >= choices.size()) return;
  const std::string country =
      *choice == 0 ? std::string() : countries[static_cast<std::size_t>(*choice - 1)];
  // The program restarts just after the setting is stored; otherwise it would come up with the old
  // country again.
  if (const std::string failure = WriteCountrySetting(m_settingPath, country); !failure.empty()) {
    m_platform.ShowMessage(TextUtf8(kStrCountryNotSaved) + "\n" + failure,
                           WindowsTextToUtf8(m_rules, m_rules.caption), true);
    return;
  }
  // A module is never unloaded while the program runs: the program starts
  // again in its place, with the same source chosen.
  const std::string bound = m_rules.IsModuleBound() ? CountryLetters(m_rules.code) : std::string();
  // Compared with the module in use rather than the stored setting: choosing the country already
  // loaded needs no restart.
  if (country == bound) return;
  m_platform.Restart(m_sourcePath);
  // Reached when Restart comes back; the choice is stored, and the message says that it counts
  // from the next start.
  m_platform.ShowMessage(country.empty() ? TextUtf8(kStrNoCountryNextStart)
                                         : FormatText(TextUtf8(kStrCountryNextStart), {country}),
                         WindowsTextToUtf8(m_rules, m_rules.caption), false);
}

}  // namespace tarvex

// CConverterDlg: the logic of the main dialog.
//
// It holds what the user chose for one conversion (source file and type,
// destination path and type), examines a chosen source file, proposes the
// destination path, runs a conversion on the user-interface thread and
// reports its result. All window work goes through CMainDialogPlatform, so
// the logic runs and is tested without a display.
#ifndef TARVEX_APP_CONVERTER_DLG_H_
#define TARVEX_APP_CONVERTER_DLG_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/csv_config_dlg.h"
#include "app/dialog_platform.h"
#include "engine/conversion_run.h"
#include "engine/country_rules.h"
#include "engine/file_io.h"
#include "engine/loss_report.h"
#include "engine/source_analysis.h"
#include "engine/table_update.h"
#include "text/record_table.h"
#include "text/replace_look.h"
#include "workbook/format_job.h"

namespace tarvex {

class CConverterDlg {
 public:
  enum RunState : int { kIdle = 0, kRunning = 1, kStopRequested = 2 };
  static constexpr int kListCapacity = 256;

  // `rules` (the country module the application bound) and `csvConfig`
  // must outlive the dialog.
  CConverterDlg(CMainDialogPlatform& platform, const CountryRules& rules, CCsvConfigDlg& csvConfig);

  // Sets the caption, texts and icons.
  void OnInitDialog();

  const CountryRules& Rules() const { return m_rules; }

  // Handlers.
  void OnBrowseSource();
  void OnBrowseDestination();
  // Chooses `path` as the source as the file dialog would (the program's
  // argument, a dropped file).
  void OpenSource(const std::string& path);
  void OnConvert();
  // A path typed or pasted into its field, when the field is left: a source
  // is analysed as if chosen, a destination checked as a chosen one (a
  // relative one is taken beside the source). False when it was refused
  // and the field shows the path before.
  bool OnPathEdited(int control);
  // Enter in `control`: a path field takes its path; then, with a
  // destination set, the conversion runs (Enter in the source's field only
  // analyses it); with nothing chosen yet, the Open dialog comes.
  void OnEnter(int control);
  // The controls in the order Tab visits them: reading order, the command
  // column after the groups.
  static const std::vector<int>& TabOrder();
  void OnExitOrStop();  // Exit button, Esc, closing the window
  void OnConfig();
  void OnHelp();
  void OnAbout();
  // The entries of the Menu button's menu, in the module's code page, each
  // with a letter of its own: the manual, the country, and About when the
  // module has its text.
  std::vector<std::string> MenuCaptions() const;
  // The country whose installed module the program uses: it starts again
  // with it at once, the source still chosen.
  void OnChooseCountry();
  // Test seam: where the installed modules and the setting are.
  void SetCountryPlaces(std::string moduleDirectory, std::string settingPath) {
    m_moduleDirectory = std::move(moduleDirectory);
    m_settingPath = std::move(settingPath);
  }
  void OnDestTypeChanged();
  // The check box beside the destination: kept as the user's choice.
  void OnKeepBackupChanged();
  void OnSourceTypeChanged();
  void OnLossDetails();
  // Compares the source, as its chosen type reads it, with a table the user
  // chooses: the differences in the Details window.
  void OnCompare();
  // Reads the source with every check of a conversion into the chosen
  // destination type, writing nothing: what it found in the Details window.
  void OnCheck();
  // Applies a table of changes the user chooses to the source, as
  // `tarvex-cli update` does: records matched by PLU number or bar code,
  // unmatched ones added or left out as the user chooses; the changes in
  // the Details window, then written into the destination as a conversion
  // writes.
  void OnApplyChanges();
  // Changes which field a column of a titled source holds, as a
  // spreadsheet's import does: the column, then its field (or none).
  void OnColumns();

  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The progress bar and the window's events are served at most this often.
  static constexpr std::chrono::milliseconds kProgressInterval{16};
  // The clock is looked at after this many records (the stop request after each).
  static constexpr std::uint32_t kRecordsPerClockLook = 32;
  // Test seams: the clock that paces the progress, and how often it is looked at.
  void SetClock(Clock clock) { m_clock = std::move(clock); }
  void SetRecordsPerClockLook(std::uint32_t records) { m_recordsPerClockLook = records; }

  // How many records the preview shows: only they are decoded.
  static constexpr std::size_t kPreviewRecords = 20;
  const LossReport& LastReport() const { return m_report; }

  int RunStateValue() const { return m_runState; }
  const std::string& DestPath() const { return m_destPath; }
  int SourceSel() const { return m_sourceSel; }
  int DestSel() const { return m_destSel; }
  int SourceTypeAt(int index) const { return m_sourceTypeAt[static_cast<std::size_t>(index)]; }
  int DestTypeAt(int index) const { return m_destTypeAt[static_cast<std::size_t>(index)]; }
  std::size_t SourceSize() const { return m_file.analysis.size; }

 private:
  // Analyses the chosen file with `options` and shows what it is: the
  // recognising types, the best one chosen, the preview.
  // What stays of the destination chosen before: a new file keeps its type
  // (with a name proposed for the new file), the same file read anew keeps
  // the type and the file.
  enum class KeepDestination { kType, kTypeAndFile };
  void AnalyseChosenSource(const CsvOptions& options, KeepDestination keep);
  // Analyses the source path anew with the options the user stored, as a
  // file just chosen is (its columns as its titles say).
  void AnalyseAsChosen(KeepDestination keep);
  // Before a command reads the chosen source: when the file on disk is no
  // longer the one analysed, it is analysed again, the status line says so
  // and true is returned (the command then does nothing: the user sees the
  // new preview first).
  bool SourceReadAgain();
  // Selects `destType` again when the new lists hold it, with `destPath`
  // (kTypeAndFile) or the path proposed for it.
  void KeepDestinationType(int destType, const std::string& destPath, KeepDestination keep);
  int FillSourceTypes();
  void FillDestTypes();
  void ClearSelection();
  // Enables the source list with entry `selection` chosen: the best bid.
  void EnableSourceTypes(int selection);
  // The status line says what the analysis found: the CSV options taken
  // from the file, a file that looks separated by the other item separator,
  // types that fit equally well, why no type reads it.
  void ShowSourceHint();
  void UpdatePreview();
  // The status line names the modules whose code page the preview's names
  // look written in, when it is not the one in use.
  void ShowCodePageHint(const TextTable& preview);
  // The line above the preview: which field each column of the file holds.
  void ShowColumns();
  // The line under the progress bar after a run that ended with `result`.
  // `backupPath`: the backup the run kept of the file it replaced, or empty.
  void ShowRunStatus(const ConversionOutcome& outcome, const std::string& backupPath = {});
  // What the last run's report counts, for the line under the progress bar
  // ("; 3 losses; 1 duplicate or wrong check digit"); empty when nothing.
  std::string LossCounts() const;
  // Whether the user lets the table `look` describes be replaced (or any
  // other existing file, when it was not compared).
  bool AskAboutReplacement(const ReplaceLook& look);
  // Another table the user chose, read as the type that fits it best with
  // the options its file shows (`options` as they are given): the file and
  // that type, or nothing after saying why no type reads it.
  std::optional<std::pair<SourceFile, int>> AnalyseOtherTable(const std::string& path,
                                                              const CsvOptions& options);
  // How the changes apply: the user's choices of key and of unmatched
  // records; nothing when the user cancelled.
  std::optional<UpdateRequest> ChooseUpdate(const WholeRecords& master,
                                            const WholeRecords& changes);
  // Says why the update cannot be done (the records named); false when it can.
  bool RefuseUpdate(const UpdateOutcome& outcome, const UpdateRequest& request,
                    const WholeRecords& master, const WholeRecords& changes,
                    const std::string& changesPath);
  // Writes the records of `outcome` as an image, shows what they change in
  // the source and, when the user says so, converts them into the destination.
  void ApplyUpdate(const UpdateOutcome& outcome, const WholeRecords& master,
                   const WholeRecords& changes, const MemberSet& notHeld,
                   const std::string& changesPath, int shownType, int destType);
  // Converts `file` (from `sourcePath`, empty for an image in memory), read
  // as `sourceType`, into the destination chosen; the report, starting
  // with `start`, says `shownType` was read.
  void RunInto(const SourceFile& file, const std::string& sourcePath, int sourceType, int shownType,
               LossReport start);
  // The PLU number over the limit of destination `type`, the limit and the
  // records not written (UTF-8), for the message's second line.
  std::string PluLimitText(const ConversionOutcome& outcome, int type) const;
  // in: controls to members; out: members to controls.
  void UpdateData(bool in);
  // `detail` (UTF-8): the file and the system's reason, on a second line.
  void ShowError(std::uint32_t message, bool errorIcon = true, const std::string& detail = {});
  // The captions of the groups and buttons, each with a mnemonic of its own.
  void SetCaptions();
  // Whether Convert would run: a source type and a destination are chosen.
  bool CanConvert() const;
  // A typed destination: taken when its folder exists and it is no folder.
  bool TakeTypedDestination(const std::string& typed);

  std::string Text(std::uint32_t id) const;
  // The text of `id` as UTF-8, for texts shown beside paths.
  std::string TextUtf8(std::uint32_t id) const;
  std::string TypeName(int type) const;
  // A country's name and letters, "Slovakia (SK)", in the module's language (UTF-8).
  std::string CountryName(const std::string& letters) const;
  // Why a file cannot be used, in the module's words where they are the program's (UTF-8).
  std::string Reason(const std::string& reason) const;

  CMainDialogPlatform& m_platform;
  const CountryRules& m_rules;
  CCsvConfigDlg& m_csvConfig;

  int m_runState = kIdle;
  SourceFile m_file;  // the chosen file as the run reads it
  // What the chosen file was on disk when it was analysed: its identity,
  // size and modification time; none when it could not be looked at.
  struct DiskStamp {
    FileIdentity identity;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const DiskStamp&, const DiskStamp&) = default;
  };
  static std::optional<DiskStamp> StampOf(const std::string& path);
  std::optional<DiskStamp> m_fileStamp;
  std::array<int, kListCapacity> m_sourceTypeAt;
  std::array<int, kListCapacity> m_destTypeAt;
  int m_sourceSel = -1;
  int m_destSel = -1;
  std::string m_destPath;
  std::string m_sourcePath;
  std::string m_statusLabel;
  std::string m_statusHint;         // what the status line adds about the chosen file
  std::string m_codePageHint;       // what it adds about the names\' code page
  std::string m_changedHint;        // that the file changed on disk and was read again
  std::string m_unreadText;         // why no type reads the chosen file (UTF-8), or empty
  ColumnChoice m_columns;           // the columns the user matched by hand, for this file only
  LossReport m_report;              // of the last run
  int m_reportDecimals = 2;         // the decimals the last run wrote amounts with
  std::string m_reportDestination;  // the file the last run wrote
  Clock m_clock = [] { return std::chrono::steady_clock::now(); };
  std::uint32_t m_recordsPerClockLook = kRecordsPerClockLook;
  std::string m_moduleDirectory;
  std::string m_settingPath;
  bool m_keepBackup = true;  // a numbered backup of a file replaced
};

}  // namespace tarvex

#endif  // TARVEX_APP_CONVERTER_DLG_H_

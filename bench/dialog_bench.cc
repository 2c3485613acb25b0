// The desktop program's conversion against the bare run of the engine: the
// same 18,000-record CSV into type 19 on disk, with the loss report on in
// both. The difference is what the dialog costs: progress bar, event
// processing and the status line. Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qt/main_dialog.h"
#include "engine/conversion_run.h"
#include "engine/source_analysis.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

constexpr int kDestinationType = 19;

// The 18,000-record CSV source, written once into a temporary folder.
const std::string& SourcePath() {
  static testing::TempDir dir;
  static const std::string path = [] {
    std::vector<PLURecord> records;
    for (std::uint32_t i = 1; i <= 18000; ++i) {
      records.push_back(testing::MakeRecord(i, "Item " + std::to_string(i), 100 + i, 1000 * i,
                                            std::to_string(8590000000000ull + i)));
    }
    const std::string file = dir.Path("items.csv");
    testing::WriteFileBytes(file, testing::WriteImage(9, records));
    return file;
  }();
  return path;
}

// The bare run of the engine, as the dialog would start it.
class BareRun {
 public:
  BareRun() : m_source(AnalyseSource(BuiltinCountryRules(), SourcePath(), CsvOptions{})) {
    m_job.sourceType = 9;
    m_job.destinationType = kDestinationType;
    m_job.sourcePath = SourcePath();
    m_job.sourceImage = m_source.Image();
    m_job.sourceRecordCount = m_source.MatchOf(9)->records;
    m_job.destinationPath = SourcePath() + ".bare.plu";
  }
  void Run() {
    LossReport report;
    m_job.report = &report;
    ConversionObserver observer;
    benchmark::DoNotOptimize(RunConversion(BuiltinCountryRules(), m_job, observer).recordsRead);
  }

 private:
  SourceAnalysis m_source;
  ConversionJob m_job;
};

// The main dialog with the source chosen and type 19 selected.
class DialogRun {
 public:
  DialogRun() : m_dialog(BuiltinCountryRules(), m_options) {
    m_dialog.RecordMessagesInto(&m_messages);
    m_dialog.show();
    m_dialog.QueueSourceFileAnswer(SourcePath());
    m_dialog.Logic().OnBrowseSource();
    QComboBox* list = m_dialog.List(kCtlDestTypes);
    for (int i = 0; i < list->count(); ++i) {
      if (m_dialog.Logic().DestTypeAt(i) == kDestinationType) list->setCurrentIndex(i);
    }
    m_dialog.Logic().OnDestTypeChanged();
    QApplication::processEvents();
  }
  void Run() {
    // The destination exists after the first run: the user says Yes.
    if (std::filesystem::exists(m_dialog.Logic().DestPath())) m_dialog.QueueReplaceAnswer(true);
    m_dialog.Logic().OnConvert();
  }
  bool ShowedMessage() const { return !m_messages.empty(); }

 private:
  CCsvConfigDlg m_options;
  CQtMainDialog m_dialog;
  std::vector<ShownMessage> m_messages;
};

void BM_BareRun(benchmark::State& state) {
  BareRun bare;
  for (auto _ : state) bare.Run();
  state.SetItemsProcessed(state.iterations() * 18000);
}
BENCHMARK(BM_BareRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DialogRun(benchmark::State& state) {
  DialogRun dialog;
  for (auto _ : state) dialog.Run();
  if (dialog.ShowedMessage()) state.SkipWithError("the dialog showed a message");
  state.SetItemsProcessed(state.iterations() * 18000);
}
BENCHMARK(BM_DialogRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two in turn, each iteration one of each, so that both meet the same
// disk and the same neighbours: the counter is the dialog's time over the
// bare one.
void BM_DialogOverBare(benchmark::State& state) {
  BareRun bare;
  DialogRun dialog;
  std::chrono::duration<double> bareTime{0};
  std::chrono::duration<double> dialogTime{0};
  bool bareFirst = true;
  for (auto _ : state) {
    // Each goes first every other time, so that neither always meets the
    // other's disk writes still settling.
    auto timed = [](auto& run) {
      const auto start = std::chrono::steady_clock::now();
      run.Run();
      return std::chrono::steady_clock::now() - start;
    };
    if (bareFirst) {
      bareTime += timed(bare);
      dialogTime += timed(dialog);
    } else {
      dialogTime += timed(dialog);
      bareTime += timed(bare);
    }
    bareFirst = !bareFirst;
  }
  state.counters["dialog_over_bare"] = dialogTime / bareTime;
}
BENCHMARK(BM_DialogOverBare)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

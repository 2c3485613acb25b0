// The desktop program's conversion against the bare run of the engine: the
// same 18,000-record CSV into type 19 on disk, with the loss report on in
// both. The difference is what the dialog costs: progress bar, event
// processing and the status line. Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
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

void BM_BareRun(benchmark::State& state) {
  const SourceAnalysis source = AnalyseSource(BuiltinCountryRules(), SourcePath(), CsvOptions{});
  ConversionJob job;
  job.sourceType = 9;
  job.destinationType = kDestinationType;
  job.sourcePath = SourcePath();
  job.sourceImage = source.Image();
  job.destinationPath = SourcePath() + ".bare.plu";
  ConversionObserver observer;
  for (auto _ : state) {
    LossReport report;
    job.report = &report;
    benchmark::DoNotOptimize(RunConversion(BuiltinCountryRules(), job, observer).recordsRead);
  }
  state.SetItemsProcessed(state.iterations() * 18000);
}
BENCHMARK(BM_BareRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DialogRun(benchmark::State& state) {
  CCsvConfigDlg options;
  CQtMainDialog dialog(BuiltinCountryRules(), options);
  std::vector<ShownMessage> messages;
  dialog.RecordMessagesInto(&messages);
  dialog.show();
  dialog.QueueSourceFileAnswer(SourcePath());
  dialog.Logic().OnBrowseSource();
  QComboBox* list = dialog.List(kCtlDestTypes);
  for (int i = 0; i < list->count(); ++i) {
    if (dialog.Logic().DestTypeAt(i) == kDestinationType) list->setCurrentIndex(i);
  }
  dialog.Logic().OnDestTypeChanged();
  QApplication::processEvents();
  for (auto _ : state) {
    // The destination exists after the first run: the user says Yes.
    if (std::filesystem::exists(dialog.Logic().DestPath())) dialog.QueueYesNoAnswer(true);
    dialog.Logic().OnConvert();
  }
  if (!messages.empty()) state.SkipWithError("the dialog showed a message");
  state.SetItemsProcessed(state.iterations() * 18000);
}
BENCHMARK(BM_DialogRun)->Unit(benchmark::kMillisecond)->UseRealTime();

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

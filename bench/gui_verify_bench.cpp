// The window's verification and export against the core's on the same tree, in one process,
// page cache warm: what the status bar costs. usage: xvfb-run -a gui_verify_bench GAME_DIR
// GAME_DIR holds a marker naming a catalogue that lies in GAME_DIR's parent (bench/tree_bench.sh
// prepares such a tree).
#include <benchmark/benchmark.h>
#include <wx/wx.h>

#include <cstdlib>
#include <string>

#include "catalogue/walk.h"
#include "gui/gui_support.h"
#include "platform/path_text.h"
#include "verify/installation.h"

namespace {

std::string g_game;
std::string g_start;

void BM_CoreVerify(benchmark::State& state) {
  for (auto _ : state) {
    const verify::Verification result = verify::VerifyInstallation(
        g_game, g_start, verify::StandardVersionTable(), verify::VerifyOptions(), nullptr);
    if (!result.ok()) state.SkipWithError("not correct");
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(result.report.bytes));
  }
}

void BM_WindowVerify(benchmark::State& state) {
  FrameUnderTest frame(g_start);
  for (auto _ : state) {
    std::vector<SeenBox> boxes;
    wxTEST_DIALOG(frame.Click(ID_VERIFY), AnswerDirDialog(g_game), RecordBox(&boxes));
    if (boxes.size() != 1 || boxes[0].message != L"版本正确!") state.SkipWithError("not correct");
  }
}

void BM_CoreWalk(benchmark::State& state) {
  for (auto _ : state) {
    catalogue::Catalogue entries;
    catalogue::WalkDirectory(g_game, &entries, nullptr);
    benchmark::DoNotOptimize(entries);
  }
}

void BM_WindowExport(benchmark::State& state) {
  FrameUnderTest frame(g_start);
  for (auto _ : state) {
    wxTEST_DIALOG(frame.Click(ID_EXPORT), AnswerDirDialog(g_game));
  }
}

BENCHMARK(BM_CoreWalk)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_WindowExport)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_CoreVerify)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_WindowVerify)->Unit(benchmark::kMillisecond)->MinTime(5);

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui_verify_bench GAME_DIR\n");
    return 2;
  }
  g_game = argv[1];
  g_start = g_game.substr(0, g_game.find_last_of('/'));
  wxApp::SetInstance(new BenchApp);
  wxEntryStart(argc, argv);
  wxTheApp->CallOnInit();
  benchmark::RunSpecifiedBenchmarks();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}

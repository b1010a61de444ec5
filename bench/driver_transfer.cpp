// A 100 MB upload and download through the engine and the simulated receiver at unlimited rate;
// the goal is 200 MB/s or more for the pair, so that a real link is always the limit.
#include <benchmark/benchmark.h>

#include "BenchOutcome.h"
#include "Engine.h"
#include "SimTransport.h"
#include "TestWindow.h"
#include "UploadAndDownload.h"

static void BM_UploadAndDownload(benchmark::State& state) {
  const TransferFiles files(static_cast<size_t>(state.range(0)));
  auto transport = std::make_unique<stowmaster::sim::SimTransport>();
  transport->SetDisk(files.Disk().Path().string());
  transport->Plug();
  stowmaster::usb::Engine engine(std::move(transport));
  TestWindow window;
  if (!engine.StartPnpNotice(window.Handle())) {
    FailWork(state, "no simulated receiver");
    return;
  }

  // A transfer that fails ends the benchmark as failed: its time would measure nothing.
  for (auto _ : state) {
    if (!engine.StartUpload("\\big.bin", files.Source().c_str(), window.Handle(), 4000) ||
        !RunToEnd(window, 4000)) {
      FailWork(state, "upload failed");
      break;
    }
    if (!engine.StartDownload(files.Target().c_str(), "\\big.bin", window.Handle(), 4001) ||
        !RunToEnd(window, 4001)) {
      FailWork(state, "download failed");
      break;
    }
  }
  EndUploadAndDownload(state, files);
}
BENCHMARK(BM_UploadAndDownload)->Arg(100 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv);
}

// A 100 MB upload and download through the engine and the simulated receiver at unlimited rate;
// the goal is 200 MB/s or more for the pair, so that a real link is always the limit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "BenchOutcome.h"
#include "Engine.h"
#include "ScratchFolder.h"
#include "SimTransport.h"
#include "TestWindow.h"

namespace {

bool RunToEnd(TestWindow& window, uint32_t itemId) {
  const auto notice = window.WaitFor(STOWMASTER_WM_COMMAND, itemId, std::chrono::seconds(120));
  return notice && notice->data.lParam == STOWMASTER_TRANSFER_SUCCESS;
}

}  // namespace

static void BM_UploadAndDownload(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  ScratchFolder disk, local;
  {
    std::string data(size, '\0');
    std::mt19937 random(7);
    for (char& c : data) c = static_cast<char>(random());
    local.Write("source.bin", data);
  }
  const std::string source = (local.Path() / "source.bin").string();
  const std::string target = (local.Path() / "back.bin").string();

  auto transport = std::make_unique<stowmaster::sim::SimTransport>();
  transport->SetDisk(disk.Path().string());
  transport->Plug();
  stowmaster::usb::Engine engine(std::move(transport));
  TestWindow window;
  if (!engine.StartPnpNotice(window.Handle())) FailWork(state, "no simulated receiver");

  for (auto _ : state) {
    if (!engine.StartUpload("\\big.bin", source.c_str(), window.Handle(), 4000) ||
        !RunToEnd(window, 4000))
      FailWork(state, "upload failed");
    if (!engine.StartDownload(target.c_str(), "\\big.bin", window.Handle(), 4001) ||
        !RunToEnd(window, 4001))
      FailWork(state, "download failed");
  }
  if (std::filesystem::file_size(target) != std::filesystem::file_size(source))
    FailWork(state, "the downloaded file's size differs from the source");
  // Bytes moved: the file once up and once down.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * state.range(0));
}
BENCHMARK(BM_UploadAndDownload)->Arg(100 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }

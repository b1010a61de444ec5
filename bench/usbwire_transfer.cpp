// A 100 MB upload and download through the USB library's C functions: once with the simulator
// behind the engine, once with the real libusb transport against the fake receiver that stands
// in for libusb itself. Both rates print side by side from the same run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "BenchOutcome.h"
#include "ScratchFolder.h"
#include "TestWindow.h"
#include "stowmaster_usb.h"

namespace {

// The library's functions that a transfer needs, and the two control calls that give its
// receiver a disk and plug it in.
struct Library {
  int (*StartPnpNotice)(const StowmasterMessageWindow*) = nullptr;
  int (*Send)(const char*, const char*, const StowmasterMessageWindow*, uint32_t) = nullptr;
  int (*Receive)(const char*, const char*, const StowmasterMessageWindow*, uint32_t) = nullptr;
  int (*SetDisk)(const char*) = nullptr;
  int (*Plug)() = nullptr;
  bool Load(const char* path, const char* setDisk, const char* plug) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    Find(handle, "StartPnpNotice", StartPnpNotice);
    Find(handle, "UsbTaskFileSend", Send);
    Find(handle, "UsbTaskFileReceive", Receive);
    Find(handle, setDisk, SetDisk);
    Find(handle, plug, Plug);
    return StartPnpNotice && Send && Receive && SetDisk && Plug;
  }
  template <typename F>
  static void Find(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(handle, name));
  }
};

bool RunToEnd(TestWindow& window, uint32_t itemId) {
  const auto notice = window.WaitFor(STOWMASTER_WM_COMMAND, itemId, std::chrono::seconds(120));
  return notice && notice->data.lParam == STOWMASTER_TRANSFER_SUCCESS;
}

void UploadAndDownload(benchmark::State& state, const char* path, const char* setDisk,
                       const char* plug) {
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
  Library library;
  TestWindow window;
  if (!library.Load(path, setDisk, plug) || !library.SetDisk(disk.Path().c_str()) ||
      !library.Plug() || !library.StartPnpNotice(window.Handle())) {
    FailWork(state, "no receiver");
    return;
  }
  for (auto _ : state) {
    if (!library.Send("\\big.bin", source.c_str(), window.Handle(), 4000) ||
        !RunToEnd(window, 4000))
      FailWork(state, "upload failed");
    if (!library.Receive(target.c_str(), "\\big.bin", window.Handle(), 4001) ||
        !RunToEnd(window, 4001))
      FailWork(state, "download failed");
    std::filesystem::remove(disk.Path() / "big.bin");
  }
  if (std::filesystem::file_size(target) != std::filesystem::file_size(source))
    FailWork(state, "the downloaded file's size differs from the source");
  // Bytes moved: the file once up and once down.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * state.range(0));
}

}  // namespace

static void BM_EngineThroughSimulator(benchmark::State& state) {
  UploadAndDownload(state, RECEIVER_SIM_PATH, "SimSetDisk", "SimPlug");
}
BENCHMARK(BM_EngineThroughSimulator)->Arg(100 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_LibusbTransportThroughFakeReceiver(benchmark::State& state) {
  UploadAndDownload(state, RECEIVER_FAKEUSB_PATH, "FakeUsbSetDisk", "FakeUsbPlug");
}
BENCHMARK(BM_LibusbTransportThroughFakeReceiver)
    ->Arg(100 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }

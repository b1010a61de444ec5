// A 100 MB upload and download through the USB library's C functions: once with the simulator
// behind the engine, once with the real libusb transport against the fake receiver that stands
// in for libusb itself. Both rates print side by side from the same run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchOutcome.h"
#include "TestWindow.h"
#include "UploadAndDownload.h"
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

void UploadAndDownload(benchmark::State& state, const char* path, const char* setDisk,
                       const char* plug) {
  const TransferFiles files(static_cast<size_t>(state.range(0)));
  // The test copy of the library takes the field's lock here, never the machine's /tmp/puppy.
  const std::string lock = (files.Disk().Path() / ".puppy").string();
  setenv("STOWMASTER_USB_LOCK", lock.c_str(), 1);
  Library library;
  TestWindow window;
  if (!library.Load(path, setDisk, plug) || !library.SetDisk(files.Disk().Path().c_str()) ||
      !library.Plug() || !library.StartPnpNotice(window.Handle())) {
    FailWork(state, "no receiver");
    return;
  }
  // A transfer that fails ends the benchmark as failed: its time would measure nothing.
  for (auto _ : state) {
    if (!library.Send("\\big.bin", files.Source().c_str(), window.Handle(), 4000) ||
        !RunToEnd(window, 4000)) {
      FailWork(state, "upload failed");
      break;
    }
    if (!library.Receive(files.Target().c_str(), "\\big.bin", window.Handle(), 4001) ||
        !RunToEnd(window, 4001)) {
      FailWork(state, "download failed");
      break;
    }
    std::filesystem::remove(files.Disk().Path() / "big.bin");
  }
  EndUploadAndDownload(state, files);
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

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv);
}

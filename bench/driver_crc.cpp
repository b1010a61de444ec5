// The packet check value over a large buffer; the goal is 1 GB/s or more.
#include <benchmark/benchmark.h>

#include <vector>

#include "Crc16.h"

static void BM_Crc16(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(stowmaster::usb::Crc16(data.data(), data.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(65518)->Arg(16 << 20);

BENCHMARK_MAIN();

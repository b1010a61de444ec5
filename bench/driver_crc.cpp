// The packet check value over a large buffer; the goal is 1 GB/s or more.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchOutcome.h"
#include "Crc16.h"

namespace {
// CRC-16/ARC bit by bit, as the protocol defines it: reflected polynomial 0xA001, initial 0.
uint16_t BitwiseCrc16(const std::vector<uint8_t>& data) {
  uint16_t crc = 0;
  for (uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}
}  // namespace

static void BM_Crc16(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  if (stowmaster::usb::Crc16(data.data(), data.size()) != BitwiseCrc16(data))
    FailWork(state, "the check value differs from the bitwise one");
  for (auto _ : state) {
    benchmark::DoNotOptimize(stowmaster::usb::Crc16(data.data(), data.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(65518)->Arg(16 << 20);

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv);
}

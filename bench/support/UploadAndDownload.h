#pragma once
// What the benchmarks of one file sent up to a receiver and back share, whichever way they reach
// the receiver: the files, the wait for each transfer's end, and the closing check and count.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ContentHash.h"
#include "ScratchFolder.h"
#include "TestWindow.h"

// The receiver's disk, a source of random bytes to send up, and the name it comes back to.
class TransferFiles {
 public:
  explicit TransferFiles(std::size_t size);

  const ScratchFolder& Disk() const { return disk_; }
  const std::string& Source() const { return source_; }
  const std::string& Target() const { return target_; }
  const std::optional<TContentHash>& SourceHash() const { return sourceHash_; }

 private:
  ScratchFolder disk_, local_;
  std::string source_, target_;
  std::optional<TContentHash> sourceHash_;
};

// Whether the transfer with this item id ended in success within the time limit.
bool RunToEnd(TestWindow& window, uint32_t itemId);

// Fails the benchmark when the file that came back is not the source byte for byte (it came
// down from what went up, so this judges both ways), and counts the bytes moved: the file once
// up and once down on every iteration.
void EndUploadAndDownload(benchmark::State& state, const TransferFiles& files);

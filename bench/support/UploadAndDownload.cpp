/*
 * Makes a random source file, waits up to 120 seconds for each transfer's notice, and ends a
 * benchmark by comparing content and counting bytes.
 */
#include "UploadAndDownload.h"

#include <chrono>
#include <random>

#include "BenchOutcome.h"

TransferFiles::TransferFiles(std::size_t size)
    : source_((local_.Path() / "source.bin").string()),
      target_((local_.Path() / "back.bin").string()) {
  std::string data(size, '\0');
  // The fixed seed gives the same bytes on every run, so results can be compared.
  std::mt19937 random(7);
  for (char& c : data) c = static_cast<char>(random());
  local_.Write("source.bin", data);
  sourceHash_ = ContentHash(source_);
}

bool RunToEnd(TestWindow& window, uint32_t itemId) {
  const auto notice = window.WaitFor(STOWMASTER_WM_COMMAND, itemId, std::chrono::seconds(120));
  return notice && notice->data.lParam == STOWMASTER_TRANSFER_SUCCESS;
}

void EndUploadAndDownload(benchmark::State& state, const TransferFiles& files) {
  // An error already reported keeps its own message.
  if (!state.error_occurred() && !SameContent(files.Target(), files.SourceHash()))
    FailWork(state, "the downloaded file differs from the source");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * state.range(0));
}

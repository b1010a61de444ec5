#pragma once
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

// A second writer in a folder: exchanges a name there with a link to elsewhere in one step
// (renameat2 with RENAME_EXCHANGE), as fast as it can, until it ends; the name is then put back
// as it was. Both names are taken from the folder's descriptor, so that a swap of the folder
// itself by another swapper cannot carry a file across.
class TLinkSwapper {
 public:
  TLinkSwapper(const std::filesystem::path& name, const std::filesystem::path& elsewhere);
  ~TLinkSwapper();
  TLinkSwapper(const TLinkSwapper&) = delete;
  TLinkSwapper& operator=(const TLinkSwapper&) = delete;

  int Swaps() const { return swaps_; }

 private:
  bool Exchange();

  int folder_;
  std::string name_;
  std::string link_;
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "receiver/UsbComponentOps.h"

// A USB receiver component whose disk is a local folder: #:\ProgramFiles\A.tap is
// {root}/ProgramFiles/A.tap. A transfer is done at once and its end notice is posted to the
// event loop, as the real component's arrives through the window's message queue.
class TFakeUsbComponent : public TUsbComponentOps {
 public:
  explicit TFakeUsbComponent(std::filesystem::path root) : root_(std::move(root)) {}

  bool LibraryLoaded() const override;
  void StartDeviceNotification() override;
  bool DirectoryExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool CreateDir(const std::string& path) override;
  bool RemoveDir(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool CopyFile(const std::string& source, const std::string& destination) override;
  int CopyPercent() override;
  void ResetReceiver() override;
  std::vector<std::string> FindFiles(const std::string& pattern, std::size_t limit) override;
  // As a receiver lists a folder: every entry, folders with the folder bit, in name order here.
  std::optional<std::vector<TListedEntry>> ListFolder(const std::string& folder) override;
  std::optional<uint64_t> FreeSpace() override;

  std::filesystem::path OnDisk(const std::string& receiverPath) const;

  bool Loaded = true;
  bool Throws = false;                    // every operation raises
  bool RefuseStart = false;               // CopyFile does not start a transfer
  bool FailTransfer = false;              // the transfer ends with the failure notice, half written
  bool LocalDiskFull = false;             // a download writes nothing and ends with the failure
  std::vector<std::string> HostileNames;  // listed first by FindFiles, as a broken receiver might
  std::vector<std::string> Calls;         // "Operation path", in call order
  std::optional<uint64_t> Free;           // the disk's free space, less every upload; nothing:
                                          // the receiver does not tell
  int FreeSpaceAsked = 0;

 private:
  void Record(const std::string& call);

  std::filesystem::path root_;
  bool watching_ = false;
};

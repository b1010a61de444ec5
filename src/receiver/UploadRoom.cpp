/*
 * Keeps a budget of the receiver's free space in one file-wide record: an upload inside a
 * statement spends from the figure the first one fetched, and the statement marker clears the
 * record at both ends.
 */
#include "receiver/UploadRoom.h"

#include <cstdint>
#include <filesystem>
#include <optional>

#include "receiver/CopyPaths.h"
#include "receiver/ReceiverLink.h"
#include "toolkit/LocalFiles.h"

namespace {

struct TRoom {
  bool InStatement = false;
  bool Asked = false;
  std::optional<uint64_t> Free;
};

TRoom room;

std::optional<uint64_t> LocalFileSize(const std::string& path) {
  const std::optional<std::string> native = NativeLocalPath(path);
  if (!native) return std::nullopt;
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(*native, error);
  if (error) return std::nullopt;
  return size;
}

}  // namespace

TCopyStatement::TCopyStatement() {
  // Statements must not nest: the inner one's end would clear the outer one's figure.
  room = TRoom{true, false, std::nullopt};
}

TCopyStatement::~TCopyStatement() {
  room = TRoom{};
}

bool TakeRoomForUpload(const std::string& localPath) {
  if (!room.InStatement || !room.Asked) {
    room.Free = ToppyFreeSpace();
    room.Asked = true;
  }
  if (!room.Free) return true;
  const std::optional<uint64_t> size = LocalFileSize(localPath);
  if (!size) return true;
  if (*size > *room.Free) {
    // Rounds up to whole KiB: 1025 bytes show as 2, and 1024 as 1.
    auto kib = [](uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; };
    NoteLinkFailure("The receiver's disk is full: \"" + NameOf(localPath) + "\" needs " +
                    kib(*size) + ", " + kib(*room.Free) + " are free");
    return false;
  }
  *room.Free -= *size;
  return true;
}

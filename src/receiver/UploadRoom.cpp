#include "receiver/UploadRoom.h"

#include <cstdint>
#include <optional>

#include "receiver/ReceiverFacade.h"

namespace {

// Asking costs an exchange over USB and a STAT over FTP; a figure that leaves ample room for
// the upload is trusted, one that is close is asked afresh, since the receiver may have freed
// space meanwhile (a recording deleted) or another program may have filled it.
constexpr uint64_t kAskAgainFactor = 4;

struct TRoom {
  bool Asked = false;
  std::optional<uint64_t> Free;
};

TRoom room;

}  // namespace

void ForgetUploadRoom() {
  room = TRoom{};
}

void LearnUploadRoom() {
  if (room.Asked) return;
  room.Free = ToppyFreeSpace();
  room.Asked = true;
}

bool TakeRoomForUpload(const std::string& name, std::optional<uint64_t> size) {
  const bool close = room.Free && size && *room.Free / kAskAgainFactor < *size;
  if (!room.Asked || close) {
    room.Free = ToppyFreeSpace();
    room.Asked = true;
  }
  if (!room.Free || !size) return true;
  if (*size > *room.Free) {
    auto kib = [](uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; };
    NoteLinkFailure("The receiver's disk is full: \"" + name + "\" needs " + kib(*size) + ", " +
                    kib(*room.Free) + " are free");
    return false;
  }
  *room.Free -= *size;
  return true;
}

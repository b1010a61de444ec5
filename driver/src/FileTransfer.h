#pragma once
// The file transfers of the receiver protocol, run on the library's worker thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DirEntry.h"
#include "PacketLink.h"

namespace stowmaster::usb {

// File data bytes per packet: the packet (header, offset, data) stays within 0xFFFF bytes.
constexpr size_t kFileChunk = 65518;

struct TransferControl {
  std::atomic<bool> cancel{false};
  std::atomic<int> percent{0};
};

// The data length of a chunk that starts with at most `wanted` bytes; shortened so that the data
// packet's transfer is never a multiple of kUsbPacketSize bytes. The receiver's side (the
// simulator) sends its downloads so; uploads are padded instead.
size_t ChunkLength(size_t wanted);

// The entries of a receiver folder ("\" or a path ending in "\"); false unless the listing ended
// properly. Entries cut short at the end of a packet are dropped.
bool ListFolder(PacketLink& link, const LinkTimings& timings, const std::string& folder,
                std::vector<DirEntry>& entries);

// Uploads localPath to receiverPath. A receiver keeps the old tail of a file it overwrites: the
// caller removes an existing file of that name first, since only it knows whether there is one
// without listing the folder.
bool RunUpload(PacketLink& link, const LinkTimings& timings, const std::string& receiverPath,
               const std::string& localPath, TransferControl& control);

// Downloads receiverPath into localPath, written from its start. The file is the caller's to put
// in place: the program hands a temporary file of its own, which takes the target's place only
// once the download ended well, so a failure here leaves nothing of the target's changed.
bool RunDownload(PacketLink& link, const LinkTimings& timings, const std::string& localPath,
                 const std::string& receiverPath, TransferControl& control);

// After a transfer that did not finish: cancel twice, a gap apart, so the receiver answers again.
void CancelTransfer(PacketLink& link, const LinkTimings& timings);

}  // namespace stowmaster::usb

#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The receiver's free space, so that a file that cannot fit beside the one it replaces is never
// started, and nothing is deleted for it. The receiver is asked once for each link, as soon as
// the link answers (so that ordinary uploads cost no exchange for it), and again only when what
// is known to be left is under four times the upload's size; every upload started takes its
// size off what is known to be left.

// False when the receiver reported less free space than the local file needs; otherwise the
// file's size is taken off what is left. A link that reports no free space, or a file whose
// size cannot be read, is not held back here.
// The size is the opened local file's, name its name for the message.
bool TakeRoomForUpload(const std::string& name, std::optional<uint64_t> size);

// A new link reaches a receiver whose free space is not known yet.
void ForgetUploadRoom();
// Asks for the free space once the link answers, so that the run's ordinary uploads need not.
void LearnUploadRoom();

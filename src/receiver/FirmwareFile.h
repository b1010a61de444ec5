#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What a firmware file says of itself: it begins with the bytes 00 08, and its bytes 4 and 5
// hold the system id of the receiver models it is made for (high byte first).

// The file's system id; nothing when the file cannot be read, is shorter than 6 bytes or does
// not begin with 00 08.
std::optional<uint16_t> FirmwareSystemId(const std::string& localPath);

// The models a system id stands for ("TF5000PVR or TF5500PVR"); "any model" for the id that
// fits every model, "model not known" for any other.
std::string FirmwareModels(uint16_t systemId);

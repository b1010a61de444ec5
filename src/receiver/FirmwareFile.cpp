#include "receiver/FirmwareFile.h"

#include <array>
#include <fstream>

#include "toolkit/LocalFiles.h"

namespace {

constexpr uint16_t kAnyModel = 39321;

struct TModels {
  uint16_t SystemId;
  const char* Names;
};

constexpr std::array<TModels, 5> kKnownModels{{
    {406, "TF5000PVR or TF5500PVR"},
    {416, "TF5000PVRt"},
    {456, "TF5800PVR"},
    {458, "TF5800PVRt"},
    {10446, "TF5200PVRc"},
}};

}  // namespace

std::optional<uint16_t> FirmwareSystemId(const std::string& localPath) {
  const std::string path = NativeLocalPath(localPath).value_or(localPath);
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 6> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  if (head[0] != 0x00 || head[1] != 0x08) return std::nullopt;
  return static_cast<uint16_t>((head[4] << 8) | head[5]);
}

std::string FirmwareModels(uint16_t systemId) {
  if (systemId == kAnyModel) return "any model";
  for (const TModels& models : kKnownModels)
    if (models.SystemId == systemId) return models.Names;
  return "model not known";
}

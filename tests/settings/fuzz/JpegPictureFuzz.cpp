// Feeds arbitrary bytes to the splash picture decoder: it must never crash, hang or exit, and a
// picture it accepts must be whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "toolkit/JpegPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPicture picture;
  std::string error;
  const bool ok = DecodeJpegPicture(data, size, picture, error);
  if (ok && picture.Rgb.size() != static_cast<std::size_t>(picture.Width) * picture.Height * 3)
    std::abort();
  if (!ok && (!picture.Empty() || error.empty())) std::abort();
  return 0;
}

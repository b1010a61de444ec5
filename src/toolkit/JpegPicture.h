#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A decoded picture: Width x Height pixels of three bytes (red, green, blue), rows top down.
struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Rgb;

  bool Empty() const { return Rgb.empty(); }
};

// Decodes a JPEG picture. Colour, grey-scale and CMYK pictures come out as RGB. A file that is
// missing, unreadable, not a JPEG, truncated or damaged anywhere gives false, an empty
// picture and a message in error; decoding never ends the process.
bool LoadJpegPicture(const std::string& path, TPicture& picture, std::string& error);
bool DecodeJpegPicture(const unsigned char* data, std::size_t size, TPicture& picture,
                       std::string& error);

// Files and pictures beyond these sizes are refused rather than decoded.
constexpr std::size_t kMaxJpegFileSize = 64u << 20;
constexpr std::size_t kMaxJpegPixels = 64u << 20;

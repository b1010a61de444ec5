#include "toolkit/JpegPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "ScratchFolder.h"

namespace {

using TSampleOf = std::function<JSAMPLE(int x, int y, int component)>;

// Compresses a picture made of the given samples with libjpeg itself.
std::string MakeJpeg(int width, int height, J_COLOR_SPACE space, int components,
                     const TSampleOf& sample, bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width * components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) row[x * components + c] = sample(x, y, c);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

// Left half red, right half blue.
JSAMPLE RedBlue(int x, int, int c) {
  const bool left = x < 32;
  return static_cast<JSAMPLE>(c == 0 ? (left ? 255 : 0) : c == 2 ? (left ? 0 : 255) : 0);
}

std::string ColourPicture(bool progressive = false) {
  return MakeJpeg(64, 40, JCS_RGB, 3, RedBlue, progressive);
}

struct TPixel {
  int R, G, B;
};

TPixel PixelAt(const TPicture& picture, int x, int y) {
  const unsigned char* p = &picture.Rgb[(static_cast<std::size_t>(y) * picture.Width + x) * 3];
  return {p[0], p[1], p[2]};
}

void ExpectNear(TPixel actual, TPixel expected) {
  EXPECT_NEAR(actual.R, expected.R, 12);
  EXPECT_NEAR(actual.G, expected.G, 12);
  EXPECT_NEAR(actual.B, expected.B, 12);
}

struct JpegPictureTest : ::testing::Test {
  ScratchFolder scratch;

  TPicture Load(const std::string& name, const std::string& bytes, bool& ok, std::string& error) {
    const auto path = scratch.Write(name, bytes);
    TPicture picture;
    ok = LoadJpegPicture(path.string(), picture, error);
    return picture;
  }
};

TEST_F(JpegPictureTest, ColourPictureGivesItsSizeAndPixels) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    bool ok = false;
    std::string error;
    const TPicture picture = Load("Splash.jpg", ColourPicture(progressive), ok, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(picture.Width, 64);
    EXPECT_EQ(picture.Height, 40);
    ASSERT_EQ(picture.Rgb.size(), 64u * 40u * 3u);
    ExpectNear(PixelAt(picture, 4, 4), {255, 0, 0});
    ExpectNear(PixelAt(picture, 60, 35), {0, 0, 255});
  }
}

TEST_F(JpegPictureTest, GreyAndCmykPicturesComeOutAsRgb) {
  const std::string grey =
      MakeJpeg(16, 8, JCS_GRAYSCALE, 1, [](int x, int, int) { return x < 8 ? 40 : 200; });
  // Adobe-style CMYK (libjpeg writes the Adobe marker): the inks are stored inverted, so this
  // is no cyan, full magenta and yellow, no black: red.
  const std::string cmyk = MakeJpeg(16, 8, JCS_CMYK, 4, [](int, int, int c) {
    return static_cast<JSAMPLE>(c == 1 || c == 2 ? 0 : 255);
  });
  bool ok = false;
  std::string error;
  TPicture picture = Load("grey.jpg", grey, ok, error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(picture.Rgb.size(), 16u * 8u * 3u);
  ExpectNear(PixelAt(picture, 2, 2), {40, 40, 40});
  ExpectNear(PixelAt(picture, 13, 5), {200, 200, 200});

  picture = Load("cmyk.jpg", cmyk, ok, error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(picture.Width, 16);
  ExpectNear(PixelAt(picture, 5, 5), {255, 0, 0});
}

// The scan data start: just after the first start-of-scan segment.
std::size_t ScanStart(const std::string& jpeg) {
  const std::size_t sos = jpeg.find("\xFF\xDA");
  const std::size_t length =
      static_cast<unsigned char>(jpeg[sos + 2]) * 256u + static_cast<unsigned char>(jpeg[sos + 3]);
  return sos + 2 + length;
}

std::string Garbled(std::string jpeg) {
  const std::size_t start = ScanStart(jpeg);
  for (std::size_t i = start + 20; i < jpeg.size() - 40; ++i)
    jpeg[i] = static_cast<char>((i * 37) & 0x7F);
  return jpeg;
}

// The frame header claims 65000 x 65000 pixels.
std::string Enormous(std::string jpeg) {
  const std::size_t frame = jpeg.find("\xFF\xC0");
  for (std::size_t at : {frame + 5, frame + 7}) {
    jpeg[at] = static_cast<char>(65000 >> 8);
    jpeg[at + 1] = static_cast<char>(65000 & 0xFF);
  }
  return jpeg;
}

TEST_F(JpegPictureTest, FilesThatAreNotGoodPicturesGiveNoPicture) {
  const std::string good = ColourPicture();
  const std::string png(
      "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1F\x15\xC4\x89\0\0\0\n"
      "IDAT\x78\x9C\x63\0\x01\0\0\x05\0\x01\x0D\x0A\x2D\xB4\0\0\0\0IEND\xAE\x42\x60\x82",
      67);
  struct Case {
    std::string name, bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"text renamed", "This is not a picture.\r\n"},
      {"png", png},
      {"truncated in the scan",
       good.substr(0, ScanStart(good) + (good.size() - ScanStart(good)) / 2)},
      {"truncated in the header", good.substr(0, 100)},
      {"start marker only", "\xFF\xD8"},
      {"tables without a picture", good.substr(0, ScanStart(good) - 14) + "\xFF\xD9"},
      {"garbled", Garbled(good)},
      {"enormous", Enormous(good)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    bool ok = true;
    std::string error;
    const TPicture picture = Load("Splash.jpg", bytes, ok, error);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Width, 0);
    EXPECT_NE(error.find("Splash.jpg"), std::string::npos) << error;
  }
}

TEST_F(JpegPictureTest, MissingOrUnreadableFileGivesNoPicture) {
  std::filesystem::create_directory(scratch.Path() / "folder.jpg");
  for (const std::string name : {"missing.jpg", "folder.jpg"}) {
    SCOPED_TRACE(name);
    TPicture picture;
    picture.Width = 5;
    picture.Rgb.assign(3, 1);
    std::string error;
    EXPECT_FALSE(LoadJpegPicture((scratch.Path() / name).string(), picture, error));
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Width, 0);
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(JpegPictureTest, AFailureLeavesTheDecoderUsable) {
  const std::string good = ColourPicture();
  TPicture picture;
  std::string error;
  EXPECT_FALSE(DecodeJpegPicture(reinterpret_cast<const unsigned char*>(good.data()),
                                 good.size() / 2, picture, error));
  EXPECT_TRUE(DecodeJpegPicture(reinterpret_cast<const unsigned char*>(good.data()), good.size(),
                                picture, error))
      << error;
  EXPECT_EQ(picture.Height, 40);
}

}  // namespace

/*
 * Decodes JPEG data into packed RGB rows with libjpeg. LoadJpegPicture checks the file's size,
 * reads its bytes and hands them to DecodeJpegPicture, which owns the error state and empties the
 * picture when Decode fails. Decode makes the libjpeg calls; an error or warning raised in them
 * ends in Fail, which stores the message and jumps back into Decode, where the decompressor is
 * destroyed.
 */
#include "toolkit/JpegPicture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit and damaged data through warnings; both
// jump back to the decoder here instead of ending the process or printing.
struct TErrorManager {
  // Must stay the first member: Fail casts libjpeg's pointer to Base back to the whole struct.
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return, so this leaves by longjmp, after the message
// has been formatted.
void Fail(j_common_ptr info) {
  auto* manager = reinterpret_cast<TErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->Message);
  std::longjmp(manager->Jump, 1);
}

// A picture with damaged data comes out partly grey; it is refused at the first warning.
void Notice(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  ++info->err->num_warnings;
  Fail(info);
}

void Silence(j_common_ptr) {}

void SetMessage(TErrorManager& errors, const char* text) {
  std::snprintf(errors.Message, sizeof errors.Message, "%s", text);
}

// Converts one row of CMYK samples; Adobe's files store the inks inverted.
void CmykRowToRgb(const JSAMPLE* cmyk, unsigned char* rgb, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    // Both k and ink are turned so that 255 means no ink. Samples 55, 0, 0, 55 that are not
    // inverted give k = 200 and a first ink of 200, so red is 200 * 200 / 255 = 156, and green and
    // blue are 200.
    const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
      rgb[c] = static_cast<unsigned char>(ink * k / 255u);
    }
  }
}

bool ChooseOutput(jpeg_decompress_struct& info, bool& cmyk) {
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      info.out_color_space = JCS_RGB;
      cmyk = false;
      return true;
    case JCS_CMYK:
    case JCS_YCCK:
      // libjpeg converts YCCK to CMYK but not to RGB, so CmykRowToRgb does the last step for both
      // spaces.
      info.out_color_space = JCS_CMYK;
      cmyk = true;
      return true;
    default:
      return false;
  }
}

// Everything between setjmp and the jumps is plain C data: no object here has a destructor
// that a jump would skip. The picture's buffer belongs to the caller's frame.
bool Decode(const unsigned char* data, std::size_t size, TPicture* picture, TErrorManager* errors) {
  jpeg_decompress_struct info;
  // Zeroed first, so that jpeg_destroy_decompress finds null pointers if creation itself fails and
  // jumps.
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors->Base);
  errors->Base.error_exit = Fail;
  errors->Base.emit_message = Notice;
  errors->Base.output_message = Silence;
  // Must stand before the first libjpeg call that can fail, or Fail would jump through an unset
  // buffer. It returns 0 when set and 1 after a jump.
  if (setjmp(errors->Jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  bool cmyk = false;
  if (!ChooseOutput(info, cmyk)) {
    SetMessage(*errors, "The picture's colour space is not supported");
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Makes the output size known before decompression starts, so an oversized picture is refused
  // before its pixel buffer is allocated.
  jpeg_calc_output_dimensions(&info);
  const std::size_t width = info.output_width, height = info.output_height;
  // The limit itself is allowed: 8192 x 8192 is exactly 64 << 20 pixels and passes.
  bool allocated = width * height <= kMaxJpegPixels;
  if (allocated) {
    try {
      picture->Rgb.resize(width * height * 3);
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
  }
  if (!allocated) {
    SetMessage(*errors, "The picture is too large");
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  // The row comes from libjpeg's image pool, which is released with the decompressor, so a jump
  // cannot leak it.
  JSAMPARRAY cmykRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info),
                                                        JPOOL_IMAGE, info.output_width * 4, 1)
                            : nullptr;
  while (info.output_scanline < info.output_height) {
    // Computed before the read, because jpeg_read_scanlines advances output_scanline. RGB rows are
    // decoded straight into this place; CMYK rows go through cmykRow.
    unsigned char* target = picture->Rgb.data() + info.output_scanline * width * 3;
    JSAMPROW row = cmyk ? cmykRow[0] : target;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) {
      SetMessage(*errors, "The picture ends early");
      jpeg_destroy_decompress(&info);
      return false;
    }
    if (cmyk) CmykRowToRgb(cmykRow[0], target, info.output_width, info.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&info);
  const bool clean = errors->Base.num_warnings == 0;
  jpeg_destroy_decompress(&info);
  picture->Width = static_cast<int>(width);
  picture->Height = static_cast<int>(height);
  return clean;
}

}  // namespace

bool DecodeJpegPicture(const unsigned char* data, std::size_t size, TPicture& picture,
                       std::string& error) {
  picture = TPicture();
  TErrorManager errors;
  // Leaves Message empty, which is how a failure without a text of its own is recognised below.
  std::memset(&errors, 0, sizeof errors);
  if (Decode(data, size, &picture, &errors)) {
    error.clear();
    return true;
  }
  // Drops the buffer and any rows decoded before the failure.
  picture = TPicture();
  error = errors.Message[0] != '\0' ? errors.Message : "The picture cannot be decoded";
  return false;
}

bool LoadJpegPicture(const std::string& path, TPicture& picture, std::string& error) {
  picture = TPicture();
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = path + ": cannot be opened";
    return false;
  }
  // The file was opened at its end, so this position is its size; the read needs the seek back to
  // 0.
  const std::streamoff size = file.tellg();
  if (size < 0 || static_cast<std::size_t>(size) > kMaxJpegFileSize) {
    error = path + (size < 0 ? ": cannot be read" : ": too large for a picture");
    return false;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = path + ": cannot be read";
    return false;
  }
  if (!DecodeJpegPicture(bytes.data(), bytes.size(), picture, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

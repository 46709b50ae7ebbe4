// PNG output of frames through libpng.
#include "game/frame_png.h"

#include <png.h>

#include <cstdio>

bool write_frame_png(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width,
                     int32_t height) {
  // Empty sizes, and a pixel count other than width times height, are rejected before the file is
  // opened.
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * height) return false;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero and leaves
  // ok false.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[size_t(y) * width + x];
        // The top byte is dropped, and bits 23-16, 15-8 and 7-0 become red, green and blue.
        row[size_t(x) * 3] = png_byte(p >> 16);
        row[size_t(x) * 3 + 1] = png_byte(p >> 8);
        row[size_t(x) * 3 + 2] = png_byte(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // The file is closed on every path after opening, and a failed close also gives false.
  return std::fclose(out) == 0 && ok;
}

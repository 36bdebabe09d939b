/*
 * Turns a 16-bit RGB565 frame into an 8-bit RGB PNG, widening one row at a time and handing it to
 * libpng. Success means that both the encoding and the closing of the file went through.
 */
#include "common/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace tools {

bool writePng565(const std::string& path, const uint16_t* pixels, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // A libpng error in the calls below jumps back here with a nonzero value; the block is then
    // skipped and ok is still false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
                // Widen each channel so that full intensity stays full.
                const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
                // The top bits refill the low ones: red 31 gives 248 | 7 = 255, red 16 gives 128 |
                // 4 = 132.
                row[x * 3 + 0] = static_cast<png_byte>((r << 3) | (r >> 2));
                row[x * 3 + 1] = static_cast<png_byte>((g << 2) | (g >> 4));
                row[x * 3 + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first so that the file is closed after a failure too.
    return std::fclose(file) == 0 && ok;
}

}  // namespace tools

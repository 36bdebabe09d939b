/*
 * Decodes PNG files through libpng's simplified interface into packed pixels, and counts the
 * distinct colours of a picture.
 */
#include "support/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace testing_support {

bool readPng(const std::string& path, RgbImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return false;
    }
    // The format is set after the header is read and before the size is computed: it makes libpng
    // convert to three bytes a pixel, which the packing below relies on.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Bytes 0x12, 0x34, 0x56 become 0x123456.
        image.pixels[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    }
    return true;
}

size_t colourCount(const RgbImage& image) {
    std::vector<uint32_t> sorted = image.pixels;
    // unique drops only adjacent duplicates, so equal colours must be brought together first.
    std::sort(sorted.begin(), sorted.end());
    return static_cast<size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

}  // namespace testing_support

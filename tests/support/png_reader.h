#pragma once
// Reads the PNG files that the headless runner writes.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, rows top first
};

// False when the file is missing or no PNG.
bool readPng(const std::string& path, RgbImage& image);
// The number of different colours in the image.
size_t colourCount(const RgbImage& image);

}  // namespace testing_support

#pragma once
// Writes RGB565 frames as PNG files, for the headless runner and the tests.

#include <cstdint>
#include <string>

namespace tools {

bool writePng565(const std::string& path, const uint16_t* pixels, int width, int height);

}  // namespace tools

// Frames widened from RGB565 into a window surface's 32-bit pixels.

#include "platform/internal/pixel_formats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The widening of SDL_ConvertPixels (SDL 2.26), by its tables: red and blue
// c * 255 / 31, green 4g + g / 24, rounded down; the top byte 0xFF.
uint32_t widened(uint32_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | (r * 255 / 31) << 16 | (4 * g + g / 24) << 8 | (b * 255 / 31);
}

TEST(PixelFormatsTest, EveryColourWidensAsSdlWidensIt) {
    std::vector<uint16_t> all(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        all[p] = static_cast<uint16_t>(p);
    }
    std::vector<uint32_t> out(65536);
    platform::expand565To8888(all.data(), out.data(), 65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        ASSERT_EQ(out[p], widened(p)) << std::hex << "colour " << p;
    }
}

TEST(PixelFormatsTest, RunsOfEveryLengthWriteTheirPixelsAndNoMore) {
    // Eight pixels go at a time, the rest one by one.
    for (int32_t count = 0; count <= 40; ++count) {
        std::vector<uint16_t> src(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            src[i] = static_cast<uint16_t>(0x9E37u * static_cast<uint32_t>(i + count));
        }
        std::vector<uint32_t> out(static_cast<size_t>(count) + 1, 0x12345678u);
        platform::expand565To8888(src.data(), out.data(), count);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(out[i], widened(src[i])) << "count " << count << ", pixel " << i;
        }
        EXPECT_EQ(out[count], 0x12345678u) << "count " << count;
    }
}

}  // namespace

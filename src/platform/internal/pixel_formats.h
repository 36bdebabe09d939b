#pragma once
// Frames from the game's RGB565 into the 32-bit pixels of a window's own
// surface, for the backends that hand frames to the window that way.

#include <cstdint>

namespace platform {

// count RGB565 pixels into XRGB8888 words (0xFFRRGGBB, the byte order of
// SDL's RGB888 and ARGB8888), each channel widened as SDL_ConvertPixels
// widens it: red and blue c * 255 / 31 and green 4g + g / 24, rounded down.
void expand565To8888(const uint16_t* src, uint32_t* dst, int32_t count);

}  // namespace platform

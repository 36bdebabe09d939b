#pragma once
// The back buffer that everything is drawn into, the frames that bring it to
// the window, and the game-screen size.

#include <cstdint>
#include <vector>

namespace core {

constexpr int32_t kLandscapeWidth = 400;
constexpr int32_t kLandscapeHeight = 240;

struct Display {
    int32_t gameWidth = kLandscapeWidth;
    int32_t gameHeight = kLandscapeHeight;
    uint32_t displayOrientation = 0;  // what the display last reported: 0, 1, 2 or 4

    std::vector<uint16_t> backBuffer;   // gameWidth x gameHeight, RGB565
    std::vector<uint16_t> windowFrame;  // what reaches the window
    int32_t windowFrameWidth = 0;
    int32_t windowFrameHeight = 0;
};

// The program's display record.
Display& display();

// Window size for a display rotation: 480 by 800 upright, 800 by 480 on its side.
void windowSizeFor(uint32_t rotation, int32_t& width, int32_t& height);

// Makes the frame buffers; false when memory runs out.
bool createScreenBuffers();
void releaseScreenBuffers();
// Brings the back buffer to the window.
void presentFrame();

}  // namespace core

#pragma once
// The back buffer that everything is drawn into, the frames that bring it to
// the window, the game-screen size and the switch between the landscape and
// portrait layouts.

#include <cstdint>
#include <vector>

namespace core {

class GameApp;

constexpr int32_t kLandscapeWidth = 400;
constexpr int32_t kLandscapeHeight = 240;
// Pixels of the back buffer and of the turned frame, in either layout.
constexpr int32_t kFramePixels = kLandscapeWidth * kLandscapeHeight;

// Display orientations, as the display reports them.
enum DisplayOrientation : uint32_t {
    kDisplayUpright = 0,        // window 480 by 800
    kDisplayQuarterTurn = 1,    // window 800 by 480
    kDisplayHalfTurn = 2,       // nothing is presented
    kDisplayThreeQuarters = 4,  // window 800 by 480
};

struct Display {
    // The game screen W by H: 400 by 240 in the landscape layout, 240 by 400
    // in the portrait layout. Everything clips and lays out against it.
    int32_t gameWidth = kLandscapeWidth;
    int32_t gameHeight = kLandscapeHeight;
    uint32_t displayOrientation = kDisplayUpright;  // what the display last reported

    // Made once by createScreenBuffers, cleared (black), never resized;
    // empty before. RGB565, rows contiguous.
    std::vector<uint16_t> backBuffer;      // W by H, rows W apart (kFramePixels in either layout)
    std::vector<uint16_t> turnedFrame;     // the back buffer turned a quarter turn: H by W
    std::vector<uint16_t> uprightFrame;    // 480 by 800: the window frame of an upright display
    std::vector<uint16_t> landscapeFrame;  // 800 by 480: the window frame of a display on its side

    // The back buffer as presentFrame last handed it to the window, and the
    // orientation and layout it was shown in; empty before the first. A
    // frame that matches all three is what the window already shows.
    std::vector<uint16_t> presentedFrame;
    uint32_t presentedOrientation = 0;
    bool presentedPortrait = false;

    bool portraitLayout() const { return gameWidth < gameHeight; }
};

// The program's display record.
Display& display();

// Window size for a display rotation: 480 by 800 upright, 800 by 480 otherwise.
void windowSizeFor(uint32_t rotation, int32_t& width, int32_t& height);

// Makes the four frame buffers (cleared) and sets up the blit state over the
// back buffer; false only when memory runs out.
bool createScreenBuffers();
void releaseScreenBuffers();
// Binds the application's canvas and the blit state's clip window to the
// back buffer, at the current layout.
void bindScreenCanvas(GameApp& app);

// Brings the back buffer to the window by the display orientation: turned
// and doubled, or doubled alone; nothing for a half turn or an unknown value.
// A frame the window already shows (the same pixels, orientation and
// layout as the last one presented) is not turned and doubled again: the
// window keeps its picture for that tick.
void presentFrame();

// Landscape back buffer (400 by 240) to the turned frame (240 by 400), a
// quarter turn clockwise: source (x, y) goes to row x, column 239 - y.
void rotateFrame90();
// Portrait back buffer (240 by 400) to the turned frame (400 by 240), a
// quarter turn anticlockwise: source (x, y) goes to row 239 - x, column y.
void rotateFrame270();

// Doubles a w by h frame into dst (2w by 2h) with neighbour averaging. The
// last two destination rows are not written. w is even and at least 2, h at
// least 2; anything else writes nothing.
void upscale2x565(uint16_t* dst, const uint16_t* src, int32_t w, int32_t h);
// The averages of the doubling, by masked adds on whole RGB565 pixels (on
// 32-bit values, stored as 16 bits): the masks keep every channel's sum from
// spilling into the next channel.
inline uint32_t avg565(uint32_t p, uint32_t q) {
    return ((p | q) & 0x0821) | (((p & 0xF7DF) + (q & 0xF7DF)) >> 1);
}
inline uint32_t avg4565(uint32_t p, uint32_t q, uint32_t r, uint32_t s) {
    return ((p | q | r | s) & 0x1863) | (((p & 0xE79F) + (q & 0xE79F) + (r & 0xE79F) + (s & 0xE79F)) >> 2);
}

// Switches the layout: 1 and 4 portrait (240 by 400), anything else
// landscape (400 by 240). Rebinds the canvas and the blit state and tells
// the top state.
void setScreenOrientation(GameApp& app, int32_t mode);
// True when the layout mode is 1 or 4.
bool isPortrait(const GameApp& app);

}  // namespace core

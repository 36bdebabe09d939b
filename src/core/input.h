#pragma once
// The stylus and the button latch. Stylus messages become game-screen
// positions, touch points and the values a state's pen operations read;
// during a race, pen-downs in fixed areas become driving bits. KeyState
// turns the bits' press and release events into per-tick masks.

#include <array>
#include <cstdint>

namespace core {

// Bits of the button latch.
enum ButtonBits : uint32_t {
    kButtonSteerLeft = 0x1,
    kButtonSteerRight = 0x2,
    kButtonBrake = 0x4,
    kButtonAccelerate = 0x8,
    kButtonBack = 0x40,
    kButtonAutoThrottle = 0x1208,
    kButtonMenuLeft = 0x801,
    kButtonMenuRight = 0x2002,
    kButtonMenuUp = 0x208,
    kButtonMenuDown = 0x8004,
    kButtonSelect = 0x1030,
    kButtonRaceAreas = 0xF,
};

struct ButtonState {
    uint32_t pressedBits = 0;  // pressed in this tick
    uint32_t heldBits = 0;     // down now
    uint32_t downEvents = 0;   // pressed since the last latch
    uint32_t upEvents = 0;     // released since the last latch
};

class KeyState {
public:
    ButtonState buttons;
    uint32_t pressedMask = 0;  // what states read: pressed this tick
    uint32_t heldMask = 0;     // held this tick
};

// Once per tick: press and release events become the pressed and held masks.
void latchKeys(KeyState& keys);
// Forgets every bit (the window lost the focus).
void clearKeys(KeyState& keys);
// Holds the throttle for this tick: adds 0x1208 and latches again.
void pressAccelerateKeys(KeyState& keys);

// The last pen-up, for the states that take any tap.
struct TapRecord {
    int32_t tapX = -1;  // game position of the last pen-up; -1 none (the race forgets a tap so)
    int32_t tapY = -1;
    int32_t tapCountdown = 0;  // 2 at every pen-up, down to 0 by one per tick; a tap is pending above 0
};

struct TouchPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t closed = 0;
};

// What a state's pen operation reads.
struct PointerEvent {
    int16_t x = 0, y = 0;
    int16_t dx = 0, dy = 0;  // movement since the last position (moves only)
    int16_t index = -1;      // touch point index, -1 none
    int16_t count = 0;       // touch points stored
};

// The program's pen values: one record, alive for the whole program.
struct Stylus {
    static constexpr int kMaxTouchPoints = 30;

    bool penDownFlag = false;  // from a pen-down message to the next pen-up
    int32_t penDownX = 0;      // game position of the last pen-down message
    int32_t penDownY = 0;
    bool penTracking = false;  // a pen-down reached the game: moves are passed on
    std::array<TouchPoint, kMaxTouchPoints> touchPoints{};
    int16_t touchCount = 0;
    PointerEvent pointer;
};

Stylus& stylus();

// Window pixels to game pixels for the display rotation and the game screen
// (W by H): the inverse of the turn that presentFrame applies. Landscape
// layout: upright display x = wy / 2, y = (H - 1) - wx / 2, else halved.
// Portrait layout (W < H): upright display halved, else x = (W - 1) - wy / 2,
// y = wx / 2.
void windowToGame(uint32_t displayRotation, int32_t gameWidth, int32_t gameHeight, int32_t wx, int32_t wy, int32_t& gx,
                  int32_t& gy);
// Game pixels to the window pixel at the top-left of their doubled square.
void gameToWindow(uint32_t displayRotation, int32_t gameWidth, int32_t gameHeight, int32_t gx, int32_t gy, int32_t& wx,
                  int32_t& wy);

// The driving bits of a pen-down at a game position in a race, by control
// scheme; 0 outside every area.
uint32_t raceAreaBits(int32_t scheme, int32_t x, int32_t y, int32_t gameWidth, int32_t gameHeight);

// Pen operations on the top state, in game coordinates.
void dispatchPenDown(int32_t x, int32_t y);
void dispatchPenUp(int32_t x, int32_t y);
void dispatchPenMove(int32_t x, int32_t y);
// Removes the first touch point; its index (0) or -1 when none is stored.
int32_t removeTouchPoint();

}  // namespace core

namespace platform {
struct Message;
}

namespace core {

// The window's pen-down, pen-move and pen-up messages (window pixels).
void stylusMessage(const platform::Message& message);

}  // namespace core

/*
 * Converts window pen messages to game coordinates, keeps the one shared stylus up to date and
 * passes pen events to the state on top of the stack. While a race is on top, touches in fixed
 * screen areas also become button events, which collect in the key state until latchKeys turns
 * them into held and pressed masks. The stylus is filled in before a state's handler is called,
 * because the handlers take their positions from it.
 */
#include "core/input.h"

#include "core/display.h"
#include "core/game_app.h"
#include "core/game_state.h"
#include "core/settings.h"

namespace core {

// Turns the events gathered since the last latch into the held bits and the newly pressed bits,
// and publishes both as masks. A pressed bit lasts until the next latch.
void latchKeys(KeyState& keys) {
    ButtonState& b = keys.buttons;
    // Every step reads the values from before the latch.
    const uint32_t held = b.heldBits;
    const uint32_t pressed = b.pressedBits;
    const uint32_t down = b.downEvents;
    const uint32_t up = b.upEvents;
    // A button that went down and up between two latches still counts as held for one latch, so a
    // quick tap is not lost.
    b.heldBits = ((held | down) & ~up) | (down & up);
    b.pressedBits = down & ~held & ~pressed;
    // The release of such a tap is carried over. With down and up both set, this latch gives held
    // 1, pressed 1 and up 1; the next gives held 0 and pressed 0.
    b.upEvents = down & up;
    b.downEvents = 0;
    keys.pressedMask = b.pressedBits;
    keys.heldMask = b.heldBits;
}

// Waiting down and up events are dropped too, so nothing from before the call shows up at the next
// latch.
void clearKeys(KeyState& keys) {
    keys.buttons = ButtonState{};
    keys.pressedMask = 0;
    keys.heldMask = 0;
}

void pressAccelerateKeys(KeyState& keys) {
    keys.buttons.downEvents |= kButtonAutoThrottle;
    // Latching at once makes the button visible in the masks on return, but it also consumes any
    // other events that were waiting.
    latchKeys(keys);
}

Stylus& stylus() {
    static Stylus s;
    return s;
}

namespace {

// Whether the frame reaches the window turned: the landscape frame on an
// upright display, the portrait frame on any other.
bool frameTurned(uint32_t displayRotation, int32_t gameWidth, int32_t gameHeight) {
    // A square frame counts as landscape, matching the tests in the two conversions below.
    const bool portrait = gameWidth < gameHeight;
    return (displayRotation == 0) != portrait;
}

}  // namespace

// Halves the window position, as one game pixel covers two window pixels each way, and undoes any
// quarter turn. Nothing is clamped, so a point outside the frame gives a coordinate outside the
// game screen.
void windowToGame(uint32_t displayRotation, int32_t gameWidth, int32_t gameHeight, int32_t wx, int32_t wy, int32_t& gx,
                  int32_t& gy) {
    if (!frameTurned(displayRotation, gameWidth, gameHeight)) {
        gx = wx >> 1;
        gy = wy >> 1;
    } else if (gameWidth >= gameHeight) {
        // The inverse of the clockwise quarter turn of the landscape frame.
        gx = wy >> 1;
        // For a 480 by 320 frame at rotation 0, window (100, 200) becomes game (100, 269), since
        // 319 - 50 = 269.
        gy = (gameHeight - 1) - (wx >> 1);
    } else {
        // The inverse of the anticlockwise quarter turn of the portrait frame.
        gx = (gameWidth - 1) - (wy >> 1);
        gy = wx >> 1;
    }
}

// The reverse of windowToGame: game (100, 269) in that frame goes back to window (100, 200).
// Results are even, so an odd window pixel does not survive a round trip.
void gameToWindow(uint32_t displayRotation, int32_t gameWidth, int32_t gameHeight, int32_t gx, int32_t gy, int32_t& wx,
                  int32_t& wy) {
    if (!frameTurned(displayRotation, gameWidth, gameHeight)) {
        wx = 2 * gx;
        wy = 2 * gy;
    } else if (gameWidth >= gameHeight) {
        wx = 2 * ((gameHeight - 1) - gy);
        wy = 2 * gx;
    } else {
        wx = 2 * gy;
        wy = 2 * ((gameWidth - 1) - gx);
    }
}

// Gives the button bits of the first area holding the point, or 0 when it lies in none. Edges are
// inclusive and areas share them, so the table order matters: in scheme 2, (50, 175) steers left
// without braking, while (50, 176) does both.
uint32_t raceAreaBits(int32_t scheme, int32_t x, int32_t y, int32_t w, int32_t h) {
    struct Area {
        int32_t x1, x2, y1, y2;
        uint32_t bits;
    };
    // -1 stands for the game width or height: the areas reach the far edge.
    static constexpr Area kScheme2[] = {{0, 120, 60, 175, kButtonSteerLeft},
                                        {280, -1, 60, 175, kButtonSteerRight},
                                        {0, 90, 175, 240, kButtonSteerLeft | kButtonBrake},
                                        {310, -1, 175, 240, kButtonSteerRight | kButtonBrake},
                                        {90, 165, 200, -1, kButtonBrake}};
    static constexpr Area kScheme01[] = {{0, 105, 200, -1, kButtonBrake}, {200, -1, 200, -1, kButtonAccelerate}};
    // Schemes other than 2 share the second table, which has no steering areas; there (150, 210)
    // falls between brake and accelerate and gives 0.
    const Area* areas = scheme == 2 ? kScheme2 : kScheme01;
    const size_t count = scheme == 2 ? std::size(kScheme2) : std::size(kScheme01);
    for (size_t i = 0; i < count; ++i) {
        const Area& a = areas[i];
        const int32_t x2 = a.x2 < 0 ? w : a.x2;
        const int32_t y2 = a.y2 < 0 ? h : a.y2;
        if (a.x1 <= x && x <= x2 && a.y1 <= y && y <= y2) {
            return a.bits;
        }
    }
    return 0;
}

namespace {

// Null while there is no application object, so callers must test the result.
GameState* topState() {
    GameApp* app = getApp();
    return app != nullptr ? app->states.top() : nullptr;
}

}  // namespace

// Drops the oldest point and moves the rest down, keeping the stored points packed from slot 0.
// Returns 0, or -1 when none is stored.
int32_t removeTouchPoint() {
    Stylus& s = stylus();
    if (s.touchCount <= 0) {
        return -1;
    }
    for (int i = 1; i < s.touchCount; ++i) {
        s.touchPoints[i - 1] = s.touchPoints[i];
    }
    --s.touchCount;
    s.touchPoints[s.touchCount] = TouchPoint{};
    return 0;
}

void dispatchPenMove(int32_t x, int32_t y) {
    Stylus& s = stylus();
    if (s.touchCount <= 0) {
        return;
    }
    TouchPoint& point = s.touchPoints[0];
    // The deltas need the old position, so they are taken before the point is overwritten.
    s.pointer.dx = static_cast<int16_t>(x - point.x);
    s.pointer.dy = static_cast<int16_t>(y - point.y);
    point.x = x;
    point.y = y;
    s.pointer.x = static_cast<int16_t>(x);
    s.pointer.y = static_cast<int16_t>(y);
    s.pointer.index = 0;
    if (GameState* state = topState()) {
        state->penMove();
    }
}

void dispatchPenDown(int32_t x, int32_t y) {
    Stylus& s = stylus();
    if (s.touchCount > 0) {
        dispatchPenMove(x, y);  // a second pen-down while one is stored is a move
        return;
    }
    // The index stays -1 if the stylus has no room for the point; the state is told of the press
    // either way.
    int16_t index = -1;
    if (s.touchCount < Stylus::kMaxTouchPoints) {
        index = s.touchCount;
        s.touchPoints[index] = TouchPoint{x, y, 0};
        ++s.touchCount;
    }
    s.pointer.x = static_cast<int16_t>(x);
    s.pointer.y = static_cast<int16_t>(y);
    s.pointer.index = index;
    s.pointer.count = s.touchCount;
    if (GameState* state = topState()) {
        state->penDown();
    }
}

void dispatchPenUp(int32_t x, int32_t y) {
    Stylus& s = stylus();
    if (s.touchCount <= 0) {
        return;
    }
    // The point goes before penUp runs, because that handler marks zones pressed again for points
    // still stored.
    const int32_t index = removeTouchPoint();
    s.pointer.index = static_cast<int16_t>(index);
    if (index == -1) {
        return;
    }
    // The tap is recorded before the state's handler runs, and also when no state is on the stack.
    if (GameApp* app = getApp()) {
        app->tap.tapX = x;
        app->tap.tapY = y;
        app->tap.tapCountdown = 2;
    }
    s.pointer.count = s.touchCount;
    s.pointer.x = static_cast<int16_t>(x);
    s.pointer.y = static_cast<int16_t>(y);
    if (GameState* state = topState()) {
        state->penUp();
    }
}

}  // namespace core

#include "platform/platform.h"

namespace core {
namespace {

bool raceOnTop() {
    const GameState* state = topState();
    return state != nullptr && state->isKind(kKindRaceState);
}

}  // namespace

// Entry point for pen messages. Button bits are chosen where the pen goes down; sliding into
// another area moves the pen for the state but does not change the buttons.
void stylusMessage(const platform::Message& message) {
    const Display& d = display();
    int32_t x = 0;
    int32_t y = 0;
    // The long parameter carries each position as a signed 16-bit word.
    windowToGame(d.displayOrientation, d.gameWidth, d.gameHeight, static_cast<int16_t>(message.x),
                 static_cast<int16_t>(message.y), x, y);
    Stylus& s = stylus();
    GameApp* app = getApp();
    switch (message.type) {
        case platform::MessageType::PenDown:
            s.penDownFlag = true;
            s.penDownX = x;
            s.penDownY = y;
            if (app == nullptr) {
                return;
            }
            dispatchPenDown(x, y);
            s.penTracking = true;
            // Asked after the dispatch, so the state that counts is the one on top once the pen
            // handler has run.
            if (raceOnTop()) {
                app->keyState.buttons.downEvents |=
                    raceAreaBits(getSettings().controlScheme, x, y, d.gameWidth, d.gameHeight);
            }
            break;
        case platform::MessageType::PenUp:
            if (app == nullptr) {
                return;
            }
            s.penDownFlag = false;
            dispatchPenUp(x, y);
            s.penTracking = false;
            if (raceOnTop()) {
                app->keyState.buttons.upEvents |= kButtonRaceAreas;  // every race bit, wherever the pen lifts
            }
            break;
        case platform::MessageType::PenMove:
            // Moves count only between a pen-down and its pen-up, so a pointer moving with nothing
            // pressed is ignored.
            if (app != nullptr && !app->states.empty() && s.penTracking) {
                dispatchPenMove(x, y);
            }
            break;
        default:
            break;
    }
}

}  // namespace core

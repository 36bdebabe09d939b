/*
 * Checks the way from a window message to the game's buttons: the mapping of window points to game
 * points, the touch areas that turn a point into driving bits, and the latch that turns collected
 * events into a pressed and a held mask for each tick. The plain tests call these functions
 * directly with fixed values. The pen tests send messages through the window procedure into the
 * fixture's app, so they cover the same steps joined together, with the state on top deciding
 * whether driving bits are set.
 */
#include "core/input.h"

#include <gtest/gtest.h>

#include "core/display.h"
#include "core/program.h"
#include "platform/platform.h"
#include "support/app_fixture.h"

namespace {

using platform::MessageType;
using testing_support::LoggingState;

TEST(InputTest, WindowToGameMappingInBothDisplayRotations) {
    struct Case {
        uint32_t rotation;
        int32_t wx, wy, gx, gy;
    };
    // The 400 by 240 frame is doubled, so window values are halved. At rotation 0 it is also
    // turned: x = wy / 2 and y = 239 - wx / 2, which takes window (2, 0) to game (0, 238). The
    // other rotations only halve, and the odd inputs show that the halves are cut off: (3, 5)
    // gives (1, 2).
    const Case cases[] = {
        {0, 0, 0, 0, 239},       {0, 479, 799, 399, 0}, {0, 1, 1, 0, 239}, {0, 2, 0, 0, 238},
        {1, 799, 479, 399, 239}, {1, 0, 0, 0, 0},       {4, 3, 5, 1, 2},   {2, 10, 20, 5, 10},
    };
    for (const Case& c : cases) {
        int32_t x = -1;
        int32_t y = -1;
        core::windowToGame(c.rotation, 400, 240, c.wx, c.wy, x, y);
        EXPECT_EQ(x, c.gx) << "rotation " << c.rotation << " at " << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.gy) << "rotation " << c.rotation << " at " << c.wx << "," << c.wy;
    }
}

TEST(InputTest, PortraitLayoutMappingIsTheInverseOfItsPresentation) {
    struct Case {
        uint32_t rotation;
        int32_t wx, wy, gx, gy;
    };
    // Upright display: the 240 by 400 frame is only doubled. On its side:
    // the frame is turned anticlockwise, so its top row is the window's
    // left column.
    const Case cases[] = {
        {0, 0, 0, 0, 0},   {0, 479, 799, 239, 399}, {1, 0, 0, 239, 0},
        {1, 0, 479, 0, 0}, {4, 799, 0, 239, 399},   {4, 799, 479, 0, 399},
    };
    // On its side the portrait frame maps by x = 239 - wy / 2 and y = wx / 2. Window (0, 479)
    // therefore gives x = 239 - 239 = 0 and y = 0, and window (799, 0) gives (239, 399).
    for (const Case& c : cases) {
        int32_t x = -1;
        int32_t y = -1;
        core::windowToGame(c.rotation, 240, 400, c.wx, c.wy, x, y);
        EXPECT_EQ(x, c.gx) << "rotation " << c.rotation << " at " << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.gy) << "rotation " << c.rotation << " at " << c.wx << "," << c.wy;
    }
}

TEST(InputTest, GameToWindowRoundTripsInEveryLayout) {
    struct Layout {
        int32_t w, h;
    };
    for (const Layout layout : {Layout{400, 240}, Layout{240, 400}}) {
        for (const uint32_t rotation : {0u, 1u, 2u, 4u}) {
            for (int32_t gy = 0; gy < layout.h; ++gy) {
                for (int32_t gx = 0; gx < layout.w; ++gx) {
                    int32_t wx = 0;
                    int32_t wy = 0;
                    // One game pixel covers a block of 2 by 2 window pixels, and gameToWindow has
                    // to return the corner with the smallest x and y, also where an axis runs
                    // backwards. In landscape at rotation 0, game y 239 belongs to window x 0 and
                    // 1. An answer of 1 would still map back, but 1 + 1 = 2 already belongs to
                    // game y 238.
                    core::gameToWindow(rotation, layout.w, layout.h, gx, gy, wx, wy);
                    for (const int32_t ox : {0, 1}) {
                        for (const int32_t oy : {0, 1}) {
                            int32_t x = -1;
                            int32_t y = -1;
                            core::windowToGame(rotation, layout.w, layout.h, wx + ox, wy + oy, x, y);
                            ASSERT_EQ(x, gx);
                            ASSERT_EQ(y, gy);
                        }
                    }
                }
            }
        }
    }
}

TEST(InputTest, RaceAreasAtTheirBoundaries) {
    struct Case {
        int32_t scheme, x, y;
        uint32_t bits;
    };
    // Pairs of neighbouring points fix the edges: in scheme 2 bit 1 still holds at x 120 and is
    // gone at 121, and bit 2 starts at x 280. Lower down areas overlap and their bits add up, as
    // at (90, 200) with 1 | 4. The point (400, 240) lies one past the last pixel and still counts
    // as inside.
    const Case cases[] = {
        {2, 120, 175, 1}, {2, 121, 175, 0}, {2, 0, 59, 0},    {2, 90, 200, 1 | 4},  {2, 91, 200, 4},
        {2, 200, 100, 0}, {2, 280, 60, 2},  {2, 279, 60, 0},  {2, 400, 240, 2 | 4}, {2, 310, 176, 2 | 4},
        {2, 165, 240, 4}, {2, 166, 220, 0}, {0, 150, 220, 0}, {0, 200, 200, 8},     {1, 105, 200, 4},
        {1, 106, 239, 0}, {0, 0, 199, 0},   {0, 400, 240, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::raceAreaBits(c.scheme, c.x, c.y, 400, 240), c.bits)
            << "scheme " << c.scheme << " at " << c.x << "," << c.y;
    }
}

TEST(InputTest, LatchOverSeveralTicks) {
    core::KeyState keys;
    // Events are added with OR, as several may arrive before one latch. latchKeys uses up the down
    // events; otherwise the short press of 0x2 below would still be held a tick later.
    auto tick = [&](uint32_t down, uint32_t up) {
        keys.buttons.downEvents |= down;
        keys.buttons.upEvents |= up;
        core::latchKeys(keys);
    };
    tick(0x4, 0);  // press
    EXPECT_EQ(keys.pressedMask, 0x4u);
    EXPECT_EQ(keys.heldMask, 0x4u);
    tick(0, 0);  // hold
    EXPECT_EQ(keys.pressedMask, 0u);
    EXPECT_EQ(keys.heldMask, 0x4u);
    tick(0, 0x4);  // release
    EXPECT_EQ(keys.pressedMask, 0u);
    EXPECT_EQ(keys.heldMask, 0u);
    tick(0x2, 0x2);  // press and release within one tick: held for exactly that tick
    EXPECT_EQ(keys.pressedMask, 0x2u);
    EXPECT_EQ(keys.heldMask, 0x2u);
    tick(0, 0);
    EXPECT_EQ(keys.pressedMask, 0u);
    EXPECT_EQ(keys.heldMask, 0u);
}

// A button is new only if the held mask of the tick before lacks it. When a down and an up for the
// same button meet in one latch, the down wins for that tick and the up is kept for the next one.
// That is why bit 1 stays held through the third tick here and drops in the fourth without any new
// event.
TEST(InputTest, LatchTakesPressedFromTheHeldMaskOfBeforeTheStep) {
    core::KeyState keys;
    auto tick = [&](uint32_t down, uint32_t up) {
        keys.buttons.downEvents |= down;
        keys.buttons.upEvents |= up;
        core::latchKeys(keys);
    };
    tick(0x1, 0);
    tick(0x1 | 0x2, 0);  // 1 again while held: not new; 2 is new
    EXPECT_EQ(keys.pressedMask, 0x2u);
    EXPECT_EQ(keys.heldMask, 0x3u);
    tick(0x1, 0x1);  // released and pressed again within one tick while held
    EXPECT_EQ(keys.pressedMask, 0u);
    EXPECT_EQ(keys.heldMask, 0x3u);
    tick(0, 0);  // the release takes effect at the next latch
    EXPECT_EQ(keys.heldMask, 0x2u);
    tick(0, 0x2);
    tick(0x2, 0);  // pressed again after a tick released
    EXPECT_EQ(keys.pressedMask, 0x2u);
}

TEST(InputTest, AutoThrottleIsPressedAndHeldInTheSameTick) {
    core::KeyState keys;
    core::latchKeys(keys);
    // Has to follow latchKeys, which rewrites both masks. It marks the button as pressed only when
    // it was not held yet, so the second round reports it as held but not new.
    core::pressAccelerateKeys(keys);
    EXPECT_EQ(keys.pressedMask, static_cast<uint32_t>(core::kButtonAutoThrottle));
    EXPECT_EQ(keys.heldMask, static_cast<uint32_t>(core::kButtonAutoThrottle));
    core::latchKeys(keys);  // the next tick's latch: still held, no longer new
    core::pressAccelerateKeys(keys);
    EXPECT_EQ(keys.pressedMask, 0u);
    EXPECT_EQ(keys.heldMask, static_cast<uint32_t>(core::kButtonAutoThrottle));
}

class PenTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        core::display().displayOrientation = 1;  // window 800 by 480: game = window / 2
    }
    // Takes game coordinates and doubles them, so that the halving in the window procedure gives
    // the same numbers back.
    void pen(MessageType type, int32_t gx, int32_t gy) { core::windowProc({type, 2 * gx, 2 * gy, 0}); }
    std::vector<std::string> log;
};

// Adds the pen calls to the log under the state's name, so that a test can compare their order as
// strings such as "S.penDown".
class PenLoggingState : public LoggingState {
public:
    using LoggingState::LoggingState;
    void penDown() override { record("penDown"); }
    void penUp() override { record("penUp"); }
    void penMove() override { record("penMove"); }
};

TEST_F(PenTest, ASecondPenDownWhileAPointIsStoredIsAMove) {
    app().states.pushState(new PenLoggingState(app(), log, "S"));
    log.clear();
    pen(MessageType::PenDown, 10, 20);
    pen(MessageType::PenDown, 15, 25);
    pen(MessageType::PenUp, 15, 25);
    EXPECT_EQ(log, (std::vector<std::string>{"S.penDown", "S.penMove", "S.penUp"}));
    // The second pen down is taken as a move from x 10 to x 15, hence 5. The pen up at the same
    // point leaves that difference standing.
    EXPECT_EQ(core::stylus().pointer.dx, 5);
    EXPECT_EQ(core::stylus().touchCount, 0);
}

TEST_F(PenTest, EveryPenUpArmsTheTapEvenWithAnEmptyStack) {
    pen(MessageType::PenDown, 30, 40);
    EXPECT_TRUE(core::stylus().penDownFlag);
    pen(MessageType::PenUp, 31, 41);
    // The tap takes the point where the pen was lifted, (31, 41), not the one where it went down.
    // The count of 2 keeps it pending for a short while only, so that a tap nobody uses goes away
    // by itself.
    EXPECT_EQ(app().tap.tapCountdown, 2);
    EXPECT_EQ(app().tap.tapX, 31);
    EXPECT_EQ(app().tap.tapY, 41);
    EXPECT_FALSE(core::stylus().penDownFlag);
}

TEST_F(PenTest, MovesReachTheStateOnlyWhileThePenIsTracked) {
    app().states.pushState(new PenLoggingState(app(), log, "S"));
    log.clear();
    // Before the first pen down and after the pen up a move has no pen to follow, so of the three
    // moves just the middle one is logged.
    pen(MessageType::PenMove, 1, 1);
    pen(MessageType::PenDown, 1, 1);
    pen(MessageType::PenMove, 2, 2);
    pen(MessageType::PenUp, 2, 2);
    pen(MessageType::PenMove, 3, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"S.penDown", "S.penMove", "S.penUp"}));
}

TEST_F(PenTest, ATapShorterThanATickHoldsTheRaceBitsForExactlyOneTick) {
    app().states.pushState(new LoggingState(app(), log, "race", core::kKindRaceState));
    pen(MessageType::PenDown, 10, 100);  // steer left in scheme 2
    // Both events arrive before the first latch, so the delayed release described for the latch
    // applies: bit 1 is held and new in the first tick and gone in the second.
    pen(MessageType::PenUp, 10, 100);
    core::latchKeys(app().keyState);
    EXPECT_EQ(app().keyState.heldMask, 1u);
    EXPECT_EQ(app().keyState.pressedMask, 1u);
    core::latchKeys(app().keyState);
    EXPECT_EQ(app().keyState.heldMask, 0u);
}

TEST_F(PenTest, OutsideARaceThePenSetsNoDrivingBits) {
    app().states.pushState(new LoggingState(app(), log, "menu"));
    // The same point as in the race test above, so the kind of the top state is the only thing
    // that can make the difference.
    pen(MessageType::PenDown, 10, 100);
    pen(MessageType::PenUp, 10, 100);
    core::latchKeys(app().keyState);
    EXPECT_EQ(app().keyState.heldMask, 0u);
}

// A plain TEST, as the fixture would create an app. The window procedure has to store the flag and
// the halved position, (100, 60) to (50, 30), without touching the missing app, and must leave the
// touch count and the tracking alone, since no state has been told of the pen.
TEST(PenWithoutAppTest, APenDownBeforeTheAppExistsOnlyRecordsItsPosition) {
    testing_support::resetProgramState();
    core::display().displayOrientation = 1;
    core::windowProc({MessageType::PenDown, 100, 60, 0});
    EXPECT_TRUE(core::stylus().penDownFlag);
    EXPECT_EQ(core::stylus().penDownX, 50);
    EXPECT_EQ(core::stylus().penDownY, 30);
    EXPECT_EQ(core::stylus().touchCount, 0);
    EXPECT_FALSE(core::stylus().penTracking);
}

}  // namespace

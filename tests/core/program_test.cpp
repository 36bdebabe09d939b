/*
 * Runs the whole program from WinMain to its end on the headless platform. A test calls fresh,
 * then prepares what the run will meet: the display rotation, messages tied to a frame number and,
 * where it has to look inside, a hook called when a frame is presented. WinMain returns after a
 * Destroy or Quit message, or when the start fails, so all of this must be in place before the
 * call. The results are then read from the exit status and the platform's counters.
 */
#include "core/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "content/canvas2d.h"
#include "core/display.h"
#include "core/game_app.h"
#include "platform/headless.h"
#include "support/app_fixture.h"
#include "support/demo_data_folder.h"

namespace {

using platform::MessageType;

// The whole program over a folder holding the demo data set.
class ProgramTest : public ::testing::Test {
protected:
    // A separate call instead of a SetUp, because the rotation test starts the program three times
    // and needs a clean state each time.
    void fresh() {
        testing_support::resetProgramState();
        folder.useAsProgramFolder();
    }

    testing_support::DemoDataFolder folder;
};

TEST_F(ProgramTest, RunsTicksAndEndsCleanlyWhenTheWindowCloses) {
    fresh();
    // Tied to frame 200, so exactly that many frames are presented. Without it the loop would have
    // no reason to end.
    platform::headless::scheduleMessage(200, {MessageType::Destroy, 0, 0, 0});
    EXPECT_EQ(core::WinMain(), 0);
    EXPECT_EQ(platform::headless::presentedFrames(), 200u);
    EXPECT_EQ(core::getApp(), nullptr);
}

TEST_F(ProgramTest, TheWindowSizeFollowsTheDisplayRotationAtStart) {
    for (const uint32_t rotation : {0u, 1u, 4u}) {
        fresh();
        platform::setDisplayRotation(rotation);
        platform::headless::scheduleMessage(1, {MessageType::Destroy, 0, 0, 0});
        EXPECT_EQ(core::WinMain(), 0);
        EXPECT_EQ(platform::headless::windowWidth(), rotation == 0 ? 480 : 800);
        EXPECT_EQ(platform::headless::windowHeight(), rotation == 0 ? 800 : 480);
    }
}

TEST_F(ProgramTest, NoTicksWhilePausedAndTicksAgainAfterTheFocusReturns) {
    fresh();
    platform::headless::scheduleMessage(5, {MessageType::KillFocus, 0, 0, 0});
    // While paused no frame is presented, so frame-stamped messages wait;
    // the return of the focus is queued for frame 5 as well.
    platform::headless::scheduleMessage(5, {MessageType::SetFocus, 0, 0, 0});
    platform::headless::scheduleMessage(10, {MessageType::Destroy, 0, 0, 0});
    EXPECT_EQ(core::WinMain(), 0);
    // Five frames before the pause and five after it; the pause itself adds none.
    EXPECT_EQ(platform::headless::presentedFrames(), 10u);
}

TEST_F(ProgramTest, AFailedWindowEndsTheStartWithAFailureStatus) {
    fresh();
    platform::headless::failNextWindow();
    // No Destroy is scheduled, as the start fails before there is a loop to end.
    EXPECT_NE(core::WinMain(), 0);
    EXPECT_EQ(core::getApp(), nullptr);
}

TEST_F(ProgramTest, AStartWithoutTheSpriteTexturesFailsItsBootLoad) {
    fresh();
    std::filesystem::remove(folder.file("textureslib2.bar"));
    // Bounds the run should the start succeed after all, so that the test fails instead of
    // hanging.
    platform::headless::scheduleMessage(3, {MessageType::Destroy, 0, 0, 0});
    EXPECT_NE(core::WinMain(), 0);
    EXPECT_EQ(core::getApp(), nullptr);
}

TEST_F(ProgramTest, TheQuitMessageCodeIsTheExitCode) {
    fresh();
    // The last field of the message carries the exit code.
    platform::headless::scheduleMessage(3, {MessageType::Quit, 0, 0, 5});
    EXPECT_EQ(core::WinMain(), 5);
}

// Draws a red 2 by 2 square at the top left with the canvas.
class RedSquareState : public core::GameState {
public:
    using GameState::GameState;
    void update() override {}
    void draw() override {
        // Checked while drawing, when the canvas has to point at the very buffer that gets
        // presented.
        ASSERT_EQ(app.spriteSet.canvas.pixels, core::display().backBuffer.data());
        app.spriteSet.canvas.colour565 = 0xF800;
        content::fillRect2D(app.spriteSet.canvas, 0, 0, 2, 2);
    }
};

TEST_F(ProgramTest, PresentedFramesShowTheBackBufferTheCanvasDrawsOn) {
    fresh();
    platform::setDisplayRotation(1);
    platform::headless::scheduleMessage(3, {MessageType::Destroy, 0, 0, 0});
    std::vector<uint16_t> frame2;
    platform::headless::setPresentHook([&](const uint16_t* pixels, int width, int height) {
        const uint32_t frame = platform::headless::presentedFrames();
        if (frame == 1) {
            // The app exists only while WinMain runs, so the state is pushed from the hook at
            // frame 1 and its square first shows in frame 2.
            core::GameApp& app = *core::getApp();
            app.states.pushState(new RedSquareState(app));
        } else if (frame == 2) {
            frame2.assign(pixels, pixels + width * height);
        }
    });
    EXPECT_EQ(core::WinMain(), 0);
    // The hook refers to local variables of this test, so it must be removed before they go.
    platform::headless::setPresentHook(nullptr);
    ASSERT_EQ(frame2.size(), 800u * 480u);
    EXPECT_EQ(frame2[0], 0xF800);
    // The 2 by 2 square is doubled to 4 by 4 window pixels. Window (2, 2) is still red, and (4,
    // 4), which is game (2, 2), is the first point past its corner.
    EXPECT_EQ(frame2[2 * 800 + 2], 0xF800);  // game (1, 1)
    EXPECT_EQ(frame2[4 * 800 + 4], 0xFFFF) << "the 3D frame clears to white";
}

TEST_F(ProgramTest, AHalfTurnedDisplayKeepsTicking) {
    fresh();
    platform::setDisplayRotation(2);
    platform::headless::scheduleMessage(10, {MessageType::Destroy, 0, 0, 0});
    EXPECT_EQ(core::WinMain(), 0);
    EXPECT_EQ(platform::headless::presentedFrames(), 10u);
    // The loop goes on and frames are still counted as presented, but none of them brings a new
    // picture.
    EXPECT_EQ(platform::headless::newPictures(), 0u);
}

TEST_F(ProgramTest, MouseClicksReachTheGameThroughTheWindowQueue) {
    fresh();
    platform::setDisplayRotation(0);  // window 480 by 800: the frame is turned
    platform::headless::scheduleMessage(2, {MessageType::PenDown, 100, 60, 0});
    platform::headless::scheduleMessage(2, {MessageType::PenUp, 100, 60, 0});
    platform::headless::scheduleMessage(4, {MessageType::Destroy, 0, 0, 0});
    int32_t tapX = -1;
    int32_t tapY = -1;
    platform::headless::setPresentHook([&](const uint16_t*, int, int) {
        // The click is tied to frame 2, so by frame 3 it has gone through the queue. Window (100,
        // 60) becomes game (30, 189).
        if (platform::headless::presentedFrames() == 3) {
            tapX = core::getApp()->tap.tapX;
            tapY = core::getApp()->tap.tapY;
        }
    });
    EXPECT_EQ(core::WinMain(), 0);
    platform::headless::setPresentHook(nullptr);
    EXPECT_EQ(tapX, 30);        // window y / 2
    EXPECT_EQ(tapY, 239 - 50);  // (H - 1) - window x / 2
}

}  // namespace

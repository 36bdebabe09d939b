#include "core/program.h"

#include <gtest/gtest.h>

#include "core/display.h"
#include "core/game_app.h"
#include "platform/headless.h"
#include "support/app_fixture.h"

namespace {

using platform::MessageType;

TEST(ProgramTest, RunsTicksAndEndsCleanlyWhenTheWindowCloses) {
    testing_support::resetProgramState();
    platform::headless::scheduleMessage(200, {MessageType::Destroy, 0, 0, 0});
    EXPECT_EQ(core::WinMain(), 0);
    EXPECT_EQ(platform::headless::presentedFrames(), 200u);
    EXPECT_EQ(core::getApp(), nullptr);
}

TEST(ProgramTest, TheWindowSizeFollowsTheDisplayRotationAtStart) {
    for (const uint32_t rotation : {0u, 1u, 4u}) {
        testing_support::resetProgramState();
        platform::setDisplayRotation(rotation);
        platform::headless::scheduleMessage(1, {MessageType::Destroy, 0, 0, 0});
        EXPECT_EQ(core::WinMain(), 0);
        EXPECT_EQ(platform::headless::windowWidth(), rotation == 0 ? 480 : 800);
        EXPECT_EQ(platform::headless::windowHeight(), rotation == 0 ? 800 : 480);
    }
}

TEST(ProgramTest, NoTicksWhilePausedAndTicksAgainAfterTheFocusReturns) {
    testing_support::resetProgramState();
    platform::headless::scheduleMessage(5, {MessageType::KillFocus, 0, 0, 0});
    // While paused no frame is presented, so frame-stamped messages wait;
    // the return of the focus is queued for frame 5 as well.
    platform::headless::scheduleMessage(5, {MessageType::SetFocus, 0, 0, 0});
    platform::headless::scheduleMessage(10, {MessageType::Destroy, 0, 0, 0});
    EXPECT_EQ(core::WinMain(), 0);
    EXPECT_EQ(platform::headless::presentedFrames(), 10u);
}

TEST(ProgramTest, AFailedWindowEndsTheStartWithAFailureStatus) {
    testing_support::resetProgramState();
    platform::headless::failNextWindow();
    EXPECT_NE(core::WinMain(), 0);
    EXPECT_EQ(core::getApp(), nullptr);
}

TEST(ProgramTest, TheQuitMessageCodeIsTheExitCode) {
    testing_support::resetProgramState();
    platform::headless::scheduleMessage(3, {MessageType::Quit, 0, 0, 5});
    EXPECT_EQ(core::WinMain(), 5);
}

}  // namespace

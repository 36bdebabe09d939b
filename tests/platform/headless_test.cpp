/*
 * Drives the headless platform, where time moves by sleeps and presented frames instead of a real
 * clock. Presenting a frame also releases the messages scheduled for it, which peekMessage then
 * hands out one by one. The state is global, so each test begins with reset.
 */
#include "platform/headless.h"

#include <gtest/gtest.h>

namespace {

using platform::Message;
using platform::MessageType;

TEST(HeadlessTest, ManualClockAdvancesBySleepsAndAFifteenthPerFrame) {
    platform::headless::reset();
    EXPECT_EQ(platform::tickCount(), 1000u);
    platform::sleepMs(5);
    EXPECT_EQ(platform::tickCount(), 1005u);
    const uint16_t pixel = 0;
    for (int i = 0; i < 15; ++i) {
        platform::presentFrame(&pixel, 1, 1);
    }
    // 1000 / 15 is not whole, so the remainder has to carry over: 15 steps of 66 ms would stop at
    // 1995 instead of 1005 + 1000 = 2005.
    EXPECT_EQ(platform::tickCount(), 2005u) << "15 frames make one second exactly";
    EXPECT_EQ(platform::headless::presentedFrames(), 15u);
}

TEST(HeadlessTest, ScheduledMessagesArriveAtTheirFrameInOrder) {
    platform::headless::reset();
    // Scheduled out of order: the frame number decides first, then the order of scheduling, so
    // PenUp precedes Destroy.
    platform::headless::scheduleMessage(2, {MessageType::PenUp, 1, 2, 0});
    platform::headless::scheduleMessage(1, {MessageType::PenDown, 1, 2, 0});
    platform::headless::scheduleMessage(2, {MessageType::Destroy, 0, 0, 0});
    Message m;
    EXPECT_FALSE(platform::peekMessage(m));
    const uint16_t pixel = 0;
    platform::presentFrame(&pixel, 1, 1);
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.type, MessageType::PenDown);
    EXPECT_FALSE(platform::peekMessage(m));
    platform::presentFrame(&pixel, 1, 1);
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.type, MessageType::PenUp);
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.type, MessageType::Destroy);
}

TEST(HeadlessTest, TurningTheDisplaySendsASizeMessage) {
    platform::headless::reset();
    ASSERT_TRUE(platform::createWindow("Ostravel", 480, 800));
    Message m;
    // Creating the window queues Create, which must be taken before Size can be seen.
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.type, MessageType::Create);
    platform::setDisplayRotation(1);
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.type, MessageType::Size);
    EXPECT_EQ(platform::queryDisplayRotation(), 1u);
    EXPECT_EQ(platform::headless::windowWidth(), 480) << "the window keeps its size";
}

}  // namespace

/*
 * Each test runs core::tickFrame on an application and compares the log that its states write with
 * the expected order of calls. A tick hands the waiting events to the top state, newest first,
 * then updates and draws it. States derived from LoggingState change the stack or the queue from
 * inside a callback, to show what a tick does when its top state changes under it. The log is
 * cleared after a state is pushed, because entering a state is logged too.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/app_fixture.h"

namespace {

using testing_support::LoggingState;
using Log = std::vector<std::string>;

class TickFrameTest : public testing_support::AppFixture {
protected:
    Log log;
};

TEST_F(TickFrameTest, EventsAreHandedNewestFirstThenUpdateAndDraw) {
    app().states.pushState(new LoggingState(app(), log, "A"));
    app().events.queueStateEvent(1, 0);
    app().events.queueStateEvent(2, 0);
    app().events.queueStateEvent(3, 0);
    log.clear();
    core::tickFrame(app());
    EXPECT_EQ(log, (Log{"A.command3", "A.command2", "A.command1", "A.update", "A.draw"}));
    EXPECT_EQ(app().events.count(), 0);
}

// The first tick finds no state and has to leave the event in the queue. The second delivers it as
// usual.
TEST_F(TickFrameTest, EventsWaitWhileTheStackIsEmpty) {
    app().events.queueStateEvent(7, 0);
    core::tickFrame(app());
    EXPECT_EQ(app().events.count(), 1);
    app().states.pushState(new LoggingState(app(), log, "A"));
    log.clear();
    core::tickFrame(app());
    EXPECT_EQ(log, (Log{"A.command7", "A.update", "A.draw"}));
}

// Pushes a new state when it gets the event with identifier 2.
class PushingState : public LoggingState {
public:
    using LoggingState::LoggingState;
    void onCommand(int32_t id, int32_t flags) override {
        // Logging comes before the push, so "A.command2" stands in front of "B.enter". Event 1,
        // the oldest, is still undelivered at that moment and is dropped instead of going to B.
        LoggingState::onCommand(id, flags);
        if (id == 2) {
            app.states.pushState(new LoggingState(app, log, "B"));
        }
    }
};

TEST_F(TickFrameTest, EventsAfterATopChangeAreDroppedAndTheNewTopRuns) {
    app().states.pushState(new PushingState(app(), log, "A"));
    app().events.queueStateEvent(1, 0);
    app().events.queueStateEvent(2, 0);
    app().events.queueStateEvent(3, 0);
    log.clear();
    core::tickFrame(app());
    EXPECT_EQ(log, (Log{"A.command3", "A.command2", "B.enter", "B.update", "B.draw"}));
    EXPECT_EQ(app().events.count(), 0);
}

// Pops itself on an event, then a new state of the same size is pushed in
// its place, which may well reuse its memory: the tick must still see a
// change of the top and not hand the rest of the events on.
class PopThenPushState : public LoggingState {
public:
    using LoggingState::LoggingState;
    void onCommand(int32_t id, int32_t) override {
        // The pop deletes this state, as "X.delete" in the log shows. The references are copied
        // first because the members app and log must not be read afterwards.
        core::GameApp& a = app;
        Log& l = log;
        // The X is written out, so even Y would log "X.command". If event 1 reached Y, the log
        // would gain an "X.command1" that the test does not expect.
        l.push_back("X.command" + std::to_string(id));
        a.states.popState();
        a.states.pushState(new PopThenPushState(a, l, "Y"));
    }
};

TEST_F(TickFrameTest, AStateReplacedAtTheSameAddressStillCountsAsAChange) {
    app().states.pushState(new PopThenPushState(app(), log, "X"));
    app().events.queueStateEvent(1, 0);
    app().events.queueStateEvent(2, 0);
    log.clear();
    core::tickFrame(app());
    EXPECT_EQ(log, (Log{"X.command2", "X.leave", "X.delete", "Y.enter", "Y.update", "Y.draw"}));
}

// Handling an event queues another one: the waiting events stay intact.
class RequeueingState : public LoggingState {
public:
    using LoggingState::LoggingState;
    void onCommand(int32_t id, int32_t flags) override {
        LoggingState::onCommand(id, flags);
        // The bound ends the chain: 1 and 2 queue 11 and 12, which queue nothing more.
        if (id < 10) {
            app.events.queueStateEvent(id + 10, 0);
        }
    }
};

TEST_F(TickFrameTest, EventsQueuedWhileHandlingWaitForTheNextTick) {
    app().states.pushState(new RequeueingState(app(), log, "A"));
    app().events.queueStateEvent(1, 0);
    app().events.queueStateEvent(2, 0);
    log.clear();
    core::tickFrame(app());
    EXPECT_EQ(log, (Log{"A.command2", "A.command1", "A.update", "A.draw"}));
    log.clear();
    core::tickFrame(app());
    // Event 2 is handled first and queues 12, then event 1 queues 11. The newest is therefore 11,
    // and it comes first in the second tick.
    EXPECT_EQ(log, (Log{"A.command11", "A.command12", "A.update", "A.draw"}));
}

class LeavingInUpdate : public LoggingState {
public:
    using LoggingState::LoggingState;
    void update() override {
        record("update");
        // This stays the last statement, since the state is left and deleted within the same tick
        // and its members are not to be touched after the change.
        app.states.changeState(new LoggingState(app, log, "next"));
    }
};

TEST_F(TickFrameTest, AStateThatLeavesInItsUpdateIsNotDrawnNorIsItsSuccessor) {
    app().states.pushState(new LeavingInUpdate(app(), log, "A"));
    log.clear();
    core::tickFrame(app());
    EXPECT_EQ(log, (Log{"A.update", "A.leave", "A.delete", "next.enter"}));
}

// No state is pushed here, so the countdown must run even with an empty stack. The third tick
// shows that it stops at 0 and does not turn negative.
TEST_F(TickFrameTest, TapCountdownRunsDownToZero) {
    app().tap.tapCountdown = 2;
    core::tickFrame(app());
    EXPECT_EQ(app().tap.tapCountdown, 1);
    core::tickFrame(app());
    EXPECT_EQ(app().tap.tapCountdown, 0);
    core::tickFrame(app());
    EXPECT_EQ(app().tap.tapCountdown, 0);
}

TEST_F(TickFrameTest, UpdateCountAndTickTimeAdvanceEveryTick) {
    const uint32_t before = app().updateCount;
    core::tickFrame(app());
    EXPECT_EQ(app().updateCount, before + 1);
    // The two values are compared exactly, so the platform's tick count must not move between the
    // tick and this line.
    EXPECT_EQ(app().tickTime, platform::tickCount());
}

}  // namespace

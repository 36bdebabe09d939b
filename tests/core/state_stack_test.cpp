/*
 * Tests the order in which the state stack enters, leaves, resumes and deletes its states, and who
 * owns them. LoggingState objects write each call as "name.call" into the fixture's log, which the
 * tests compare as a whole, so a missing, extra or misplaced call fails. The last test covers the
 * limit of the event queue.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.h"

namespace {

using testing_support::LoggingState;
using Log = std::vector<std::string>;

class StateStackTest : public testing_support::AppFixture {
protected:
    // The raw pointer is meant to be handed straight to the stack, which deletes the state when it
    // is removed or refused.
    LoggingState* make(const std::string& name) { return new LoggingState(app(), log, name); }
    core::StateStack& stack() { return app().states; }
    Log log;
};

TEST_F(StateStackTest, PushCallsEnterOnlyOnTheNewState) {
    stack().pushState(make("A"));
    stack().pushState(make("B"));
    EXPECT_EQ(log, (Log{"A.enter", "B.enter"}));
    EXPECT_EQ(stack().size(), 2);
}

TEST_F(StateStackTest, ClearLeavesDeletesAndResumesEachStateInTurn) {
    stack().pushState(make("A"));
    stack().pushState(make("B"));
    stack().pushState(make("C"));
    log.clear();
    stack().clearStates();
    // Each uncovered state is resumed before it is left in its turn, so a resume may be followed
    // at once by a leave.
    EXPECT_EQ(log, (Log{"C.leave", "C.delete", "B.resume", "B.leave", "B.delete", "A.resume", "A.leave", "A.delete"}));
    EXPECT_TRUE(stack().empty());
}

TEST_F(StateStackTest, ChangeReplacesTheTopWithoutResumingTheStateBelow) {
    stack().pushState(make("A"));
    stack().pushState(make("B"));
    log.clear();
    stack().changeState(make("C"));
    // A does not appear: it stays covered throughout, as C takes the place of B.
    EXPECT_EQ(log, (Log{"B.leave", "B.delete", "C.enter"}));
    EXPECT_EQ(stack().size(), 2);
}

TEST_F(StateStackTest, NullStateLeavesOnlyTheFallbackWhichIsNeverDeleted) {
    stack().pushState(make("A"));
    stack().pushState(make("B"));
    stack().changeState(nullptr);
    EXPECT_EQ(stack().size(), 1);
    EXPECT_EQ(stack().top(), app().fallbackState.get());

    stack().pushState(nullptr);  // a push of null also clears to the fallback
    EXPECT_EQ(stack().size(), 1);
    stack().popState();  // left, not deleted: GameApp still owns it
    EXPECT_TRUE(stack().empty());
    EXPECT_NE(app().fallbackState, nullptr);
    // Pushing the same pointer again works only because the pop left the object alive.
    stack().pushState(app().fallbackState.get());
    EXPECT_EQ(stack().top(), app().fallbackState.get());
}

TEST_F(StateStackTest, PushOntoAFullStackIsRefusedAndTheStateDeleted) {
    for (int i = 0; i < core::StateStack::kCapacity; ++i) {
        stack().pushState(make("S" + std::to_string(i)));
    }
    EXPECT_EQ(stack().size(), 10);
    log.clear();
    stack().pushState(make("extra"));
    EXPECT_EQ(stack().size(), 10);
    // The refused state was never entered, so it is deleted without a leave.
    EXPECT_EQ(log, (Log{"extra.delete"}));
}

TEST_F(StateStackTest, PopAndChangeOnAnEmptyStackAreRefused) {
    stack().popState();
    EXPECT_TRUE(stack().empty());
    stack().changeState(make("A"));
    EXPECT_TRUE(stack().empty());
    // There is no top to replace, so the new state is deleted instead of being pushed.
    EXPECT_EQ(log, (Log{"A.delete"}));
}

// A state that removes itself from inside one of its own operations.
class SelfRemovingState : public LoggingState {
public:
    using LoggingState::LoggingState;
    bool replace = false;
    void update() override {
        record("update");
        if (replace) {
            // app and log are read for the new state before changeState runs, while this object
            // still exists.
            app.states.changeState(new LoggingState(app, log, "next"));
        } else {
            app.states.popState();
        }
        // Nothing of this state may be touched from here on.
    }
};

TEST_F(StateStackTest, StateThatPopsItselfIsDeletedInsideTheCall) {
    stack().pushState(make("below"));
    // The pointer is kept only to call update; after that call it dangles.
    auto* state = new SelfRemovingState(app(), log, "self");
    stack().pushState(state);
    log.clear();
    state->update();
    EXPECT_EQ(log, (Log{"self.update", "self.leave", "self.delete", "below.resume"}));
}

TEST_F(StateStackTest, StateThatReplacesItselfIsDeletedInsideTheCall) {
    auto* state = new SelfRemovingState(app(), log, "self");
    state->replace = true;
    stack().pushState(state);
    log.clear();
    state->update();
    EXPECT_EQ(log, (Log{"self.update", "self.leave", "self.delete", "next.enter"}));
}

TEST_F(StateStackTest, EventQueueDropsTheFiftyFirstEvent) {
    core::EventQueue queue;
    for (int i = 0; i < 51; ++i) {
        queue.queueStateEvent(i, 0);
    }
    std::array<core::StateEvent, core::EventQueue::kCapacity> events;
    // IDs 0 to 49 fill the queue and 50 is dropped, so the oldest events win. Taking them also
    // empties the queue.
    ASSERT_EQ(queue.take(events), 50);
    EXPECT_EQ(events[49].id, 49);
    EXPECT_EQ(queue.count(), 0);
}

}  // namespace

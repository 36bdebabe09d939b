/*
 * Pen positions are sent through the core dispatch functions to a menu state on top of the stack,
 * and the tests look at the zones, the focus and the queued events that result. ZoneState logs
 * each press and release and then passes it on, so the real menu behaviour still runs. SetUp
 * reserves the zones, adds them and gives them rectangles, in that order. Menu entries are added
 * only by the tests that need them, and entry n belongs to the zone with id n.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "core/input.h"
#include "support/app_fixture.h"

namespace {

using Log = std::vector<std::string>;

class ZoneState : public core::MenuState {
public:
    ZoneState(core::GameApp& app, Log& log) : MenuState(app), log(log) {}
    void zonePressed(int32_t id, int32_t count) override {
        // The log entry is made before the base class acts, so it is there whatever the menu then
        // does with the press.
        log.push_back("pressed" + std::to_string(id));
        MenuState::zonePressed(id, count);
    }
    void zoneReleased(int32_t id) override {
        log.push_back("released" + std::to_string(id));
        MenuState::zoneReleased(id);
    }
    Log& log;
};

class TouchZoneTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        state = new ZoneState(app(), log);
        app().states.pushState(state);
        // Room for four zones is reserved but three are added. TheZoneListNeverGrows uses the free
        // place.
        ASSERT_TRUE(state->reserveTouchZones(4));
        for (int id = 0; id < 3; ++id) {
            ASSERT_NE(state->addTouchZone(id), nullptr);
        }
        state->setZoneRect(0, 10, 10, 100, 50);  // 10..109, 10..59
        state->setZoneRect(1, 50, 30, 100, 50);  // overlaps zone 0
        state->setZoneRect(2, 200, 100, 20, 20);
    }
    // Pen at a game position with the state on top: what the window would do.
    void tap(int32_t x, int32_t y) {
        core::dispatchPenDown(x, y);
        core::dispatchPenUp(x, y);
    }
    void setEntries(std::initializer_list<core::MenuItem> entries) {
        // A failed assertion leaves only this helper, not the test that called it, but it does
        // prevent the copy into entries that were not made.
        ASSERT_TRUE(state->makeEntries(static_cast<int32_t>(entries.size())));
        std::copy(entries.begin(), entries.end(), state->entries);
    }
    ZoneState* state = nullptr;
    Log log;
};

// Zone 1 covers 50..149 by 30..79, so (60, 40) lies in both zones and goes to zone 0, which was
// added first. At (140, 70) only zone 1 is left. A miss is reported by the id -1.
TEST_F(TouchZoneTest, TheEarlierOfTwoOverlappingZonesWins) {
    EXPECT_EQ(state->findZoneAt(60, 40).id, 0);
    EXPECT_EQ(state->findZoneAt(140, 70).id, 1);
    EXPECT_EQ(state->findZoneAt(300, 200).id, -1);
    tap(60, 40);
    EXPECT_EQ(log, (Log{"pressed0", "released0"}));
}

TEST_F(TouchZoneTest, APenDownOutsideEveryZonePressesNothing) {
    core::dispatchPenDown(300, 200);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(state->grabbedZone, nullptr);
}

// The released flag does not simply mean that the pen went up: both taps call zoneReleased, but
// only the one 2 pixels from the edge leaves the flag set.
TEST_F(TouchZoneTest, ReleasedIsSetOnlyNearTheEdge) {
    tap(202, 110);  // 2 pixels inside the left edge
    EXPECT_TRUE(state->findZone(2)->released);
    tap(210, 110);  // the middle
    EXPECT_FALSE(state->findZone(2)->released);
    EXPECT_EQ(log, (Log{"pressed2", "released2", "pressed2", "released2"}));
}

TEST_F(TouchZoneTest, SlidingOutOfAZoneReleasesIt) {
    core::dispatchPenDown(210, 110);
    EXPECT_TRUE(state->findZone(2)->pressed);
    core::dispatchPenMove(300, 200);
    EXPECT_FALSE(state->findZone(2)->pressed);
    EXPECT_TRUE(state->findZone(2)->released);
    EXPECT_EQ(state->findZone(2)->dragX, 0) << "the pen outside the zone does not drag it";
}

TEST_F(TouchZoneTest, HideAndShow) {
    EXPECT_TRUE(state->hideZone(2));
    EXPECT_EQ(state->findZoneAt(210, 110).id, -1);
    EXPECT_TRUE(state->hideZone(2));  // already beyond the screen: unchanged
    // Zone 2 starts at x 200 and stands at 1000 once hidden. A second hide must not move it
    // further, because a single show has to bring it back under (210, 110).
    EXPECT_EQ(state->findZone(2)->x1, 1000);
    EXPECT_TRUE(state->showZone(2));
    EXPECT_EQ(state->findZoneAt(210, 110).id, 2);
    EXPECT_FALSE(state->hideZone(9));
    EXPECT_FALSE(state->showZone(9));
    EXPECT_FALSE(state->setZoneRect(9, 0, 0, 1, 1));
}

// The first reservation fixes the limit at 4, so a fifth zone gives null and a later request for 5
// fails. A request for 0 succeeds and leaves the list empty.
TEST_F(TouchZoneTest, TheZoneListNeverGrows) {
    EXPECT_NE(state->addTouchZone(3), nullptr);
    EXPECT_EQ(state->addTouchZone(4), nullptr);
    EXPECT_TRUE(state->reserveTouchZones(4));
    EXPECT_FALSE(state->reserveTouchZones(5));
    EXPECT_TRUE(state->reserveTouchZones(0));
    EXPECT_TRUE(state->zones().empty());
}

TEST_F(TouchZoneTest, MenuTouchFocusesFirstThenChooses) {
    setEntries({{0, 100, 0, 0, 0}, {1, 101, 0, 0, 0}, {2, 102, core::kMenuItemDisabled, 0, 0}});
    state->focus = 0;
    tap(200 + 10, 110);  // zone 2: a disabled item does nothing
    EXPECT_EQ(state->focus, 0);
    EXPECT_EQ(app().events.count(), 0);
    tap(140, 70);  // zone 1: moves the focus only
    EXPECT_EQ(state->focus, 1);
    EXPECT_EQ(app().events.count(), 0);
    // The same tap as before now queues an event, because the earlier one had already moved the
    // focus to this item. Choosing an unfocused item by touch therefore takes two taps.
    tap(140, 70);  // the focused item is chosen
    std::array<core::StateEvent, core::EventQueue::kCapacity> events;
    ASSERT_EQ(app().events.take(events), 1);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(events[0].flags, core::kEventFromTouch);
}

// From 0 the step skips the disabled 1 and lands on 2, and the next one wraps to 0. With all items
// disabled the search has to end by itself and leave the focus where it was.
TEST_F(TouchZoneTest, FocusStepsSkipDisabledItemsAndStayWhenAllAre) {
    const int32_t off = core::kMenuItemDisabled;
    setEntries({{0, 0, 0, 0, 0}, {1, 0, off, 0, 0}, {2, 0, 0, 0, 0}});
    state->focus = 0;
    state->focusNext();
    EXPECT_EQ(state->focus, 2);
    state->focusNext();
    EXPECT_EQ(state->focus, 0);
    state->focusPrevious();
    EXPECT_EQ(state->focus, 2);
    for (int32_t i = 0; i < state->entryCount; ++i) {
        state->entries[i].flags = off;
    }
    state->focusNext();
    EXPECT_EQ(state->focus, 2);
}

TEST_F(TouchZoneTest, MenuNavigationByTheLatch) {
    setEntries({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}});
    state->menuFlags = core::MenuState::kVerticalList;
    state->focus = 1;
    // The mask is written straight into the key state, so no window or key message takes part. The
    // second assignment replaces the first button before the next update.
    app().keyState.pressedMask = core::kButtonMenuDown;
    state->update();
    EXPECT_EQ(state->focus, 2);
    state->menuFlags = 0;  // horizontal: left and right move the focus
    app().keyState.pressedMask = core::kButtonMenuLeft;
    state->update();
    EXPECT_EQ(state->focus, 1);
}

}  // namespace

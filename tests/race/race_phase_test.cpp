// The race's updates as the race state runs them: 84 updates of countdown,
// the phases from the finish to the results, the counted wins, and the
// start handshake of a two-player race.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/race_load.h"
#include "core/settings.h"
#include "menus/career.h"
#include "race/race_state.h"
#include "race/race_sync.h"
#include "race/race_tick.h"
#include "race/session_fixture.h"
#include "sim/car.h"

namespace {

using race_testing::RaceChoice;

class RacePhaseTest : public race_testing::SessionFixture {
protected:
    // The race loaded with its race state alone on the stack.
    void load(const RaceChoice& choice = {}) {
        // A failed ASSERT in a helper returns from the helper alone, and the test that called it
        // goes on.
        ASSERT_EQ(loadRace(choice), core::kRaceLoadOk);
        // The phases, not the first race's tutorial notes, which would hold it.
        app().hints.hintPhase = -1;
        core::getSettings().promptFlags[core::kTutorialSeen] = 1;
        app().states.clearStates();
        app().states.pushState(race::createRaceState(app(), 1));
        // The stack owns the state; this pointer serves to recognise it and to update it.
        state = app().states.top();
    }
    // n updates of the race state while it is on top.
    void stateUpdate(int n = 1) {
        // Stops as soon as another state is on top, so the screen that the race opens is not
        // updated, and a race state that has left the stack is not called.
        for (int i = 0; i < n && app().states.top() == state; ++i) {
            state->update();
        }
    }
    // Ends the race on the next update: the player has driven its laps.
    void finishRace() {
        // The laps are set directly, so the countdown must be over before this is called; the
        // phases do not run until then.
        car(0).lapsCompleted = app().raceSetup.raceLaps;
        stateUpdate();
        ASSERT_EQ(race().view.phase, race::kPhaseFinished);
    }
    std::string topName() {
        const core::GameState* top = app().states.top();
        // Dereferencing gives the type of the actual state, not the base class. The text differs
        // between compilers and may be mangled, so the tests search it for a class name and do not
        // compare it whole.
        return top != nullptr ? typeid(*top).name() : "";
    }

    core::GameState* state = nullptr;
};

TEST_F(RacePhaseTest, TheRaceRunsAfterExactly84UpdatesOfCountdownThatStepTheCarsButNotThePhases) {
    load();
    update(83);
    EXPECT_GT(race().view.countdownTicks, 0);
    EXPECT_EQ(race().view.countdownStep, 6);
    EXPECT_EQ(race().raceTicks, 83) << "every countdown update steps the cars";
    EXPECT_FALSE(race().letterboxIntro) << "the phase machine waits";
    update();
    EXPECT_EQ(race().view.countdownTicks, -1);
    // The cars were stepped through the countdown, but those ticks do not count as race time:
    // after update 84 the clock reads 1, not 84.
    EXPECT_EQ(car(0).raceTime, 1) << "the clocks start again with that update's tick";
    EXPECT_FALSE(race().letterboxIntro);
    // The phases begin one update after the countdown ends, so the letterbox appears on update 85,
    // when the clock reads 2.
    update();
    EXPECT_TRUE(race().letterboxIntro);
    EXPECT_EQ(car(0).raceTime, 2);
}

TEST_F(RacePhaseTest, FromTheFinishATapAnywhereBelowTheTopThenATapInsideTheScreenOpenTheResults) {
    load();
    runCountdown();
    finishRace();
    stateUpdate(12);  // past the ticks in which taps are forgotten
    tapAt(50, 0);
    stateUpdate();
    EXPECT_EQ(race().view.phase, race::kPhaseFinished) << "a tap on the top row does not count";
    tapAt(50, 1);
    stateUpdate();
    ASSERT_EQ(race().view.phase, race::kPhaseResultsOverlay);
    // The overlay starts with no key held, so the press that opened it cannot act again.
    EXPECT_EQ(app().keyState.heldMask, 0u);
    stateUpdate(12);
    tapAt(core::display().gameWidth + 1, 10);
    stateUpdate();
    EXPECT_EQ(race().view.phase, race::kPhaseResultsOverlay) << "outside the screen";
    // The limits are inclusive: a tap at exactly the width and height counts, while one more in x,
    // tested above, does not.
    tapAt(core::display().gameWidth, core::display().gameHeight);
    stateUpdate();
    ASSERT_EQ(race().view.phase, race::kPhaseShowResults);
    // Taken before the update that opens the results screen, because the race is counted by then.
    const int32_t runs = app().raceCounters.racesRun;
    stateUpdate();
    EXPECT_EQ(race().view.phase, race::kPhaseDone);
    EXPECT_NE(topName().find("RaceResultsScreen"), std::string::npos) << topName();
    EXPECT_EQ(app().raceCounters.racesRun, runs + 1);
    EXPECT_EQ(app().raceCounters.racesWon, car(0).racePosition == 1 ? 1 : 0);
}

TEST_F(RacePhaseTest, ATapHeldAcrossTheFinishIsForgotten) {
    load();
    runCountdown();
    finishRace();
    tapAt(100, 100);
    // Three updates stay within the stretch in which taps are forgotten, so the tap must not open
    // the overlay.
    stateUpdate(3);
    EXPECT_EQ(race().view.phase, race::kPhaseFinished);
}

TEST_F(RacePhaseTest, AReplayGoesFromTheFinishToTheResultsWithoutATap) {
    load();
    runCountdown();
    app().raceSetup.replayPlayback = true;
    // finishRace() cannot be used here: it expects the finished phase after the update, and a
    // replay has already moved on to the results by then.
    car(0).lapsCompleted = app().raceSetup.raceLaps;
    stateUpdate();
    EXPECT_EQ(race().view.phase, race::kPhaseShowResults) << "on the update that ends the race";
    stateUpdate();
    EXPECT_NE(topName().find("RaceResultsScreen"), std::string::npos) << topName();
}

TEST_F(RacePhaseTest, AMissionWithoutAnEventToReportSkipsTheStandings) {
    // The career and its event are in place before the race is loaded in mission mode.
    app().career.reset(new menus::Career(app()));
    app().career->eventCount = 1;
    app().career->selectedEvent = 0;
    app().career->events[0].objectiveType = 5;  // over once the laps are driven
    load({.mode = race::kCareerMission});
    runCountdown();
    finishRace();
    stateUpdate(12);
    tapAt(10, 10);
    stateUpdate();
    ASSERT_EQ(race().view.phase, race::kPhaseResultsOverlay);
    // The tap is taken away, so the next step is made by the phase itself and not by the old tap.
    app().tap.tapX = app().tap.tapY = -1;
    stateUpdate();
    EXPECT_EQ(race().view.phase, race::kPhaseShowResults);
}

TEST_F(RacePhaseTest, AScoreRaceIsWonOnEqualScoresButNotByAHigherOne) {
    for (const int32_t rival : {500, 501}) {
        load({.opponents = 3, .mode = race::kScoreRace});
        runCountdown();
        finishRace();
        for (int32_t i = 0; i < 4; ++i) {
            sim::Car& c = car(i);
            // Car 2 is the rival. At 500 it ties with the player, who still wins; at 501 it takes
            // the win away.
            c.score = i == 2 ? rival : (i == 0 ? 500 : 0);
            // The bonuses are cleared so that the score alone decides; points gathered while
            // driving would upset the tie.
            c.driftScore = c.speedBonus = c.overtakeBonus = c.lapRecordBonus = 0;
        }
        app().raceCounters = {};
        // Set after finishRace(), which needs the finished phase. The first of the two updates
        // below moves on to the results, and the second opens them and counts the race.
        app().raceSetup.replayPlayback = true;  // straight to the results
        stateUpdate(2);
        // The next pass of the loop loads a new race, which must not begin as a replay.
        app().raceSetup.replayPlayback = false;
        EXPECT_EQ(app().raceCounters.racesRun, 1);
        EXPECT_EQ(app().raceCounters.racesWon, rival == 500 ? 1 : 0) << rival;
    }
}

// A two-player race over a link that keeps what is sent.
class TwoPlayerRaceTest : public RacePhaseTest {
protected:
    void join(int32_t localPlayer) {
        link = new race_testing::RecordingLink();
        link->connected = true;
        // The app owns the link from here on. The plain pointer is kept to read what was sent and
        // to feed in messages.
        app().link.reset(link);
        app().raceSetup.twoPlayerRace = true;
        // Cleared before it is filled, so nothing from an earlier race remains. Player 0 is the
        // host and player 1 the one who joins.
        app().linkRace = {};
        app().linkRace.localPlayer = localPlayer;
        app().linkRace.peerCount = 1;
        // Loaded last, when the link and the two-player setup are already in place.
        load({.opponents = 1});
    }
    int sentOfType(uint8_t type) const {
        int n = 0;
        for (const auto& s : link->sent) {
            // A message's first byte is its type; an empty message is passed over before that byte
            // is read.
            n += !s.bytes.empty() && s.bytes[0] == type ? 1 : 0;
        }
        return n;
    }

    race_testing::RecordingLink* link = nullptr;
};

TEST_F(TwoPlayerRaceTest, AJoiningPlayerHoldsAtTheFirstStepSayingItIsReadyUntilTheHostStarts) {
    join(1);
    // The first step is reached after 42 updates with nothing sent yet. The next update sends the
    // first ready message.
    update(42);
    EXPECT_EQ(race().view.countdownStep, 1);
    EXPECT_EQ(sentOfType(race::kPlayerReady), 0);
    update();
    ASSERT_EQ(sentOfType(race::kPlayerReady), 1);
    // The message carries its type and the sender's player number, and goes to peer 0, the host.
    EXPECT_EQ(link->sent[0].bytes, (std::vector<uint8_t>{race::kPlayerReady, 1}));
    EXPECT_EQ(link->sent[0].peer, 0u);
    const int32_t ticks = race().raceTicks;
    update(40);
    EXPECT_EQ(race().raceTicks, ticks) << "held";
    EXPECT_EQ(race().view.countdownStep, 1);
    // bounded: said again every 15 updates, in case it was lost.
    EXPECT_EQ(sentOfType(race::kPlayerReady), 1 + 40 / race::kReadyResendTicks);
    link->receive({race::kRaceStart});
    update();
    EXPECT_TRUE(app().linkRace.raceStarted);
    // The update that receives the start just records it; the cars step again from the following
    // one.
    update();
    EXPECT_EQ(race().raceTicks, ticks + 1);
}

TEST_F(TwoPlayerRaceTest, TheHostStartsOnceEveryPlayerIsReadyAndAnswersALateReady) {
    join(0);
    update(43);
    EXPECT_EQ(sentOfType(race::kRaceStart), 0);
    update(5);
    EXPECT_EQ(race().view.countdownStep, 1) << "held until the joining player is ready";
    // A ready from a number outside the race must not count towards the players that the host
    // waits for.
    link->receive({race::kPlayerReady, 5});  // no such player
    update();
    EXPECT_EQ(sentOfType(race::kRaceStart), 0);
    link->receive({race::kPlayerReady, 1});
    update();
    ASSERT_EQ(sentOfType(race::kRaceStart), 1);
    EXPECT_EQ(link->sent.back().peer, net::kAllPeers);
    EXPECT_TRUE(app().linkRace.raceStarted);
    // The player's start was lost: it says it is ready again, and hears the start again.
    link->receive({race::kPlayerReady, 1});
    update();
    // Exactly one more start: the host answers the repeated ready once and does not keep sending.
    EXPECT_EQ(sentOfType(race::kRaceStart), 2);
}

TEST_F(TwoPlayerRaceTest, TheEndOfATwoPlayerRaceOpensTheTwoPlayerScreenAndCountsNothing) {
    join(0);
    // Set by hand so that the host does not wait at the first step for a ready message that never
    // comes.
    app().linkRace.raceStarted = true;
    runCountdown();
    finishRace();
    app().raceSetup.replayPlayback = true;  // straight to the results
    stateUpdate(2);
    app().raceSetup.replayPlayback = false;
    EXPECT_NE(topName().find("NetworkRaceEndScreen"), std::string::npos) << topName();
    EXPECT_EQ(app().raceCounters.racesRun, 0);
}

}  // namespace

// The results of a race: what they book (best lap and score, wins, the
// career's counts, trophies), the trophy rules, the items by race mode and
// what each choice does once its leave delay has run out.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/loading_states.h"
#include "core/settings.h"
#include "menus/career.h"
#include "menus/career_tables.h"
#include "menus/menu_fixture.h"
#include "menus/results_screen.h"
#include "menus/trophies.h"
#include "sim/car.h"
#include "sim/race_view.h"

namespace {

using menus::Career;
using menus::trackTable;

constexpr int32_t kTrack = 2;  // row 1
constexpr int32_t kRow = 1;

class ResultsTest : public menus_testing::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Tests that go through a table of cases call this again for every case when trophies or
        // records would carry over.
        freshProgress();
    }

    // A new career with a main line of events 10 to 19 and its goals at
    // 2, 21 and 22; no trophies, no records.
    void freshProgress() {
        // The discard has to come first, since it would throw away the language and prompt flag
        // written below.
        core::discardSettings();
        core::getSettings().language = 0;
        core::getSettings().promptFlags[core::kTutorialAsked] = 1;
        menus::resetCareerTables();
        app().raceSetup.twoPlayerRace = false;
        // The old career is destroyed here, so a reference from career() must not be kept across
        // this call.
        app().career = std::make_unique<Career>(app());
        career().eventCount = 30;
        career().firstEvent = 10;
        // The end of the main line is exclusive: completing events 10 to 19 is enough for its
        // trophy, without event 20.
        career().finalEvent = 20;
        career().goalEvents = {2, 21, 22};
        app().raceSetup.raceTrack = kTrack;
        app().raceSetup.raceMode = 0;
    }

    Career& career() { return *app().career; }
    std::array<uint8_t, menus::kTrophyCount>& trophies() { return core::getSettings().unlockFlags; }
    // Collects the numbers of all set trophies, so that comparing sets shows a trophy awarded by
    // mistake as well as one that is missing.
    std::set<int32_t> awarded() {
        std::set<int32_t> out;
        for (int32_t k = 0; k < menus::kTrophyCount; ++k) {
            if (trophies()[static_cast<size_t>(k)] != 0) {
                out.insert(k);
            }
        }
        return out;
    }
    void complete(int32_t event) { career().events[static_cast<size_t>(event)].flags |= menus::kEventCompleted; }

    // The results alone on the stack (or over `below`), after their first update.
    menus::MenuScreen* openResults(int32_t lapTicks, int32_t position, core::GameState* below = nullptr) {
        // Empties the stack first, so a screen from an earlier call must not be used after this
        // one.
        app().states.clearStates();
        if (below != nullptr) {
            app().states.pushState(below);
        }
        app().states.pushState(menus::createRaceResultsScreen(app(), lapTicks, position));
        ticks(1);
        return topMenu();
    }
    std::vector<core::TextId> itemLabels() {
        std::vector<core::TextId> out;
        for (int32_t i = 0; i < topMenu()->entryCount; ++i) {
            out.push_back(topMenu()->entries[i].textId);
        }
        return out;
    }

    // The cars built in the tests take this view. As a member of the fixture it outlives them.
    sim::RaceView view;
};

TEST_F(ResultsTest, TheBookingKeepsTheBetterLapAndScoreAndCountsSingleWins) {
    struct Case {
        const char* what;
        int32_t mode, track, position, lapTicks;
        bool player;
        int32_t wallTicks, score;
        int32_t bestTime, bestScore;  // before
        int32_t wantTime, wantScore;
        bool wantWin, wantClean;
    };
    const int32_t none = menus::kNoTime;
    // Laps come in ticks and are kept in milliseconds, 15 ticks to the second: 600 * 1000 / 15 =
    // 40000, and a single tick gives 66.67, cut to 66. A lap of 0 ticks means none was completed
    // and leaves the record alone. Scores compare as unsigned, so a record of -1 counts as
    // 4294967295 and 500 does not beat it; yet a new score of -5 is refused by its sign before
    // that comparison could let it in.
    const Case cases[] = {
        {"a better lap", 0, kTrack, 2, 600, true, 0, 0, 60000, 0, 40000, 0, false, false},
        {"an equal lap", 0, kTrack, 2, 600, true, 0, 0, 40000, 0, 40000, 0, false, false},
        {"a worse lap", 0, kTrack, 2, 600, true, 0, 0, 30000, 0, 30000, 0, false, false},
        {"the first lap", 0, kTrack, 2, 600, true, 0, 0, none, 0, 40000, 0, false, false},
        {"no lap completed", 0, kTrack, 2, 0, true, 0, 0, none, 0, none, 0, false, false},
        {"milliseconds truncate", 0, kTrack, 2, 1, true, 0, 0, none, 0, 66, 0, false, false},
        {"a better score", 2, kTrack, 2, 0, true, 0, 150, none, 100, none, 150, false, false},
        {"an equal score", 2, kTrack, 2, 0, true, 0, 100, none, 100, none, 100, false, false},
        {"a worse score", 2, kTrack, 2, 0, true, 0, 50, none, 100, none, 100, false, false},
        {"a score of 0 is none", 2, kTrack, 2, 0, true, 0, 0, none, 0, none, 0, false, false},
        {"a negative score is none", 2, kTrack, 2, 0, true, 0, -5, none, 0, none, 0, false, false},
        {"scores compare unsigned", 2, kTrack, 2, 0, true, 0, 500, none, -1, none, -1, false, false},
        {"a clean win", 0, kTrack, 1, 600, true, 0, 0, none, 0, 40000, 0, true, true},
        {"a win against the wall", 0, kTrack, 1, 600, true, 3, 0, none, 0, 40000, 0, true, false},
        {"a win without a player car", 0, kTrack, 1, 600, false, 0, 0, none, 0, 40000, 0, true, false},
        {"first in another mode", 1, kTrack, 1, 600, true, 0, 0, none, 0, 40000, 0, false, false},
        {"a track without a row", 0, 9, 1, 600, true, 0, 0, none, 0, none, 0, true, true},
    };
    for (const Case& c : cases) {
        // Trophies stay once awarded, so without a fresh start a win in one case would make the
        // next ones look won too.
        freshProgress();
        // A reference into the table, so the checks after the booking read what the booking wrote.
        menus::TrackRecord& record = trackTable()[kRow];
        record.bestTime = c.bestTime;
        record.bestScore = c.bestScore;
        app().raceSetup.raceMode = c.mode;
        app().raceSetup.raceTrack = c.track;
        sim::Car car(view);
        car.wallTicks = c.wallTicks;
        car.score = c.score;
        // Winning takes first place in mode 0. A clean win also needs a player car with no wall
        // ticks, so a null car can win but not cleanly. Track 9 has no row: the win still earns
        // its trophies, but no lap time or track flag is written.
        menus::bookRaceResults(app(), {c.lapTicks, c.position, c.player ? &car : nullptr});
        EXPECT_EQ(record.bestTime, c.wantTime) << c.what;
        EXPECT_EQ(record.bestScore, c.wantScore) << c.what;
        const core::GameSettings& s = core::getSettings();
        EXPECT_EQ(s.unlockFlags[menus::kTrophySingleWin], c.wantWin ? 1 : 0) << c.what;
        EXPECT_EQ(s.unlockFlags[menus::kTrophyCleanWin], c.wantClean ? 1 : 0) << c.what;
        EXPECT_EQ(s.trackFlags[kRow], c.wantWin && c.track == kTrack ? 1 : 0) << c.what;
        EXPECT_EQ(std::count(s.trackFlags.begin(), s.trackFlags.end(), 1), c.wantWin && c.track == kTrack ? 1 : 0)
            << c.what << ": only the race track's row is won";
        // Guards against a booking that writes to the wrong row: the reset left the other tracks
        // at kNoTime and they must still be there.
        for (int32_t other = 0; other < menus::kTrackCount; ++other) {
            if (other != kRow) {
                EXPECT_EQ(trackTable()[other].bestTime, none) << c.what;
            }
        }
    }
}

TEST_F(ResultsTest, ACareerRaceCountsAsWonWhenItsEventIsCompleted) {
    struct Case {
        const char* what;
        int32_t mode, selected;
        bool completed;
        int32_t wantWon, wantFailed;
    };
    const Case cases[] = {
        {"completed", menus::kCareerRaceMode, 5, true, 1, 0},
        {"not completed", menus::kCareerRaceMode, 5, false, 0, 1},
        {"an event that is not there", menus::kCareerRaceMode, 300, false, 0, 1},
        {"a single race", 0, 5, true, 0, 0},
    };
    for (const Case& c : cases) {
        // The counts add up from race to race, so they are cleared for each case to make one
        // booking read as 0 or 1.
        career().racesWon = 0;
        career().racesFailed = 0;
        career().events[5].flags = c.completed ? menus::kEventCompleted : 0;
        career().selectedEvent = c.selected;
        app().raceSetup.raceMode = c.mode;
        // Third place and no car in every case: it is the event's completed flag that decides
        // between won and failed. Event 300 lies past the 30 there are and counts as failed, and a
        // single race changes neither count although event 5 is completed.
        menus::bookRaceResults(app(), {0, 3, nullptr});
        EXPECT_EQ(career().racesWon, c.wantWon) << c.what;
        EXPECT_EQ(career().racesFailed, c.wantFailed) << c.what;
    }
}

TEST_F(ResultsTest, EachTrophyHasItsOneRule) {
    using Set = std::set<int32_t>;
    struct Case {
        const char* what;
        // Runs after freshProgress, so it has to look up the career at call time: the one that
        // existed when the table was built is gone by then.
        std::function<void()> arrange;
        Set want;
    };
    auto& tracks = trackTable();
    // Asks for the settings on every call, because freshProgress discards them between cases. The
    // return type has to be a reference: with a plain auto return, wins().fill(1) would fill a
    // copy and change nothing.
    auto wins = [] -> std::array<uint8_t, menus::kTrackCount>& { return core::getSettings().trackFlags; };
    // The time limit is strict: 119999 ms on the second track earns trophy 10 and 120000 does not.
    // With 5 ms on every track both 10 and 13 come, since the second track is one of them.
    const Case cases[] = {
        {"nothing yet", [] {}, {}},
        {"three cars bought", [&] { career().carsBought = 3; }, {5}},
        {"two cars bought", [&] { career().carsBought = 2; }, {}},
        {"every car owned", [&] { career().ownedCars.fill(1); }, {9}},
        {"all but one car owned",
         [&] {
             career().ownedCars.fill(1);
             // Leaves out the last of the 32 cars, so a check that stops one short would wrongly
             // award the trophy.
             career().ownedCars[31] = 0;
         },
         {}},
        {"every track open", [&] { std::ranges::for_each(tracks, [](auto& r) { r.unlocked = 1; }); }, {6}},
        {"a two-player session opens every track", [&] { app().raceSetup.twoPlayerRace = true; }, {6}},
        {"the second track under two minutes", [&] { tracks[1].bestTime = 119999; }, {10}},
        {"the second track at two minutes", [&] { tracks[1].bestTime = 120000; }, {}},
        {"every track under two minutes",
         [&] { std::ranges::for_each(tracks, [](auto& r) { r.bestTime = 5; }); },
         {10, 13}},
        {"every track won", [&] { wins().fill(1); }, {12}},
        {"seven tracks won",
         [&] {
             wins().fill(1);
             // Row 7 is the last of eight, which again catches a loop that ends too early.
             wins()[7] = 0;
         },
         {}},
        {"the first goal", [&] { complete(2); }, {0}},
        {"the second and third goals",
         [&] {
             complete(21);
             complete(22);
         },
         {7, 8}},
        {"the goals and the main line",
         [&] {
             complete(21);
             complete(22);
             for (int32_t e = 10; e < 20; ++e) {
                 complete(e);
             }
         },
         {7, 8, 11}},
        {"the main line but one event",
         [&] {
             complete(21);
             complete(22);
             for (int32_t e = 10; e < 19; ++e) {
                 complete(e);
             }
         },
         {7, 8}},
        {"a main line past the events is never done",
         [&] {
             complete(21);
             complete(22);
             // With 30 events, a main line that ends at 99 names events that do not exist. All of
             // those from 10 to 29 are completed, and still trophy 11 must not come.
             career().finalEvent = 99;
             for (int32_t e = 10; e < career().eventCount; ++e) {
                 complete(e);
             }
         },
         {7, 8}},
        {"goals that name no event",
         [&] {
             // One number below the range, the first past its end and one far beyond. Event 0 is
             // completed to show that -1 is not taken for it. The main line is completed too, but
             // trophy 11 also needs the goals, so nothing is awarded.
             career().goalEvents = {-1, 30, 1000};
             complete(0);
             for (int32_t e = 10; e < 20; ++e) {
                 complete(e);
             }
         },
         {}},
        {"without a career only the track trophies",
         [&] {
             career().carsBought = 5;
             career().ownedCars.fill(1);
             complete(2);
             std::ranges::for_each(tracks, [](auto& r) { r.bestTime = 5; });
             // Comes last because career() and complete() need the career to exist. What they set
             // up would earn trophies 0, 5 and 9, and all of it goes with the career.
             app().career.reset();
         },
         {10, 13}},
        {"a trophy once awarded stays", [&] { core::getSettings().unlockFlags[5] = 1; }, {5}},
    };
    for (const Case& c : cases) {
        // The order matters: a clean state, then the case's changes, then the rules. It also makes
        // a new career after the case that removed it.
        freshProgress();
        c.arrange();
        menus::updateTrophies(app());
        EXPECT_EQ(awarded(), c.want) << c.what;
    }
    // Trophies 1 to 3 are never awarded, whatever the player does.
    career().carsBought = 32;
    // The last case of the table ran freshProgress, so there is a career to fill here and the race
    // mode is 0.
    career().ownedCars.fill(1);
    std::ranges::for_each(tracks, [](auto& r) {
        r.bestTime = 5;
        r.unlocked = 1;
    });
    wins().fill(1);
    std::ranges::for_each(career().events, [](auto& e) { e.flags |= menus::kEventCompleted; });
    // Booking a race applies the trophy rules by itself, with no call to updateTrophies. First
    // place in mode 0 adds the single win, but without a player car it is not a clean one.
    menus::bookRaceResults(app(), {600, 1, nullptr});
    EXPECT_EQ(awarded(), (Set{0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST_F(ResultsTest, TheItemsFollowTheRaceModeAndStandAboveTheBottom) {
    struct Case {
        int32_t mode;
        bool completed;
        std::vector<core::TextId> want;
    };
    // Mode 3 and a career event not yet completed lack the middle item, 459. A completed event has
    // no items at all, and is left by a touch as the next test shows.
    const Case cases[] = {
        {0, false, {458, 459, 460}},
        {1, false, {458, 459, 460}},
        {2, false, {458, 459, 460}},
        {3, false, {458, 460}},
        {menus::kCareerRaceMode, false, {458, 460}},
        {menus::kCareerRaceMode, true, {}},
    };
    career().selectedEvent = 5;
    for (const Case& c : cases) {
        app().raceSetup.raceMode = c.mode;
        career().events[5].flags = c.completed ? menus::kEventCompleted : 0;
        menus::MenuScreen* results = openResults(0, 2);
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(itemLabels(), c.want) << "mode " << c.mode;
        EXPECT_EQ(results->titleTextId, 395);
        EXPECT_EQ(results->firstRowY, core::display().gameHeight - 130);
    }
    // Done last, since the new orientation holds for what follows in the test. Upright, the first
    // row stands 150 above the bottom instead of 130.
    setOrientation(4);
    app().raceSetup.raceMode = 0;
    EXPECT_EQ(openResults(0, 2)->firstRowY, core::display().gameHeight - 150) << "upright";
}

TEST_F(ResultsTest, ACompletedCareerEventGoesOnWithATouchAnywhereAfterTheBlink) {
    app().raceSetup.raceMode = menus::kCareerRaceMode;
    career().selectedEvent = 5;
    complete(5);
    menus::MenuScreen* results = openResults(0, 1);
    core::dispatchPenDown(10, 10);
    ticks(1);
    core::dispatchPenUp(10, 10);
    // The choice is made by the release itself, before another update has run.
    EXPECT_EQ(results->chosenId, menus::kResultsContinue);
    // Twelve updates still show the results and the thirteenth leaves, so both sides of the delay
    // are checked.
    ticks(12);
    EXPECT_EQ(top(), results);
    ticks(1);
    EXPECT_NE(dynamic_cast<core::BootLoadingState*>(top()), nullptr) << "back to the menus";
    EXPECT_EQ(app().returnToCareer, 1) << "which open the career hub";
}

TEST_F(ResultsTest, EachChoiceLeavesTheRaceItsWay) {
    struct Case {
        const char* what;
        int32_t mode;
        core::TextId item;
        bool wantMenus;
    };
    const Case cases[] = {
        {"restart", 0, menus::kResultsRestart, false},
        {"replay", 0, menus::kResultsReplay, false},
        {"back", 0, menus::kResultsBack, true},
        {"restart a career event", menus::kCareerRaceMode, menus::kResultsRestart, false},
    };
    career().selectedEvent = 5;
    // Laps that differ from the set-up's 1, so that a restart which reads the event again shows up
    // as 4.
    career().events[5].laps = 4;
    career().events[5].opponents = 6;
    for (const Case& c : cases) {
        app().raceSetup.raceMode = c.mode;
        app().raceSetup.raceLaps = 1;
        app().returnToCareer = 0;
        menus::MenuScreen* results = openResults(300, 2);
        tapItem(c.item);
        ticks(1);
        EXPECT_EQ(results->chosenId, c.item) << c.what;
        // With the update above and the one below this makes 13 in all.
        ticks(11);
        ASSERT_EQ(top(), results) << c.what;
        ticks(1);
        // A BootLoadingState is a LoadingState as well, which is why the next check but one holds
        // in all cases. The narrower cast is what tells the way to the menus from a new race.
        const bool menusNext = dynamic_cast<core::BootLoadingState*>(top()) != nullptr;
        EXPECT_EQ(menusNext, c.wantMenus) << c.what;
        EXPECT_EQ(dynamic_cast<core::LoadingState*>(top()) != nullptr, true) << c.what;
        EXPECT_EQ(app().raceSetup.replayPlayback, c.item == menus::kResultsReplay) << c.what;
        EXPECT_EQ(app().raceSetup.raceLaps, c.mode == menus::kCareerRaceMode ? 4 : 1)
            << c.what << ": a career restart sets its event up again";
        EXPECT_EQ(app().returnToCareer, 0) << c.what;
        // Cleared by hand, because neither openResults nor the set-up of the next case does it and
        // the replay's flag would carry over.
        app().raceSetup.replayPlayback = false;
    }
}

TEST_F(ResultsTest, CommandsCountOnlyForShownItemsWhileChoicesAreTaken) {
    app().raceSetup.raceMode = 3;
    menus::MenuScreen* results = openResults(0, 2);
    // Mode 3 shows two items, regions 0 and 1, so 2 is the first number past the end. A region
    // without an item must neither choose anything nor start the leave.
    for (const int32_t region : {-1, 2, 5, 1000}) {
        results->onCommand(region, 0);
        EXPECT_EQ(results->phase, menus::kPhaseRunning) << region;
        EXPECT_EQ(results->chosenId, -1) << region;
    }
    results->onCommand(1, 0);
    EXPECT_EQ(results->chosenId, menus::kResultsBack);
    EXPECT_EQ(results->focus, 1);
    // Region 0 is a shown item and would count if nothing had been chosen yet.
    results->onCommand(0, 0);
    EXPECT_EQ(results->chosenId, menus::kResultsBack) << "one choice at a time";
    EXPECT_EQ(results->leaveDelay, menus::kLeaveDelay);
}

TEST_F(ResultsTest, TheRaceBelowKeepsRunningAndShowsThrough) {
    std::vector<std::string> log;
    auto* race = new testing_support::LoggingState(app(), log, "race");
    openResults(0, 2, race);
    // Opening the results already ran one update, whose entries would otherwise come before the
    // two counted here.
    log.clear();
    ticks(2);
    EXPECT_EQ(log, (std::vector<std::string>{"race.update", "race.draw", "race.update", "race.draw"}));
    app().states.clearStates();  // the race's log ends with this test
}

}  // namespace

// The career's rules: unlocking, completing, months, levels, prizes, cars
// and rewards, and the texts of events.

#include "menus/career_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/random.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "menus/career_fixture.h"
#include "menus/career_texts.h"

namespace {

using menus::Career;
using menus_testing::command;
using menus_testing::eventOfKind;
using menus_testing::libraryText;
using menus_testing::raceEvent;
using menus_testing::record;
using menus_testing::ScriptSc;

constexpr uint32_t kOpen = menus::kEventOpen;
constexpr uint32_t kCompleted = menus::kEventCompleted;

ScriptSc race(char type = 0, std::vector<packbuild::ScriptCommand> more = {}) {
    more.insert(more.begin(), raceEvent(3100));
    return record(more, type);
}

ScriptSc round(int32_t series, int32_t track = 273) {
    return record({eventOfKind(2, series), command(402, {libraryText(track), 2, 5})});
}

ScriptSc notice() {
    // Kind 1 is open from command 400 alone, without a 403.
    return record({eventOfKind(1)});
}

class CareerRulesTest : public menus_testing::CareerFixture {
protected:
    // Events 0 to 2, the main line from 3 with a round of the Bronze Cup
    // (fixed prize) at 5 and 6, and the final event at 7.
    Career& mainLine() {
        // Event 4 needs car 3, which a new career does not own, so it serves below as an event
        // whose requirements are not met.
        return loadCareer(
            {race(), race(), race(), race('P'), race(0, {command(418, {1217 + 3})}), round(85), round(85), race('c')});
    }
};

TEST_F(CareerRulesTest, CompletingAnEventCountsItAndTheFinalEventCountsThree) {
    Career& c = mainLine();
    menus::completeCareerEvent(c, 4);
    EXPECT_EQ(c.completedCount, 1);
    EXPECT_EQ(c.events[4].flags & (kOpen | kCompleted), kCompleted);
    EXPECT_EQ(c.currentEvent, 3) << "a race of the main line opens nothing";
    menus::completeCareerEvent(c, 7);
    EXPECT_EQ(c.completedCount, 4);
}

TEST_F(CareerRulesTest, EventTwoOpensTheMainLineOrTheFinalEventInItsPlace) {
    Career& c = mainLine();
    // Marked as seen so that the exact comparison below shows that opening an event clears the
    // mark again.
    c.events[3].flags |= menus::kEventSeen;
    menus::completeCareerEvent(c, 2);
    EXPECT_EQ(c.events[3].flags, menus::kEventRace | menus::kEventNew | kOpen);
    EXPECT_EQ(c.currentEvent, 4);

    // Event 4 wants a car the player does not own: the final event opens
    // in its place, with its date.
    c.events[4].day = 9;
    c.events[4].month = 3;
    // Completed beforehand, to show that opening the final event clears that mark.
    c.events[7].flags |= kCompleted;
    menus::completeCareerEvent(c, 2);
    EXPECT_EQ(c.events[4].flags & kOpen, 0u);
    EXPECT_EQ(c.events[7].flags & (kOpen | kCompleted | 0xD0), kOpen | 0xD0);
    EXPECT_EQ(c.events[7].day, 9);
    EXPECT_EQ(c.events[7].month, 3);
    // The main line moves past event 4 although the final event was opened in its place.
    EXPECT_EQ(c.currentEvent, 5);
}

TEST_F(CareerRulesTest, ARoundOpensTheMainLineOnlyWhileALaterRoundWaits) {
    Career& c = mainLine();
    // A new career has this row unlocked, so it is locked here to make the unlock visible. Track
    // text 273 belongs to row 2.
    menus::trackTable()[2].unlocked = 0;
    menus::unlockCareerEvent(c, 5);
    EXPECT_EQ(c.lastChampionshipEvent, 5);
    // Round 6 still waits behind round 5, so this completion also opens event 3 of the main line
    // and moves currentEvent from 3 to 4.
    menus::completeCareerEvent(c, 5);
    EXPECT_EQ(menus::championshipTable()[0].wins, 1);
    EXPECT_EQ(menus::trackTable()[2].unlocked, 1) << "the round's track";
    EXPECT_EQ(c.currentEvent, 4);
    EXPECT_NE(c.events[3].flags & kOpen, 0u);

    menus::unlockCareerEvent(c, 6);
    menus::completeCareerEvent(c, 6);
    EXPECT_EQ(menus::championshipTable()[0].wins, 2);
    EXPECT_EQ(c.currentEvent, 4) << "no round after the last";
}

TEST_F(CareerRulesTest, TheLevelRisesOneStepAtATime) {
    struct Case {
        int32_t level, completed, levelAfter;
    };
    // A completion raises level L when at least 20 times L events were counted before it: 80 for
    // level 4. A count of 60 at level 1 would do for more than one step, yet the level becomes 2,
    // and at level 5 even 200 changes nothing.
    const Case cases[] = {{1, 19, 1}, {1, 20, 2}, {1, 60, 2}, {4, 79, 4}, {4, 80, 5}, {5, 200, 5}};
    for (const Case& k : cases) {
        Career& c = mainLine();
        c.level = k.level;
        c.levelUpPending = 0;
        c.completedCount = k.completed;
        menus::completeCareerEvent(c, 4);
        EXPECT_EQ(c.level, k.levelAfter) << k.level << " with " << k.completed;
        EXPECT_EQ(c.levelUpPending, k.levelAfter != k.level ? 1 : 0);
    }
}

TEST_F(CareerRulesTest, RacesPayByPlaceOrForCompletion) {
    Career& c = loadCareer({race(0, {command(402, {libraryText(273), 2, 3})}), race()});
    c.selectedEvent = 0;
    // The index is the place. 0 and 9 lie outside the paid places 1 to 8, and a place beyond the
    // field of four cars is still paid.
    const int32_t prizes[] = {0, 25000, 15000, 10000, 7500, 5000, 3000, 2000, 1000, 0};
    for (int32_t place = 0; place <= 9; ++place) {
        EXPECT_EQ(menus::prizeForPosition(c, place), prizes[place]) << place;
    }
    c.selectedEvent = 1;  // alone on the track
    EXPECT_EQ(menus::prizeForPosition(c, 1), 0);
    // Without opponents the place does not matter: the race pays nothing until it is completed and
    // 10000 afterwards, even for place 5.
    c.events[1].flags |= kCompleted;
    EXPECT_EQ(menus::prizeForPosition(c, 5), 10000);
    c.selectedEvent = 7;
    EXPECT_EQ(menus::prizeForPosition(c, 1), 0);
}

TEST_F(CareerRulesTest, SellingACarMovesThePlayerToTheLowestOwnedCar) {
    Career& c = mainLine();
    // A new career already owns car 7, so cars 3, 7 and 12 are owned before the sale.
    c.ownedCars[12] = c.ownedCars[3] = 1;
    c.currentCar = 12;
    ASSERT_TRUE(menus::sellCar(c, 12));
    EXPECT_EQ(c.money, 50000 + 220000);
    EXPECT_EQ(c.currentCar, 3);
    EXPECT_EQ(app().raceSetup.raceCar[0], 3);
    // Car 7 is not the current one, so selling it changes the money but not the car.
    ASSERT_TRUE(menus::sellCar(c, 7));
    EXPECT_EQ(c.currentCar, 3);
    // bounded: never the last car, nor one not owned
    for (const int32_t car : {3, 12, 20, -1, 32}) {
        EXPECT_FALSE(menus::sellCar(c, car)) << car;
    }
    EXPECT_EQ(c.ownedCars[3], 1);
    EXPECT_EQ(c.money, 50000 + 220000 + 100000);
}

TEST_F(CareerRulesTest, ARaceResultUnlocksTheRewardsOfItsTrack) {
    // On a rewarding track a podium gives the car and moves the state from 0 to 1, a second one
    // gives the track and moves it to 2, and a win gives both at once. Message 317 goes with a
    // reward given now, 318 with one that is not given now and 321 with a track still to be won. A
    // text of -2 stands for no place among the first three, -1 for a track without rewards. Two
    // players unlock nothing.
    struct Case {
        const char* what;
        int32_t row, state, place;
        bool twoPlayer, carHad, trackHad;
        int32_t carText, carMessage, trackText, trackMessage, stateAfter;
        bool carUnlocked, trackUnlocked;
    };
    // Row 0 rewards car 0 and the track of row 4; row 4 rewards nothing.
    const Case cases[] = {
        {"win", 0, 0, 1, false, false, false, 328, 317, 278, 317, 2, true, true},
        {"podium", 0, 0, 2, false, false, false, 328, 317, 278, 321, 1, true, false},
        {"podium after the car", 0, 1, 3, false, false, false, 328, 318, 278, 317, 2, false, true},
        {"all won", 0, 2, 1, false, false, false, 328, 318, 278, 318, 2, false, false},
        {"fourth", 0, 0, 4, false, false, false, -2, 999, -2, 999, 0, false, false},
        {"no place", 0, 0, 0, false, false, false, -2, 999, -2, 999, 0, false, false},
        {"two players", 0, 0, 1, true, false, false, 328, 318, 278, 318, 2, false, false},
        {"car had", 0, 0, 1, false, true, false, 328, 318, 278, 317, 2, true, true},
        {"track had", 0, 0, 1, false, false, true, 328, 317, 278, 318, 2, true, true},
        {"no reward, win", 4, 0, 1, false, false, false, -1, 319, -1, 999, 0, false, false},
        {"no reward, podium", 4, 0, 3, false, false, false, -1, 320, -1, 999, 0, false, false},
        // bounded: a stored state of 1 on a track without rewards unlocks no car 65207
        {"no reward after the car", 4, 1, 2, false, false, false, -1, 318, -1, 317, 2, false, false},
    };
    Career& c = mainLine();
    for (const Case& k : cases) {
        // Each case starts from fresh tables, and its own values have to be written after the
        // reset, which would undo them. The car unlocks are held by the application and are
        // cleared separately.
        menus::resetCareerTables();
        app().carUnlocked.fill(0);
        app().carUnlocked[0] = k.carHad ? 1 : 0;
        menus::trackTable()[4].unlocked = k.trackHad ? 1 : 0;
        menus::trackInfoTable()[k.row].rewardState = static_cast<uint16_t>(k.state);
        app().raceSetup.twoPlayerRace = k.twoPlayer;
        // Neither 0 nor 999 is a real result here, so a message left untouched shows as 999 and a
        // text that was not set shows as 0.
        menus::TrackResultTexts texts{0, 999, 0, 999};
        menus::trackResultTexts(c, k.row, k.place, texts);
        EXPECT_EQ(texts.carText, k.carText) << k.what;
        EXPECT_EQ(texts.carMessage, k.carMessage) << k.what;
        EXPECT_EQ(texts.trackText, k.trackText) << k.what;
        EXPECT_EQ(texts.trackMessage, k.trackMessage) << k.what;
        EXPECT_EQ(menus::trackInfoTable()[k.row].rewardState, k.stateAfter) << k.what;
        EXPECT_EQ(app().carUnlocked[0] != 0, k.carUnlocked) << k.what;
        EXPECT_EQ(menus::trackTable()[4].unlocked != 0, k.trackUnlocked) << k.what;
    }
    menus::TrackResultTexts outside;
    // Row 8 is outside the tracks and is answered like a place that earns nothing.
    menus::trackResultTexts(c, 8, 1, outside);
    EXPECT_EQ(outside.carText, -2);
}

TEST_F(CareerRulesTest, StartingAnEventSetsTheRaceUp) {
    Career& c = loadCareer({race(0, {command(402, {libraryText(276), 4, 6})}),
                            race(0, {command(402, {libraryText(281), 2, 1})}),
                            record({eventOfKind(1), command(402, {libraryText(280), 1, 0})}), race()});
    c.currentCar = 9;
    c.introStage = 3;
    menus::startCareerEvent(c, 0, false, false);
    const core::RaceSetup& setup = app().raceSetup;
    EXPECT_EQ(c.selectedEvent, 0);
    EXPECT_EQ(setup.raceTrack, 4);
    EXPECT_EQ(setup.raceLaps, 4);
    EXPECT_EQ(setup.opponentCount, 6);
    EXPECT_EQ(setup.raceMode, 10);
    EXPECT_EQ(setup.raceCar[0], 9);
    EXPECT_EQ(c.introStage, 4);
    EXPECT_EQ(c.completedCount, 0);

    // A group's track is drawn with one step of the cosmetic stream.
    base::uiRandom().seed = 1234;
    // The copy is taken before the start and drawn from by hand. It foretells the drawn track, and
    // equal seeds afterwards show that the start took exactly one step from the shared stream.
    base::RandomStream copy = base::uiRandom();
    const int32_t drawn = menus::randomTrackText(281, copy.next());
    c.introStage = 1;
    menus::startCareerEvent(c, 1, false, false);
    EXPECT_EQ(setup.raceTrack, menus::trackIdOfText(drawn));
    EXPECT_EQ(base::uiRandom().seed, copy.seed);
    EXPECT_EQ(c.introStage, 4) << "event 1 begins the career proper";
    app().raceSetup.raceTrack = 7;
    menus::startCareerEvent(c, 1, false, true);
    EXPECT_EQ(setup.raceTrack, 7) << "a drawn track is not taken when the track is kept";

    menus::startCareerEvent(c, 2, false, false);
    EXPECT_EQ(c.completedCount, 1) << "an open notice counts when started";
    EXPECT_TRUE(setup.raceTrack == 5 || setup.raceTrack == 1);

    // bounded: a track text of no row, and an index of no event, change nothing
    c.events[3].trackText = 300;
    app().raceSetup.raceTrack = 6;
    menus::startCareerEvent(c, 3, false, false);
    EXPECT_EQ(setup.raceTrack, 6);
    EXPECT_EQ(c.selectedEvent, 3);
    // The indices -1 and 4 lie just outside the four events. They are started with the race asked
    // for, so the empty state stack below shows that a missing event pushes nothing.
    for (const int32_t missing : {-1, 4, 99}) {
        menus::startCareerEvent(c, missing, true, false);
        EXPECT_EQ(c.selectedEvent, 3);
    }
    EXPECT_TRUE(app().states.empty());
}

TEST_F(CareerRulesTest, GoingToTheRaceChoosesAnAllowedCarAndLoadsTheRace) {
    Career& c = loadCareer(
        {race(0, {command(418, {1217 + 9}), command(418, {1217 + 3})}), race(0, {command(418, {1217 + 20})}), race()});
    menus::startCareerEvent(c, 0, true, false);
    EXPECT_EQ(c.currentCar, 7) << "with one car there is nothing to choose";
    // Car 7 is not on the event's list, yet the race is loaded: the start tries to choose a
    // suitable car but does not refuse the race for want of one.
    ASSERT_EQ(app().states.size(), 1);
    EXPECT_NE(dynamic_cast<core::LoadingState*>(app().states.top()), nullptr);

    // Cars 3, 7 and 9 are owned now. Car 9 comes first in the event's list, but the start picks 3.
    c.ownedCars[9] = c.ownedCars[3] = 1;
    menus::startCareerEvent(c, 0, true, false);
    EXPECT_EQ(c.currentCar, 3);
    EXPECT_EQ(app().raceSetup.raceCar[0], 3);
    EXPECT_EQ(app().states.size(), 1);
    menus::startCareerEvent(c, 1, true, false);
    EXPECT_EQ(c.currentCar, 3) << "no owned car is allowed: the car stays";
    menus::startCareerEvent(c, 2, true, false);
    EXPECT_EQ(c.currentCar, 3) << "any car";
}

TEST_F(CareerRulesTest, ARaceIsBookedOnce) {
    Career& c = mainLine();
    c.selectedEvent = 4;
    c.introStage = 4;
    menus::finishCareerRace(c);
    EXPECT_EQ(c.introStage, 5);
    EXPECT_EQ(c.completedCount, 1);
    EXPECT_EQ(c.raceFinished, 1);
    // raceFinished is 1 by now, so this call books nothing; otherwise one race could be counted
    // twice.
    menus::finishCareerRace(c);
    EXPECT_EQ(c.completedCount, 1);
    // Cleared by hand, as startCareerEvent does for the next race. A booked race moves the
    // introduction on by one, from 4 to 6, where it stays.
    c.raceFinished = 0;
    menus::finishCareerRace(c);
    EXPECT_EQ(c.introStage, 6);
    c.raceFinished = 0;
    menus::finishCareerRace(c);
    EXPECT_EQ(c.introStage, 6);
}

TEST_F(CareerRulesTest, TheMonthTurnsWhenTheMainLineIsUsedUp) {
    Career& c = loadCareer({race(), race(), race(), race('P'), notice(), round(96), round(96), race('c')});
    c.month = 12;
    // The main line stands at the final event, event 7, so nothing between the first event and the
    // final one is left to open.
    c.currentEvent = 7;
    menus::unlockNextChampionship(c);
    EXPECT_NE(c.events[5].flags & kOpen, 0u);
    EXPECT_EQ(c.lastChampionshipEvent, 5);
    // Month 12 is followed by 1. The notice takes the new month, and the main line goes back to
    // its first event, 3.
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.events[4].month, 1);
    EXPECT_EQ(c.currentEvent, 3);
    // The main line now stands at 3 and is not used up, so this opens the next round but leaves
    // the month alone.
    menus::unlockNextChampionship(c);
    EXPECT_EQ(c.lastChampionshipEvent, 6);
    EXPECT_EQ(c.month, 1);
}

TEST_F(CareerRulesTest, AChampionshipRoundOpensOnlyWhenNothingElseWaits) {
    // bounded: without 'P' and 'c' records, firstEvent - 1 and finalEvent
    // name no event, which is not open.
    Career& c = loadCareer({race(), race(), race(), round(87), notice(), round(87)});
    // Event 0 plays the part of the latest round, and while it is open no further round may be
    // opened.
    c.lastChampionshipEvent = 0;
    c.events[0].flags |= kOpen;
    menus::ensureOpenChampionship(c);
    EXPECT_EQ(c.events[3].flags & kOpen, 0u);
    c.events[0].flags &= ~kOpen;

    c.events[4].flags |= menus::kEventOffer | menus::kEventOfferPending | menus::kEventSeen;
    menus::ensureOpenChampionship(c);
    EXPECT_EQ(c.events[3].flags & kOpen, 0u) << "an offer waits for its answer";
    c.events[4].flags &= ~(menus::kEventOfferPending | kOpen);

    menus::ensureOpenChampionship(c);
    EXPECT_NE(c.events[3].flags & kOpen, 0u);
    menus::ensureOpenChampionship(c);
    EXPECT_EQ(c.events[5].flags & kOpen, 0u) << "the open round waits";
}

TEST_F(CareerRulesTest, ListsCountsAndTheCompletionPercentage) {
    Career& c = loadCareer({race(), race(), race(), race('P'), race(), notice(), round(85), round(95),
                            record({eventOfKind(3)}), race(), race(), race(), race(), race('c'), race()});
    // Open and new: 1, 4, 8 (uncounted); an open notice seen: 5; completed
    // and open again on the main line: 10; completed before it: 2.
    for (const int32_t e : {1, 4, 8, 10}) {
        c.events[e].flags |= kOpen;
    }
    c.events[5].flags |= menus::kEventSeen;
    c.events[10].flags |= kCompleted;
    c.events[2].flags |= kCompleted | kOpen;
    // The mask asks for either flag, not both: 1, 4, 8 and 10 are races and 5 has been seen. Event
    // 2 is open but was completed ahead of the main line, so neither the count nor the list below
    // has it.
    EXPECT_EQ(menus::countEvents(c, menus::kEventRace | menus::kEventSeen), 5);
    EXPECT_EQ(menus::listOpenEvents(c), (std::vector<int32_t>{10, 8, 5, 4, 1}));
    EXPECT_EQ(menus::listNoticeEvents(c), (std::vector<int32_t>{5}));
    // 15 events, one uncounted, eleven fixed: 2 completed of 3.
    EXPECT_EQ(menus::careerCompletionPercent(c), 66);
    // Two of three is 66.7, cut down to 66. Were notices counted, this completion would raise the
    // result to 100.
    c.events[5].flags |= kCompleted;
    EXPECT_EQ(menus::careerCompletionPercent(c), 66) << "notices are not counted";

    c.events[7].flags |= kOpen;
    EXPECT_EQ(menus::openEventOfChampionship(c, 1), 7);
    EXPECT_EQ(menus::openEventOfChampionship(c, 0), -1);
    // The search begins after the index given: behind 6 lies 7, behind 7 there is no round, and a
    // start far below 0 finds the first round, 6.
    EXPECT_EQ(menus::nextChampionshipEvent(c, 6), 7);
    EXPECT_EQ(menus::nextChampionshipEvent(c, 7), -1);
    EXPECT_EQ(menus::nextChampionshipEvent(c, -50), 6);
    EXPECT_EQ(menus::championshipOfEvent(c, 7), 1);
    EXPECT_EQ(menus::championshipOfEvent(c, 3), -1);
    // The second argument of the two calls splits the awards: 1 covers championships 0 and 4, and
    // 0 covers championship 1.
    c.championshipAwarded[0] = c.championshipAwarded[1] = c.championshipAwarded[4] = 1;
    EXPECT_EQ(menus::countChampionshipWins(c, 1), 2);
    EXPECT_EQ(menus::listChampionshipWins(c, 0), (std::vector<int32_t>{1}));

    // Two events are fewer than the eleven that are left out, so the total would fall below zero;
    // the answer is then 0.
    Career& few = loadCareer({race(), race()});
    EXPECT_EQ(menus::careerCompletionPercent(few), 0);
}

TEST_F(CareerRulesTest, CarsAllowedAndRequirementsMet) {
    Career& c = loadCareer({race(0, {command(418, {1217 + 9}), command(417, {2})}), race()});
    EXPECT_FALSE(menus::meetsEventRequirements(c, 0));
    // Owning an allowed car is not enough while fewer than two events are counted; both
    // requirements have to hold.
    c.ownedCars[9] = 1;
    EXPECT_FALSE(menus::meetsEventRequirements(c, 0));
    c.completedCount = 2;
    EXPECT_TRUE(menus::meetsEventRequirements(c, 0));
    EXPECT_TRUE(menus::isCarAllowedForEvent(c, 9, 0));
    EXPECT_FALSE(menus::isCarAllowedForEvent(c, 7, 0));
    EXPECT_TRUE(menus::isCarAllowedForEvent(c, 20, 1)) << "any car";
    EXPECT_FALSE(menus::isCarAllowedForEvent(c, 40, 1));
    EXPECT_FALSE(menus::meetsEventRequirements(c, 5));
    EXPECT_FALSE(menus::isCarLocked(app(), 7));
    EXPECT_TRUE(menus::isCarLocked(app(), 8));
    EXPECT_TRUE(menus::isCarLocked(app(), 32));
    app().raceSetup.twoPlayerRace = true;
    EXPECT_FALSE(menus::isCarLocked(app(), 8));
    EXPECT_EQ(menus::countOwnedCars(c), 2);
}

TEST_F(CareerRulesTest, TheMainLineUsedUpOpensNothing) {
    // bounded: the current event one past the last opens nothing until the
    // month turns
    Career& c = mainLine();
    c.currentEvent = c.eventCount;
    menus::completeCareerEvent(c, 2);
    EXPECT_EQ(c.currentEvent, c.eventCount);
    // The final event is not opened as a substitute either, though it steps in when the current
    // event's requirements are not met.
    EXPECT_EQ(c.events[7].flags & kOpen, 0u);
    // A round of no championship counts no win.
    Career& other = loadCareer({race(), race(), race(), round(90), round(90)});
    menus::completeCareerEvent(other, 3);
    for (const menus::Championship& row : menus::championshipTable()) {
        EXPECT_EQ(row.wins, 0);
    }
}

TEST_F(CareerRulesTest, AChampionshipIsAwardedOnceWithItsMessage) {
    // The prize text has more conversions than it gets arguments, and the spare ones must come out
    // as written.
    useTexts({{422, "You won the %s prize! %d %s"}, {423, "Ranked: %s"}, {85, "Bronze Cup"}, {95, "Bronze Trophy"}});
    Career& c = mainLine();
    menus::awardChampionship(c, 0);
    EXPECT_STREQ(c.message.data(), "You won the Bronze Cup prize! %d %s");
    EXPECT_EQ(c.messagePending, 1);
    c.messagePending = 0;
    menus::awardChampionship(c, 0);
    EXPECT_EQ(c.messagePending, 0);
    menus::awardChampionship(c, 1);
    EXPECT_STREQ(c.message.data(), "Ranked: Bronze Trophy");
    // 255 is what an event holds when it awards no championship, and 10 is the first index past
    // the championships.
    for (const int32_t k : {255, -1, 10}) {
        c.messagePending = 0;
        menus::awardChampionship(c, k);
        EXPECT_EQ(c.messagePending, 0) << k;
    }
}

class CareerTextsTest : public menus_testing::CareerFixture {};

TEST_F(CareerTextsTest, ObjectivesAreWordedByType) {
    useTexts({{3200, "[%d|%s|%d]"}, {3201, "[%s|%d]"}, {1107, "km/h"}});
    // Types 1, 7 and 13 show parameter b, types 8, 9, 10 and 14 parameter a. For type 7 b is in
    // seconds, so 95 reads 01:35.00, and type 8 drops the sign of -140 and adds the unit. Types 0
    // and 5 pass nothing, so their format stays as it is.
    struct Case {
        int16_t type, a, b;
        int32_t format;
        const char* text;
    };
    // A conversion that gets no argument of its kind is shown as it stands.
    const Case cases[] = {
        {1, 4, 2, 3200, "[2|%s|%d]"},        {13, 4, 3, 3200, "[3|%s|%d]"}, {7, 0, 95, 3201, "[01:35.00|%d]"},
        {8, -140, 0, 3200, "[140|km/h|%d]"}, {9, 6, 0, 3200, "[6|%s|%d]"},  {10, 2500, 0, 3200, "[2500|%s|%d]"},
        {14, 7, 0, 3200, "[7|%s|%d]"},       {5, 1, 1, 3200, "[%d|%s|%d]"}, {0, 1, 1, 3201, "[%s|%d]"},
    };
    std::vector<ScriptSc> records;
    for (const Case& k : cases) {
        records.push_back(
            record({command(400, {0, 0, 1, k.type, 0, 0}), command(415, {libraryText(k.format), k.a, k.b})}));
    }
    records.push_back(race());
    // Pack text 0 counts as no objective, although a command has set it.
    records.push_back(race(0, {command(415, {libraryText(0)})}));
    Career& c = loadCareer(records);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const char* objective = menus::formatEventObjective(c, static_cast<int32_t>(i));
        ASSERT_NE(objective, nullptr) << i;
        EXPECT_STREQ(objective, cases[i].text) << "type " << cases[i].type;
    }
    EXPECT_EQ(menus::formatEventObjective(c, 9), nullptr) << "no objective text";
    EXPECT_EQ(menus::formatEventObjective(c, 10), nullptr) << "objective text 0";
    EXPECT_EQ(menus::formatEventObjective(c, 11), nullptr) << "no event";
}

TEST_F(CareerTextsTest, DescriptionsNameThePlayerAndTheEventBefore) {
    useTexts(
        {{3100, "First"}, {3101, "Second"}, {3300, "%s, after %s: %s %d"}, {697, "Hello %s %s"}, {3301, "Plain %d"}});
    // Event 1 is an offer, whose description takes two names. Event 2 uses text 697, which takes
    // the player's name alone, and event 3 has a text that takes nothing.
    Career& c = loadCareer(
        {race(),
         record({raceEvent(3101), command(404), command(400, {libraryText(3101), libraryText(3300), 0, 0, 0, 1})}),
         record({command(400, {0, libraryText(697), 1, 0, 0, 0})}),
         record({command(400, {0, libraryText(3301), 1, 0, 0, 0})})});
    std::strcpy(c.playerName.data(), "ANN");
    // The second name is taken from the event before currentEvent: 1 gives event 0, "First". With
    // currentEvent at 0 further down the name is empty, although the event described is still 1.
    c.currentEvent = 1;
    EXPECT_STREQ(menus::formatEventDescription(c, 1), "ANN, after First: %s %d");
    // bounded: before the main line has begun there is no event before it
    c.currentEvent = 0;
    EXPECT_STREQ(menus::formatEventDescription(c, 1), "ANN, after : %s %d");
    EXPECT_STREQ(menus::formatEventDescription(c, 2), "Hello ANN %s");
    EXPECT_STREQ(menus::formatEventDescription(c, 3), "Plain %d") << "not a format: shown as it stands";
    EXPECT_STREQ(menus::eventNameText(c, 1), "Second");
    EXPECT_STREQ(menus::eventNameText(c, 9), "");
}

TEST_F(CareerTextsTest, TheCarListIsJoinedAndBounded) {
    std::vector<std::pair<int32_t, std::string>> names = {{19, "Any car"}};
    for (int32_t car = 0; car < 32; ++car) {
        // The dots lengthen the names: all 32 joined with ", " come to 884 characters, which has
        // to be more than careerText holds for the cut to show.
        names.push_back({328 + car, "Car " + std::to_string(car) + std::string(20, '.')});
    }
    useTexts(names);
    std::vector<packbuild::ScriptCommand> all = {raceEvent(3100)};
    for (int16_t car = 31; car >= 0; --car) {
        all.push_back(command(418, {static_cast<int16_t>(1217 + car)}));
    }
    Career& c = loadCareer({race(0, {command(418, {1217 + 4}), command(418, {1217 + 2})}), record(all), race()});
    EXPECT_EQ(std::string(menus::eventCarListText(c, 0)),
              "Car 4" + std::string(20, '.') + ", Car 2" + std::string(20, '.'));
    const std::string full = menus::eventCarListText(c, 1);
    // The list is cut to fill the buffer, less one character for the terminator, and still begins
    // with the first car.
    EXPECT_EQ(full.size(), c.careerText.size() - 1);
    EXPECT_EQ(full.rfind("Car 31", 0), 0u);
    EXPECT_STREQ(menus::eventCarListText(c, 2), "Any car");
}

TEST_F(CareerTextsTest, ResultLinesOfTheIntroductionByObjective) {
    useTexts({{667, "%s %d"},
              {669, "%s %s"},
              {663, "%s %d %s"},
              {664, "%s %d"},
              {662, "%s %d %s of %d"},
              {666, "%s %d of %d"},
              {670, "L1"},
              {671, "L2"},
              {674, "hits"},
              {675, "hit"},
              {1107, "km/h"},
              {19, "None"},
              {3400, "Done"},
              {3401, "Missed"}});
    const int16_t types[] = {1, 7, 8, 10, 13, 14, 5};
    std::vector<ScriptSc> records;
    for (const int16_t type : types) {
        // The parameters 9 and 4 are the targets shown after "of": 4 for type 13 and 9 for type
        // 14. The two result texts are what type 5, which has no wording of its own here, shows
        // instead.
        records.push_back(record({command(400, {0, 0, 1, type, 0, 0}), command(405, {9, 4}),
                                  command(409, {0, libraryText(3400), libraryText(3401)})}));
    }
    records.push_back(race('P'));
    Career& c = loadCareer(records);
    menus::RaceMeasures race;
    race.propHits = 3;
    // 15 ticks make a second, so these 1125 ticks read 01:15.00.
    race.raceTimeTicks = 15 * 75;
    // The line shows this as 270 km/h, without the sign and on another scale.
    race.topSpeed = -320;
    race.bonusPoints = 1200;
    race.contacts = 1;
    const char* withRace[] = {"L1 3", "L1 01:15.00", "L1 270 km/h", "L1 1200", "L1 1 hit of 4", "L1 3 of 9", "Done"};
    // Without a measured race the lines still show values, and the number after "of" is again the
    // event's target. A count of 1 takes the word "hit", while the 300 in the second line takes
    // "hits".
    const char* line1[] = {"L1 5", "L1 01:32:43", "L1 300 km/h", "L1 300", "L1 1 hit of 4", "L1 100 of 9", "Done"};
    const char* line2[] = {"L2 45",       "L2 03:32:43", "L2 300 km/h", "L2 300", "L2 300 hits of 4",
                           "L2 100 of 9", "Missed"};
    for (int32_t e = 0; e < 7; ++e) {
        EXPECT_STREQ(menus::formatResultLine1(c, e, &race), withRace[e]) << "type " << types[e];
        EXPECT_STREQ(menus::formatResultLine1(c, e, nullptr), line1[e]) << "type " << types[e];
        EXPECT_STREQ(menus::formatResultLine2(c, e, nullptr), line2[e]) << "type " << types[e];
    }
    EXPECT_STREQ(menus::formatResultLine1(c, 7, &race), "None") << "the main line has no result lines";
}

}  // namespace

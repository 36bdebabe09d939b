// The race tick on a demo race: the player's keys, the end rules of lap
// and elimination races, the standings window, the lap message, the end
// music's rank, the pace states and a remote player's car.

#include "race/race_tick.h"

#include <gtest/gtest.h>

#include "audio/sound_effects.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/race_load.h"
#include "race/race_pace.h"
#include "race/session_fixture.h"
#include "sim/car.h"
#include "sim/key_mask.h"

namespace {

using race_testing::RaceChoice;
using sim::Car;

// Adds to the session fixture a race that is already under way. A test that looks at the state
// before or at the start, or needs its own setup first, calls loadRace itself instead of start.
class RaceTickTest : public race_testing::SessionFixture {
protected:
    void start(const RaceChoice& choice = {}) {
        // A failed assertion returns from this helper only: the countdown is skipped, but the
        // calling test runs on.
        ASSERT_EQ(loadRace(choice), core::kRaceLoadOk);
        runCountdown();
    }
    // Laps by car index, every car over the start line.
    void setLaps(std::initializer_list<int32_t> laps) {
        // The list runs by car index, so {2, 1} gives the player two laps and car 1 one. Cars past
        // the end of the list keep the laps they had.
        int32_t i = 0;
        for (const int32_t l : laps) {
            car(i).lapsCompleted = l;
            car(i++).lapQuarter = 0;
        }
    }
};

// The key and brake functions are called directly, without a tick, so the speed and counters set
// by hand are exactly what they read. With the brake held, speed 0 gives both keys, 30 the brake
// alone and -30 the reverse alone.
TEST_F(RaceTickTest, TheHeldButtonsGiveTheKeysAndABrakeHeldAtAStandstillBothBrakeAndReverse) {
    ASSERT_EQ(loadRace(), core::kRaceLoadOk);
    Car& player = car(0);
    const struct {
        uint32_t held;
        int32_t speed;
        uint32_t keys;
    } cases[] = {
        {race::kHeldBrake, 0, sim::kKeyBrake | sim::kKeyReverse},
        {race::kHeldBrake, 30, sim::kKeyBrake},
        {race::kHeldBrake, -30, sim::kKeyReverse},
        {race::kHeldThrottle | race::kHeldLeft, 30, sim::kKeyThrottle | sim::kKeyLeft},
        {0x8 | 0x2, 30, sim::kKeyThrottle | sim::kKeyRight},  // the latch's own bits of the race areas
        {0, 30, 0},
    };
    for (const auto& c : cases) {
        // The whole mask is replaced for each row, so nothing held in one case reaches the next.
        app().keyState.heldMask = c.held;
        player.modelSpeed = c.speed;
        EXPECT_EQ(race::readPlayerKeys(race(), player), c.keys) << std::hex << c.held << std::dec << " at " << c.speed;
    }
    // A held brake squeals while rolling forward and rests the brakes' scale
    // recovery; let go, the brakes are weaker. The brake is read from the
    // keys, so a replayed reverse key holds it as well.
    race().view.sounds.clear();
    player.modelSpeed = 30;
    // Starts from a value other than 0, so that the 0 expected below shows the hold resetting the
    // counter.
    player.brakeCounter = 12;
    player.brakeScale = 100;
    race::applyBrakeHold(race(), player, sim::kKeyBrake);
    EXPECT_EQ(player.brakeCounter, 0);
    ASSERT_EQ(race().view.sounds.count(), 1);
    EXPECT_EQ(race().view.sounds[0].effect, 10);
    // An empty key set after the hold above is the release: the scale goes from 100 to 85 and the
    // held mark is cleared.
    race::applyBrakeHold(race(), player, 0);
    EXPECT_EQ(player.brakeScale, 85);
    EXPECT_EQ(player.brakeHeld, 0);
    player.brakeCounter = 7;
    race::applyBrakeHold(race(), player, sim::kKeyReverse | sim::kKeyLeft);
    EXPECT_EQ(player.brakeCounter, 0);
    EXPECT_EQ(player.brakeHeld, 1);
}

// An opponent reaching the lap count finishes alone and the race goes on. The player reaching it
// ends the race in the same tick and marks all eight cars finished, whatever their own laps.
TEST_F(RaceTickTest, ALapRaceEndsOnTheTickThePlayerCompletesItsLapsAndForgetsAnEarlierTap) {
    start({.laps = 3});
    // Set by hand, without starting the recorder, so that the end of the race can be seen to clear
    // it.
    app().raceSetup.replayRecording = true;
    car(3).lapsCompleted = 3;
    update();
    EXPECT_EQ(car(3).finished, 1) << "an opponent finishes on its own";
    EXPECT_EQ(race().view.phase, race::kPhaseRacing);
    EXPECT_EQ(car(4).finished, 0);

    // A tap made while still racing has to be dropped when the race ends; left in place, it would
    // count as the tap that the finish view waits for. The three updates at the end check that the
    // view holds.
    tapAt(100, 100);
    car(0).lapsCompleted = 3;
    update();
    EXPECT_EQ(race().view.phase, race::kPhaseFinished);
    EXPECT_EQ(app().audio.soundEffects.racePhase, race::kPhaseFinished);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(car(i).finished, 1) << i;
    }
    EXPECT_EQ(app().tap.tapX, -1);
    EXPECT_EQ(app().tap.tapY, -1);
    EXPECT_FALSE(app().raceSetup.replayRecording);
    // Which of the two plays depends on the player's rank, which is not set here, so either is
    // accepted.
    EXPECT_TRUE(app().audio.musicTrack == race::kPodiumMusic || app().audio.musicTrack == race::kEndMusic);
    update(3);
    EXPECT_EQ(race().view.phase, race::kPhaseFinished) << "the finish view waits for a new tap";
}

struct EliminationCase {
    const char* name;
    int32_t opponents;
    // Cars still in the race before the tick. It may be smaller than the field:
    // OneCarLeftEndsTheRace has four cars, of which two remain.
    int32_t remaining;
    std::vector<int32_t> laps;  // by car index; the player's first
    // The player is not flagged when last: that case has -1 here and ends the race through over
    // instead.
    int32_t eliminated;         // car index, -1 none
    bool over;
};

class EliminationTest : public RaceTickTest, public ::testing::WithParamInterface<EliminationCase> {};

// One tick judges laps set by hand. With {2, 2, 1, 0} and four cars remaining, car 3 has a lap
// less than car 2, so it is flagged, the count drops to 3 and the race goes on. With {2, 2, 1, 1}
// the last two are level and nothing changes.
TEST_P(EliminationTest, TheLastIsOutOnceTheCarBeforeItHasALapMore) {
    const EliminationCase& c = GetParam();
    start({.opponents = c.opponents, .laps = 3, .mode = race::kEliminationRace});
    race().track->carsRemaining = c.remaining;
    for (size_t i = 0; i < c.laps.size(); ++i) {
        car(static_cast<int32_t>(i)).lapsCompleted = c.laps[i];
        car(static_cast<int32_t>(i)).lapQuarter = 0;
    }
    update();
    // The bound is inclusive because car 0 is the player and the opponents are 1 to c.opponents.
    // With eliminated at -1 no index matches, so no car may carry the flag.
    for (int32_t i = 0; i <= c.opponents; ++i) {
        EXPECT_EQ((car(i).flags & sim::kCarNotRacing) != 0, i == c.eliminated) << "car " << i;
    }
    EXPECT_EQ(race().track->carsRemaining, c.remaining - (c.eliminated >= 0 ? 1 : 0));
    EXPECT_EQ(race().view.phase, c.over ? race::kPhaseFinished : race::kPhaseRacing);
}

// With two cars remaining, the last one is car 1, not car 3: its 1 lap against the player's 2
// takes it out, and one car left ends the race. The lap limit is 3 in each row, and here it must
// be passed, not just reached: alone, 3 laps race on and 4 end it. A lap race, by contrast, ends
// on reaching the count.
const EliminationCase kEliminations[] = {
    {"TheLastIsTakenOut", 3, 4, {2, 2, 1, 0}, 3, false},
    {"EqualLapsTakeNoOneOut", 3, 4, {2, 2, 1, 1}, -1, false},
    {"ThePlayerLastEndsTheRace", 3, 4, {0, 2, 2, 1}, -1, true},
    {"OneCarLeftEndsTheRace", 3, 2, {2, 1, 0, 0}, 1, true},
    {"ThePlayerPastTheLapsEndsTheRace", 3, 4, {4, 4, 1, 0}, 3, true},
    // bounded: alone, no one is eliminated; the car races its laps.
    {"AloneWithinTheLaps", 0, 1, {3}, -1, false},
    {"AlonePastTheLaps", 0, 1, {4}, -1, true},
};

INSTANTIATE_TEST_SUITE_P(Rules, EliminationTest, ::testing::ValuesIn(kEliminations),
                         [](const ::testing::TestParamInfo<EliminationCase>& info) {
                             // The names become part of the test names, so each must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// The window has three rows, so with eight cars its top row is at most 8 - 2 = 6. A window opened
// anew goes straight to the player's place, while one still showing moves a row at a time, here
// from 6 to 5 although the player jumped from eighth to third.
TEST_F(RaceTickTest, TheStandingsWindowFollowsThePlayersPlaceWithinTheField) {
    start();
    race::RaceStatistics& stats = race().statistics;
    // One place change a tick, the place set as the last standings left it.
    const auto placeChange = [&](int32_t from, int32_t to) {
        // Both places are written before the update, so the tick sees exactly one change, from the
        // first to the second.
        stats.lastPosition = from;
        car(0).racePosition = to;
        update();
    };
    race().standingsWindowTimer = 0;
    stats.placesGained = -1;
    placeChange(5, 8);
    EXPECT_EQ(race().standingsWindowTimer, 120);
    EXPECT_EQ(race().standingsWindowTop, 6) << "never below three rows from the last";
    EXPECT_EQ(stats.placesGained, -1);
    placeChange(8, 3);
    EXPECT_EQ(race().standingsWindowTimer, 110);
    EXPECT_EQ(race().standingsWindowTop, 5) << "one row toward the player";
    // Only gains are added: the fall from 5 to 8 left -1, and the climb from 8 to 3 adds 5, which
    // makes 4.
    EXPECT_EQ(stats.placesGained, 4) << "kept: counted from -1";
    race().standingsWindowTimer = 0;
    placeChange(3, 1);
    EXPECT_EQ(race().standingsWindowTop, 1) << "never above the first place";
}

// Three rows do not fit two cars: the limit from the last place would be 2 - 2 = 0, so the first
// row has to win over it.
TEST_F(RaceTickTest, WithTwoCarsTheWindowClampsToTheFirstRow) {
    start({.opponents = 1});
    race().statistics.lastPosition = 1;
    race().standingsWindowTimer = 0;
    car(0).racePosition = 2;
    update();
    EXPECT_EQ(race().standingsWindowTop, 1);
}

TEST_F(RaceTickTest, TheLapMessageCountsOneLapATickButNotTheStartLine) {
    ASSERT_EQ(loadRace(), core::kRaceLoadOk);
    update();
    EXPECT_EQ(race().lapsSeen, 0);
    EXPECT_FALSE(race().newLapFlag) << "crossing the line at the start is no lap";
    runCountdown();
    // Two laps are given at once, yet lapsSeen goes to 1 and then to 2, one for each update.
    car(0).lapsCompleted = 2;
    car(0).raceTime = 300;
    update();
    EXPECT_EQ(race().lapsSeen, 1);
    EXPECT_TRUE(race().newLapFlag);
    // Race time counts 15 ticks a second, so 300 ticks are 20000 ms. The car's time is read after
    // the update, so the check holds even if the tick has moved it on.
    EXPECT_EQ(race().lapTimeMs, car(0).raceTime * 1000 / 15);
    update();
    EXPECT_EQ(race().lapsSeen, 2);
}

// Points must exceed a limit: 10001 ranks third, 10000 gets 8, the rank without a medal. Times
// must stay under it: on track 2, 119 seconds rank first and 120 second. Only the setup's mode and
// track change between rows, so track 9 is never loaded.
TEST_F(RaceTickTest, TheEndMusicRanksByPlaceByPointsOrByTheTracksMedalTimes) {
    start({.track = 2});
    Car& player = car(0);
    const struct {
        int32_t mode;
        int32_t track;
        int32_t score;
        int32_t seconds;
        int32_t rank;
    } cases[] = {
        {race::kScoreRace, 2, 20001, 0, 1}, {race::kScoreRace, 2, 15001, 0, 2},
        {race::kScoreRace, 2, 10001, 0, 3}, {race::kScoreRace, 2, 10000, 0, 8},
        {race::kTimedRace, 2, 0, 119, 1},   {race::kTimedRace, 2, 0, 120, 2},
        {race::kTimedRace, 2, 0, 164, 3},   {race::kTimedRace, 2, 0, 165, 8},
        {race::kTimedRace, 9, 0, 10, 8},  // bounded: a track without medal times
    };
    for (const auto& c : cases) {
        app().raceSetup.raceMode = c.mode;
        app().raceSetup.raceTrack = c.track;
        player.score = c.score;
        // Seconds become ticks at 15 a second: 119 are 1785 and 120 are 1800.
        player.raceTime = c.seconds * 15;
        EXPECT_EQ(race::endRank(race()), c.rank) << c.mode << " " << c.track << " " << c.score << " " << c.seconds;
    }
    app().raceSetup.raceMode = race::kLapRace;
    player.racePosition = 4;
    EXPECT_EQ(race::endRank(race()), 4);
}

TEST_F(RaceTickTest, PaceStatesStepTowardThePlayersPlace) {
    ASSERT_EQ(loadRace(), core::kRaceLoadOk);
    // The start: section 0 once the grid's cars behind the line have had
    // their first step (a car placed behind the line is not armed before).
    update(2);
    EXPECT_EQ(race().lapSection, 0);
    for (int32_t i = 1; i < 8; ++i) {
        EXPECT_EQ(car(i).ai.paceState, 3) << i;
    }
    // Places by car index; the player third.
    const int32_t places[] = {3, 1, 2, 4, 5, 6, 7, 8};
    // Places and car indexes differ for the first three cars, so code that took one for the other
    // would promote the wrong car.
    for (int32_t i = 0; i < 8; ++i) {
        car(i).racePosition = places[i];
        car(i).ai.paceState = i == 0 ? 0 : 2;
    }
    car(3).ai.paceState = 1;  // fourth already holds state 1
    // Behind the player the search passes the fourth, already in state 1, and gives that state to
    // the next car in state 2. Ahead it works the same way with state 0, from the second to the
    // first.
    race::promoteCarBehind(race());
    EXPECT_EQ(car(4).ai.paceState, 1) << "the fifth, past the fourth";
    car(2).ai.paceState = 0;  // second already holds state 0
    race::promoteCarAhead(race());
    EXPECT_EQ(car(1).ai.paceState, 0) << "the first";
    race::promoteCarAhead(race());  // no one further ahead: nothing
    EXPECT_EQ(car(0).ai.paceState, 0) << "the player's own state is never set";
    EXPECT_EQ(car(5).ai.paceState, 2);
}

// The remote car is moved by the received velocity, added once a tick, and takes the received yaw
// as it is, while its race time still counts.
TEST_F(RaceTickTest, ARemotePlayersCarMovesByWhatItsHandsetSentAndMeetsOnlyThePlayer) {
    auto* link = new race_testing::RecordingLink();
    link->connected = true;
    // The app's link pointer owns the object from here on, so the test must not delete it. The
    // link and the two-player setup come before loadRace, so that the race is loaded with them in
    // place.
    app().link.reset(link);
    app().raceSetup.twoPlayerRace = true;
    app().linkRace.peerCount = 1;
    app().linkRace.raceStarted = true;
    ASSERT_EQ(loadRace({.opponents = 1}), core::kRaceLoadOk);
    Car& remote = car(1);
    remote.netVelocity = {12, 0, -20};
    remote.netYaw = 300;
    // Copies taken before the tick; remote is a reference and shows the moved car afterwards.
    const sim::SimVec3 before = remote.position;
    const int32_t time = remote.raceTime;
    race::raceTick(race());
    EXPECT_EQ(remote.position.x, before.x + 12);
    EXPECT_EQ(remote.position.z, before.z - 20);
    EXPECT_EQ(remote.yaw, 300);
    EXPECT_EQ(remote.raceTime, time + 1);
    EXPECT_EQ(remote.ai.targetSpeed, 0) << "not driven by the AI";
}

}  // namespace

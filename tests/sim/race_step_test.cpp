// The race tick's steps for the cars alone: the standings, the start
// countdown, the grid and the opponents' types.

#include "sim/race_step.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "sim/race_fixture.h"
#include "sim/race_grid.h"
#include "sim/track_fixture.h"

namespace {

using sim_testing::RaceFixture;

// Each entry of order is a car index by rank, counted from 0, while a car's racePosition counts
// from 1.
class StandingsTest : public RaceFixture {
protected:
    std::array<int32_t, sim::kMaxRaceCars> order{};
};

TEST_F(StandingsTest, DistanceRanksTheRacingCarsAndEqualDistancesKeepCarIndexOrder) {
    sim::Car& a = addCar(false, 5);
    sim::Car& b = addCar(false, 9);
    sim::Car& c = addCar(false, 5);
    for (sim::Car* car : {&a, &b, &c}) {
        car->lapQuarter = 0;
        car->segmentFraction = 100;
    }
    sim::computeStandings(view, order);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0) << "a and c have gone as far: the lower index first";
    EXPECT_EQ(order[2], 2);
    EXPECT_EQ(b.racePosition, 1);
    EXPECT_EQ(a.raceDistance, 4 * 4096 + 100);
    EXPECT_EQ(c.racePosition, 3);

    a.lapQuarter = -1;  // not over the start line yet: a lap less
    sim::computeStandings(view, order);
    EXPECT_EQ(a.raceDistance, 4 * 4096 + 100 - sim_testing::kMainSegments * 4096);
    EXPECT_EQ(a.racePosition, 3);
}

// The racing car has nine laps and the furthest segment, so distance alone would put it first. It
// must still come third, behind the finishers with times 800 and 900.
TEST_F(StandingsTest, AFinishedCarRanksAheadOfAnyRacingOneAndFinishersRankByTime) {
    sim::Car& slow = addCar(false, 3);
    sim::Car& far = addCar(false, 12);
    sim::Car& quick = addCar(false, 4);
    far.lapsCompleted = 9;
    far.lapQuarter = 0;
    slow.finished = quick.finished = 1;
    slow.raceTime = 900;
    quick.raceTime = 800;
    sim::computeStandings(view, order);
    EXPECT_EQ(quick.racePosition, 1);
    EXPECT_EQ(slow.racePosition, 2);
    EXPECT_EQ(far.racePosition, 3);
}

// Car-index order would be first, behind, ahead. Three laps put the first car in front although it
// stands on segment 2, and segment 14 beats segment 9, so the expected order differs from the
// index order.
TEST_F(StandingsTest, CarsFinishedOnOneTickKeepTheOrderOfTheirDistances) {
    // The race ends: the field is finished with the player, all on one time.
    sim::Car& first = addCar(false, 2);
    sim::Car& behind = addCar(false, 9);
    sim::Car& ahead = addCar(false, 14);
    for (sim::Car* car : {&first, &behind, &ahead}) {
        car->lapQuarter = 0;
    }
    first.lapsCompleted = 3;
    // This call ranks the cars while they are still racing. Without it the second call, where all
    // times are equal, would have no earlier result to agree with.
    sim::computeStandings(view, order);
    for (sim::Car* car : {&first, &behind, &ahead}) {
        car->finished = 1;
        car->raceTime = 1200;
    }
    sim::computeStandings(view, order);
    EXPECT_EQ(first.racePosition, 1);
    EXPECT_EQ(ahead.racePosition, 2) << "not car-index order";
    EXPECT_EQ(behind.racePosition, 3);
}

// The distances are planted by hand, so finding them unchanged proves that neither car was
// measured again. The kept values still count for ranking: 12345 beats 777.
TEST_F(StandingsTest, ACarOffTheMainRouteOrInACrashKeepsItsLastDistance) {
    sim::Car& onBranch = addCar(false, sim_testing::kBranchFirst + 2);
    sim::Car& crashed = addCar(false, 6);
    onBranch.raceDistance = 12345;
    crashed.raceDistance = 777;
    crashed.crashFrame = 4;
    sim::computeStandings(view, order);
    EXPECT_EQ(onBranch.raceDistance, 12345);
    EXPECT_EQ(crashed.raceDistance, 777);
    EXPECT_EQ(onBranch.racePosition, 1);
}

// Both cars start the countdown with different gear progress: 3000 is cut to a quarter of the
// first gear's length, while a car with none stays at 0 and is not lifted to that quarter.
TEST_F(RaceFixture, TheCountdownRuns84TicksThenStartsTheClocksKeepingAQuarterOfFirstGear) {
    sim::Car& held = addCar(false, 3);
    sim::Car& idle = addCar(false, 5);
    view.countdownTicks = sim::kCountdownFirstTicks;
    view.countdownStep = 0;
    held.gearProgress = 3000;
    int steps = 0;
    int ticks = 0;
    sim::CountdownEvent event = sim::CountdownEvent::None;
    // The limit of 200 ends the loop if the start never comes, so the test fails on the tick count
    // instead of hanging.
    while (event != sim::CountdownEvent::Started && ticks < 200) {
        // The clocks are refilled before every call, so the zeros checked after the loop can only
        // come from the tick that returned Started.
        held.raceTime = idle.raceTime = held.lapTime = 50;
        event = sim::advanceCountdown(view);
        steps += event == sim::CountdownEvent::NextStep ? 1 : 0;
        ++ticks;
    }
    EXPECT_EQ(ticks, 84);
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(view.countdownStep, 6);
    EXPECT_EQ(view.countdownTicks, -1);
    EXPECT_EQ(held.raceTime, 0);
    EXPECT_EQ(held.lapTime, 0);
    EXPECT_EQ(held.gearProgress, held.gears[1].length / 4);
    EXPECT_EQ(idle.gearProgress, 0);
    // A further call after the start has to be harmless: no event, and the tick counter stays at
    // -1.
    EXPECT_EQ(sim::advanceCountdown(view), sim::CountdownEvent::None);
    EXPECT_EQ(view.countdownTicks, -1);
}

class GridTest : public RaceFixture {};

// Eight cars on a ring of six segments: cars 6 and 7 wrap round to segments 0 and 1 and share
// those places. The null record makes gridPlace work from the car index.
TEST_F(GridTest, CarIOnSegmentIFacingTheNextCentreWrappingOnARouteShorterThanTheField) {
    useTrack(sim_testing::handRing(6));
    for (int32_t i = 0; i < 8; ++i) {
        const sim::GridPlace place = sim::gridPlace(path, i, nullptr);
        EXPECT_EQ(place.segment, i % 6) << i;
        const sim::SimVec3& here = path.route.segments[place.segment].centre();
        const sim::SimVec3& next = path.route.segments[(place.segment + 1) % 6].centre();
        EXPECT_EQ(place.position, here) << i;
        EXPECT_EQ(place.angles.y, math::angleOf(next.z - here.z, next.x - here.x) + 1024) << i;
        EXPECT_EQ(place.angles.x, 0);
    }
}

// Car index 3 is passed both times, yet the record decides. The first lies at z 6500, between
// centres 6 and 7; the second matches no segment, so it falls back to 0 but keeps its own
// position.
TEST_F(GridTest, AGridRecordIsLocatedOnTheTrackAndOneOffTheTrackStandsOnSegmentZero) {
    const sim::SimVec3 inSegment6 = {(sim_testing::handCentre(6).x + sim_testing::handCentre(7).x) / 2, 0,
                                     (sim_testing::handCentre(6).z + sim_testing::handCentre(7).z) / 2};
    sim::GridPlace place = sim::gridPlace(path, 3, &inSegment6);
    EXPECT_EQ(place.segment, 6) << "segment i runs from centre i to centre i + 1";
    EXPECT_EQ(place.position, inSegment6);

    const sim::SimVec3 farAway = {900000, 0, -900000};
    place = sim::gridPlace(path, 3, &farAway);
    EXPECT_EQ(place.segment, 0);
    EXPECT_EQ(place.position, farAway);
}

// Two hundred seeds are tried because the caps must hold for any run of draws. Cars 4 to 7 make
// four draws against caps of 2, 3 and 4, nine places in all, so a type is always left.
TEST(OpponentTypeTest, CarsOneToThreeTakeTheFixedTypesAndTheRestKeepUnderTheirCaps) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        base::raceRandom().seed = seed;
        std::array<int32_t, 3> given{};
        std::array<int32_t, 3> drawn{};
        for (int32_t i = 1; i <= 7; ++i) {
            const uint32_t before = base::raceRandom().seed;
            const int32_t type = sim::drawOpponentType(i, given);
            if (i < 4) {
                EXPECT_EQ(type, i - 1);
                EXPECT_EQ(base::raceRandom().seed, before) << "no draw";
                continue;
            }
            // A fatal check, because a type of -1 would index far outside the array on the next
            // line.
            ASSERT_GE(type, 0);
            ++drawn[static_cast<size_t>(type)];
        }
        EXPECT_EQ(drawn, given) << "only cars 4 and up are counted";
        EXPECT_LE(given[0], 2);
        EXPECT_LE(given[1], 3);
        EXPECT_LE(given[2], 4);
    }
    std::array<int32_t, 3> none{};
    EXPECT_EQ(sim::drawOpponentType(0, none), -1);
    std::array<int32_t, 3> full = {2, 3, 4};
    EXPECT_EQ(sim::drawOpponentType(7, full), -1) << "bounded: every cap reached";
}

TEST(OpponentTypeTest, EachTryIsOneGeneratorStepAndThePaceOneDraw) {
    base::raceRandom().seed = 77;
    base::RandomStream copy = base::raceRandom();
    // Types 0 and 1 are at their caps, so each draw of them is rejected and tried again until 2
    // comes up.
    std::array<int32_t, 3> given = {2, 3, 0};  // only type 2 is left
    EXPECT_EQ(sim::drawOpponentType(5, given), 2);
    uint32_t value = 0;
    // Replays the rejections on a copy of the generator. Equal seeds afterwards show that each try
    // took exactly one step, which keeps later draws of the race reproducible.
    do {
        value = copy.step() % 3;
    } while (value != 2);
    EXPECT_EQ(base::raceRandom().seed, copy.seed);

    base::raceRandom().seed = 9;
    copy.seed = 9;
    // Type 0 gets a pace of 10 to 15 and type 2 one of 0 to 5. The copy is advanced in the same
    // order as the race generator, so swapping these two checks means swapping both sides.
    EXPECT_EQ(sim::drawBasePace(0), 10 + static_cast<int32_t>(copy.next() % 6));
    EXPECT_EQ(sim::drawBasePace(2), static_cast<int32_t>(copy.next() % 6));
    const uint32_t before = base::raceRandom().seed;
    EXPECT_EQ(sim::drawBasePace(-1), 0);
    EXPECT_EQ(base::raceRandom().seed, before);
}

}  // namespace

// The step after the move: laps by quarters, records, the impact that
// starts a crash, jumps, the speed and overtaking bonuses, the rumble, the
// body lean and the contact record's roll-over.

#include "sim/car_step.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/collisions.h"
#include "sim/race_fixture.h"
#include "sim/track_fixture.h"

namespace {

using sim::Car;
using sim::SimVec3;

// Each test puts cars on a small hand-made track, writes just the fields that one rule reads, and
// then calls either that rule's own function or the whole of finishCarStep. The results are read
// back from the car and from the shared view, which collects sound requests and hit counts. Those
// collections outlive a call, so a test that expects silence or an exact count clears them first.
// Several tables are one continuous run: the same car carries its state from row to row, and the
// order of the rows matters.
constexpr int32_t kFlatSegment = 3;

class CarStepTest : public sim_testing::RaceFixture {
protected:
    // Both the effect and the looped flag must match, so a looped request never passes for a
    // single one. Requests stay listed until the view's list is cleared.
    bool requested(int32_t effect, bool looped) const {
        for (int32_t i = 0; i < view.sounds.count(); ++i) {
            if (view.sounds[i].effect == effect && view.sounds[i].looped == looped) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(CarStepTest, LapsCountByQuartersOfTheMainRoute) {
    // 22 main segments: quarters 0 to 5, 6 to 10, 11 to 16, 17 to 21.
    struct Step {
        // The rows form one drive by one car, so each expected value depends on all rows above it.
        // Row {18, 3, 1} jumps from quarter 1 to 3, and {2, 0, 2} still completes the lap from
        // there.
        int32_t previousSegment;
        int32_t lapQuarter;
        int32_t laps;
    } steps[] = {
        {0, 0, 0},  // over the line from the grid: armed, no lap
        {6, 1, 0},
        {11, 2, 0},
        {17, 3, 0},
        {0, 0, 1},                              // a lap
        {21, -1, 1},                            // back over the line: the lap is void
        {20, -1, 1},                            // and stays void in the last quarter
        {3, 0, 1},                              // forward over it again: armed, still no lap
        {sim_testing::kBranchFirst + 4, 1, 1},  // a branch segment counts by its place on the main route
        {18, 3, 1},
        {2, 0, 2},  // a quarter may be skipped
    };
    Car& car = addCar(true, 0);
    // The table needs this start: unarmed and in the last quarter, as if waiting behind the line.
    // Only then is the first row, segment 0, a crossing that arms the count without giving a lap.
    ASSERT_EQ(car.lapQuarter, -1);
    ASSERT_EQ(car.currentQuarter, 3);
    for (const Step& s : steps) {
        car.previousSegment = s.previousSegment;
        sim::updateLapProgress(car, view);
        EXPECT_EQ(car.lapQuarter, s.lapQuarter) << "after segment " << s.previousSegment;
        EXPECT_EQ(car.lapsCompleted, s.laps) << "after segment " << s.previousSegment;
    }
}

TEST_F(CarStepTest, AnEqualLapTimeIsNoRecord) {
    Car& car = addCar(true, 0);
    // Arms the car by hand. The segments 6, 11, 18 and 1 then lie in quarters 1, 2, 3 and 0, so
    // even the first pass ends in a full lap.
    car.lapQuarter = car.currentQuarter = 3;
    const auto lapOf = [&](int32_t ticks) {
        view.sounds.clear();
        for (int32_t segment : {6, 11, 18, 1}) {
            // Written before every segment because the call that closes the lap must see exactly
            // this time, and that call also sets the time back to 0.
            car.lapTime = ticks;
            car.previousSegment = segment;
            sim::updateLapProgress(car, view);
        }
    };
    lapOf(600);
    EXPECT_EQ(car.bestLapTime, 600);
    EXPECT_EQ(car.lastLapTime, 600);
    EXPECT_EQ(car.lapRecordBonus, 1000);
    EXPECT_EQ(car.lapTime, 0);
    EXPECT_TRUE(requested(0, false));
    lapOf(600);
    EXPECT_EQ(car.lapsCompleted, 2);
    EXPECT_EQ(car.lapRecordBonus, 1000) << "equal times are no record";
    EXPECT_FALSE(requested(0, false));
    lapOf(599);
    EXPECT_EQ(car.bestLapTime, 599);
    EXPECT_EQ(car.lapRecordBonus, 2000);
    // A lap of 500 would beat 599, so only the finished flag can hold the record back.
    car.finished = 1;
    lapOf(500);
    EXPECT_EQ(car.bestLapTime, 599) << "a finished car sets no record";
}

TEST_F(CarStepTest, AnEmptyRouteCountsNoQuarters) {
    Car& car = addCar(true, 0);
    // A route without segments has no quarters to divide into, so both quarter fields must keep
    // the values the car started with.
    sim::TrackRoute empty;
    car.route = &empty;
    car.previousSegment = 3;
    sim::updateLapProgress(car, view);
    EXPECT_EQ(car.lapQuarter, -1);
    EXPECT_EQ(car.currentQuarter, 3);
}

TEST_F(CarStepTest, OnlyAWallMetNearlyHeadOnAndHardStartsACrash) {
    struct Case {
        double degrees;
        int32_t push;
        bool crashes;
    } cases[] = {
        {0, 300, true},   {20, 300, true},  {-20, 300, true},
        {40, 300, false}, {90, 600, false}, {0, 180, false},  // too soft for the car's radius
    };
    Car& car = addCar(true, kFlatSegment);
    for (const Case& c : cases) {
        // A case that crashes leaves its mark on the car and the view, so the place, crash frame,
        // flag and hit count are all put back before the next one.
        place(car, kFlatSegment);
        car.crashFrame = -1;
        car.flags &= ~sim::kCarCrashed;
        view.carHitCount = 0;
        // Splits the push by its angle from the car's heading: 300 at 20 degrees gives x 103 and z
        // 282 and crashes, while 300 at 40 degrees gives 193 and 230 and does not.
        const double a = c.degrees * 3.14159265358979 / 180;
        // The car faces +z; the push is what the wall took of its velocity.
        car.wallPush = {static_cast<int32_t>(std::lround(c.push * std::sin(a))), 0,
                        static_cast<int32_t>(std::lround(c.push * std::cos(a)))};
        car.contactFlags = 0x1000;
        sim::finishCarStep(car, view);
        EXPECT_EQ(car.crashFrame == 0, c.crashes) << c.degrees << " degrees, push " << c.push;
        EXPECT_EQ((car.flags & sim::kCarCrashed) != 0, c.crashes);
        EXPECT_EQ(view.carHitCount, c.crashes ? 1 : 0);
        if (c.crashes) {
            EXPECT_EQ(car.grip, 4096);
        }
    }
}

TEST_F(CarStepTest, AJumpTakesOffOverACrestAndFalls) {
    // Segment 20 of the hand track stands 200 above its neighbours.
    Car& car = addCar(true, sim_testing::kHillSegment);
    // Saved before place() moves the car on. As the previous position it makes the step run from
    // the hill to the segment after it.
    const SimVec3 from = car.position;
    place(car, sim_testing::kHillSegment + 1);
    car.previousPosition = from;
    // The segment fields are set back to the hill so that finishCarStep has to find the new
    // segment itself; the assertion below depends on that.
    car.currentSegment = sim_testing::kHillSegment;
    car.previousSegment = sim_testing::kHillSegment - 1;
    car.nextSegment = sim_testing::kHillSegment + 1;
    const int32_t y = car.position.y;
    sim::finishCarStep(car, view);
    ASSERT_EQ(car.currentSegment, sim_testing::kHillSegment + 1);
    EXPECT_NE(car.flags & sim::kCarInAir, 0u);
    EXPECT_EQ(car.liftSpeed, 30) << "a crest of 200: a lift of 50, held to 30";
    EXPECT_EQ(car.position.y, y + 30);
    EXPECT_EQ(car.takeoffSegment, sim_testing::kHillSegment);

    // In the air the lift falls by 5 a tick, by 20 in a big jump.
    struct Case {
        uint8_t bigJump;
        int32_t fall;
    } cases[] = {{0, 5}, {1, 20}};
    for (const Case& c : cases) {
        // Each case starts 100 above the ground with a lift of 10. The height takes the old lift
        // first, giving 110, and only then does the lift fall, to 5 or to -10.
        place(car, kFlatSegment);
        car.flags |= sim::kCarInAir;
        car.airTicks = 0;
        car.bigJump = c.bigJump;
        car.liftSpeed = 10;
        car.position.y = car.groundHeight + 100;
        car.previousPosition = {car.position.x, car.position.y, car.position.z - 200};
        sim::finishCarStep(car, view);
        EXPECT_EQ(car.liftSpeed, 10 - c.fall) << "big jump " << int{c.bigJump};
        EXPECT_EQ(car.position.y, car.groundHeight + 110);
        EXPECT_EQ(car.airTicks, 1);
    }
    // Back on the road.
    car.position.y = car.groundHeight - 5;
    car.previousPosition = {car.position.x, car.position.y, car.position.z - 200};
    sim::finishCarStep(car, view);
    EXPECT_EQ(car.flags & sim::kCarInAir, 0u);
    EXPECT_EQ(car.position.y, car.groundHeight);
    EXPECT_EQ(car.liftSpeed, 0);
}

TEST_F(CarStepTest, SustainedSpeedGivesOneBonusUntilTheCarSlowsAgain) {
    Car& car = addCar(true, kFlatSegment);
    // 90 % of the capped top speed: (90 x 213 / 100) x 90 / 100 = 171.
    const auto drive = [&](int32_t speed, int ticks) {
        for (int t = 0; t < ticks; ++t) {
            // The speed is written again before every tick, so the run of ticks above the limit
            // depends on nothing but these numbers.
            car.modelSpeed = speed;
            sim::updateCarBonuses(car, view);
        }
    };
    drive(100, 1);
    // 172 is the first speed above the limit of 171. 74 ticks are one too few, and the 75th pays
    // the 500.
    drive(172, 74);
    EXPECT_EQ(car.speedBonus, 0);
    drive(172, 1);
    EXPECT_EQ(car.speedBonus, 500);
    drive(172, 200);
    EXPECT_EQ(car.speedBonus, 500) << "once until the car drops below 118";
    drive(171, 10);
    // 117 is the first speed below 118 and allows a new bonus. It takes 75 fresh ticks at 172 to
    // earn it.
    drive(117, 1);
    drive(172, 75);
    EXPECT_EQ(car.speedBonus, 1000);
}

TEST_F(CarStepTest, PlacesGainedAreCountedOnceEach) {
    Car& player = addCar(true, kFlatSegment);
    Car& car = addCar(false, kFlatSegment + 2);
    struct Step {
        int32_t position;
        int32_t best;
        int32_t overtakes;
        int32_t bonus;
    } steps[] = {{5, 5, 0, 0}, {3, 3, 1, 1000}, {4, 3, 1, 1000}, {8, 3, 1, 1000}, {1, 1, 2, 2000}, {-1, 1, 2, 2000}};
    // The gains are measured against this best place. Going from 5 to 3 passes two places but
    // counts as one overtake and one 1000; 4 and 8 are no better than 3, and -1 is no place at
    // all.
    car.bestPosition = 5;
    for (const Step& s : steps) {
        car.racePosition = s.position;
        sim::updateCarBonuses(car, view);
        EXPECT_EQ(car.bestPosition, s.best) << "at " << s.position;
        EXPECT_EQ(car.overtakes, s.overtakes);
        EXPECT_EQ(car.overtakeBonus, s.bonus);
    }
    // The last place of the field is never a gain.
    car.bestPosition = 9;
    car.racePosition = 8;
    sim::updateCarBonuses(car, view);
    EXPECT_EQ(car.bestPosition, 9);
    // A player's gain is heard rather than counted.
    player.bestPosition = 4;
    player.racePosition = 2;
    sim::updateCarBonuses(player, view);
    EXPECT_EQ(player.overtakes, 0);
    EXPECT_EQ(player.overtakeBonus, 1000);
    EXPECT_TRUE(requested(0, false));
}

TEST_F(CarStepTest, TheRumbleIsTheLocalPlayersOffTheRoadsMiddle) {
    Car& player = addCar(true, kFlatSegment);
    Car& other = addCar(false, kFlatSegment + 2);
    struct Case {
        Car* car;
        // One corner in zone 1 or 2 is enough, since the first row rumbles with its other corners
        // in 3 and 4. The last row has every corner in zone 1 and stays silent because the car is
        // an opponent.
        std::array<uint8_t, 4> zones;
        int32_t raceTrack;
        int32_t effect;  // -1: none
    } cases[] = {
        {&player, {2, 1, 3, 4}, 1, 13},
        {&player, {2, 1, 3, 4}, 2, 12},
        {&player, {3, 4, 3, 5}, 1, -1},
        {&other, {1, 1, 1, 1}, 1, -1},
    };
    for (const Case& c : cases) {
        view.sounds.clear();
        view.raceTrack = c.raceTrack;
        c.car->cornerZones = c.zones;
        c.car->modelSpeed = 100;
        sim::playRumbleSound(*c.car, view);
        EXPECT_EQ(view.sounds.count(), c.effect < 0 ? 0 : 1);
        if (c.effect >= 0) {
            EXPECT_TRUE(requested(c.effect, true));
        }
    }
}

TEST_F(CarStepTest, TheBodyLeansWithThrottleBrakesAndTurns) {
    Car& car = addCar(true, kFlatSegment);
    struct Case {
        // Divisions cut toward zero at each stage. In the second row the roll is 2 x 30 x 600 /
        // 2048 = 17, then 17 x 90 / 50 = 30. In the third the drawn yaw is 1024 - 64 = 960.
        int32_t bodyTilt, brakeBuild, turnRate, spinRate, spinOffset;
        int32_t pitch, drawnYaw, roll;
    } cases[] = {
        // 400 x 20 / 3500 = 2, x 90 / 50 = 3; -2 x 10 x 600 / 2048 = -5, x 90 / 50 = -9.
        {20, 0, 10, 0, 0, 3, 1024, -9},
        {0, 48, -30, 0, 0, -9, 1024, 30},
        // A spin takes from the pitch, and a wide spin offset from the roll.
        {20, 0, 10, 64, 64, 1, 960, -1},
    };
    for (const Case& c : cases) {
        car.yaw = 1024;
        car.bodyTilt = c.bodyTilt;
        car.brakeBuild = c.brakeBuild;
        car.turnRate = c.turnRate;
        car.spinRate = c.spinRate;
        car.spinOffset = c.spinOffset;
        const sim::BodyLean lean = sim::computeBodyLean(car, view);
        EXPECT_EQ(lean.pitchLean, c.pitch);
        EXPECT_EQ(lean.drawnYaw, c.drawnYaw);
        EXPECT_EQ(lean.rollLean, c.roll);
    }
}

TEST_F(CarStepTest, TheContactRecordRollsOverEachTick) {
    Car& a = addCar(true, kFlatSegment);
    Car& b = addCar(false, kFlatSegment + 2);
    a.contactPartner = &b;
    a.partnerTicks = 7;
    a.contactFlags = 0x1234;
    a.wallPush = {5, 6, 7};
    a.objectPush = {1, 2, 3};
    // The first roll moves the current partner to lastPartner, starts its tick count at 0 and
    // empties the record for the next tick's contacts.
    sim::rollContactRecord(a);
    EXPECT_EQ(a.lastPartner, &b);
    EXPECT_EQ(a.partnerTicks, 0);
    EXPECT_EQ(a.contactPartner, nullptr);
    EXPECT_EQ(a.contactFlags, 0u);
    EXPECT_EQ(a.wallPush, SimVec3{});
    EXPECT_EQ(a.objectPush, SimVec3{});
    // With no new contact the last partner is kept and its count goes up, which lets later code
    // tell how long ago the two cars touched.
    sim::rollContactRecord(a);
    EXPECT_EQ(a.lastPartner, &b);
    EXPECT_EQ(a.partnerTicks, 1);
}

TEST_F(CarStepTest, TheFirstStepChoosesALane) {
    Car& player = addCar(true, kFlatSegment);
    Car& other = addCar(false, kFlatSegment + 2);
    // 999 means that no lane has been chosen; without this check the values below could have been
    // there before the step.
    ASSERT_EQ(player.ai.lane, 999);
    sim::finishCarStep(player, view);
    sim::finishCarStep(other, view);
    EXPECT_EQ(player.ai.lane, 0);
    // The opponent's lane is the opposite of its edge side, taken from the car so that the test
    // holds for either side.
    EXPECT_EQ(other.ai.lane, -other.edgeSide);
}

}  // namespace

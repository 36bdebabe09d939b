// The driving model: the gearbox's shifts and holds, the engine-sound gate,
// the turn rates, the brake and slide limits, the slipstream, drifts and
// spins, the drive-on of a finished opponent, and the velocity step.

#include "sim/driving_model.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "sim/race_fixture.h"
#include "sim/track_fixture.h"

namespace {

using sim::Car;
using sim::KeyMask;
using sim::SimVec3;

constexpr int32_t kFlatSegment = 3;  // on the left side of the hand track, running along +z

// Adds to the race fixture a way to restart one car in first gear, so that a loop over cases can
// reuse the same car.
class DrivingModelTest : public sim_testing::RaceFixture {
protected:
    // A car whose gear 1 is `length` long, standing in it.
    static void standInFirst(Car& car, int32_t length) {
        car.gears[1].length = length;
        car.gear = 1;
        car.gearProgress = 0;
        // A shift leaves shiftDelay at shiftTime + 4, so a reused car needs it cleared before its
        // next case.
        car.shiftDelay = 0;
    }
};

// A shift needs progress strictly greater than the gear's length. Throttle adds 273 a tick, so 16
// x 273 = 4368 is the first sum past 4096. With boost, 10 x 409 = 4090 falls short and the
// eleventh tick passes. In the third case nine ticks make exactly 2457, the length itself, and
// equality does not shift.
TEST_F(DrivingModelTest, FirstGearShiftsUpOnTheTickItsLengthIsPassed) {
    struct Case {
        int32_t length;
        KeyMask keys;
        int32_t shiftTick;
    } cases[] = {
        {4096, sim::kKeyThrottle, 16},                   // file length 100: 15 x 273 = 4095 is not past 4096
        {4096, sim::kKeyThrottle | sim::kKeyBoost, 11},  // 409 a tick
        {4096 * 60 / 100, sim::kKeyThrottle, 10},        // the power limit's shorter first gear: 9 x 273 = 2457
    };
    Car& car = addCar(false, kFlatSegment);
    for (const Case& c : cases) {
        standInFirst(car, c.length);
        int32_t tick = 0;
        // The cap of 100 ticks turns a gearbox that never shifts into a failed count instead of an
        // endless loop.
        while (car.gear == 1 && tick < 100) {
            ++tick;
            sim::updateGearbox(car, c.keys, view);
        }
        EXPECT_EQ(tick, c.shiftTick) << "length " << c.length << " keys " << c.keys;
        // The surplus is dropped: in the first case 4368 - 4096 = 272 is not carried into the next
        // gear.
        EXPECT_EQ(car.gearProgress, 0);
        EXPECT_EQ(car.shiftDelay, car.shiftTime + 4);
    }
}

// During the countdown, progress stops exactly at the gear's length. A shift needs more than that,
// so the car stays in first however long the throttle is held. The engine still counts as driving
// although the model speed is 0.
TEST_F(DrivingModelTest, TheCountdownFillsFirstGearAndHoldsTheSpeed) {
    Car& car = addCar(false, kFlatSegment);
    view.countdownTicks = 60;
    view.countdownStep = 3;
    car.modelSpeed = 0;
    for (int i = 0; i < 40; ++i) {
        sim::driveCar(car, sim::kKeyThrottle, view);
    }
    EXPECT_EQ(car.gear, 1);
    EXPECT_EQ(car.gearProgress, car.gears[1].length);
    EXPECT_EQ(car.modelSpeed, 0);
    EXPECT_NE(car.flags & sim::kCarEngineDriving, 0u);
}

// The engine's lead over its sound decides whether the throttle counts. At a lead of 600 the sound
// climbs from 2400 to 2550 and throttleState is 0. At 500 the throttle is taken and the sound
// moves to (15000 + 30000) / 16 = 2812 in integer division. The two cases bracket the cut-off,
// they do not pin it.
TEST_F(DrivingModelTest, AnEngineFarAboveItsSoundTakesNoThrottle) {
    struct Case {
        int32_t lead;
        int32_t soundRpm;
        int32_t throttleState;
    } cases[] = {
        {600, 2400 + 150, 0},                   // ignored this tick: the car coasts
        {500, (2500 * 6 + 3000 * 10) / 16, 1},  // taken, and the sound follows the engine
    };
    Car& car = addCar(false, kFlatSegment);
    for (const Case& c : cases) {
        place(car, kFlatSegment);
        car.gear = 1;
        car.gearProgress = 2000;
        car.engineRpm = 3000;
        car.soundRpm = 3000 - c.lead;
        car.previousGear = 1;
        sim::driveCar(car, sim::kKeyThrottle, view);
        EXPECT_EQ(car.soundRpm, c.soundRpm) << "lead " << c.lead;
        EXPECT_EQ(car.throttleState, c.throttleState) << "lead " << c.lead;
    }
}

// The rate falls as the model speed rises and has levelled off by 414, since 600 gives the same
// value. An opponent turns faster than the player at each speed listed, for example 27 against 22
// at 177.
TEST_F(DrivingModelTest, FullLockTurnRatesByModelSpeed) {
    struct Case {
        bool local;
        int32_t modelSpeed;
        int32_t turnRate;
    } cases[] = {
        {true, 0, 40},  {true, 177, 22},  {true, 414, 13},  {true, 600, 13},
        {false, 0, 49}, {false, 177, 27}, {false, 414, 16}, {false, 600, 16},
    };
    Car& player = addCar(true, kFlatSegment);
    Car& opponent = addCar(false, kFlatSegment + 4);
    // The countdown keeps the model speed where the test puts it.
    view.countdownTicks = 10;
    view.countdownStep = 3;
    for (const Case& c : cases) {
        Car& car = c.local ? player : opponent;
        place(car, c.local ? kFlatSegment : kFlatSegment + 4);
        car.steering = 4096;
        car.modelSpeed = c.modelSpeed;
        car.speed = 200;  // below lowSpeed the keys stop one short of the lock
        sim::driveCar(car, sim::kKeyLeft, view);
        EXPECT_EQ(car.turnRate, c.turnRate) << (c.local ? "player" : "opponent") << " at " << c.modelSpeed;
    }
    // Standing still, nothing turns.
    place(opponent, kFlatSegment + 4);
    opponent.steering = 4096;
    // It is speed that stops the turning, not modelSpeed: the cases above with a model speed of 0
    // and a speed of 200 still turn at 40 and 49.
    opponent.speed = 0;
    sim::driveCar(opponent, sim::kKeyLeft, view);
    EXPECT_EQ(opponent.turnRate, 0);
}

// The limit halves from 48 at rest to 24 at 300 and goes no lower at 1000. Surfaces 1, 4 and 3 cut
// it to 40, 36 and 32, while surface 2 leaves it whole. Dense weather alone gives 40, but presets
// 2 and 5 cancel that: with preset 2 on surface 4 the result is 36, the same as in clear weather.
TEST_F(DrivingModelTest, BrakeLimitBySpeedGroundAndWeather) {
    Car& car = addCar(false, kFlatSegment);
    struct Case {
        int32_t modelSpeed;
        uint32_t ground;
        int8_t surface;
        bool dense;
        uint16_t preset;
        int32_t limit;
    } cases[] = {
        {0, 0x200, 0, false, 4, 48}, {300, 0x200, 0, false, 4, 24}, {1000, 0x200, 0, false, 4, 24},
        {0, 0x800, 4, false, 4, 36}, {0, 0x800, 1, false, 4, 40},   {0, 0x800, 3, false, 4, 32},
        {0, 0x800, 2, false, 4, 48}, {0, 0x200, 0, true, 4, 40},    {0, 0x800, 4, true, 2, 36},
        {0, 0x200, 0, true, 5, 48},
    };
    for (const Case& c : cases) {
        car.modelSpeed = c.modelSpeed;
        car.contactFlags = c.ground;
        // The surface belongs to the route, not to the car, so it is written to the segment the
        // car stands on.
        path.route.segments[car.currentSegment].surface = c.surface;
        view.fieldDense = c.dense;
        view.settings.assistPreset = c.preset;
        EXPECT_EQ(sim::brakeLimit(car, view), c.limit)
            << "speed " << c.modelSpeed << " surface " << int{c.surface} << " dense " << c.dense;
    }
}

// The factors multiply. From a base of 250 the assist gives 350 (x 1.4), dense weather 212 (x
// 0.85, rounded down), and surface 4 gives 150 (x 0.6). Assist and surface 4 together give 250 x
// 1.4 x 0.6 = 210. Presets 2 and 5 cancel the weather here too.
TEST_F(DrivingModelTest, SlideLimitByAssistGroundAndWeather) {
    Car& car = addCar(false, kFlatSegment);
    // The limits in the table are worked out from this base, so another value would make them all
    // meaningless.
    ASSERT_EQ(car.slideLimitBase, 250);
    struct Case {
        uint8_t assist;
        uint32_t ground;
        int8_t surface;
        bool dense;
        uint16_t preset;
        int32_t limit;
    } cases[] = {
        {0, 0x200, 0, false, 4, 250}, {1, 0x200, 0, false, 4, 350}, {0, 0x200, 0, true, 4, 212},
        {0, 0x800, 4, false, 4, 150}, {0, 0x800, 3, false, 4, 150}, {0, 0x800, 1, false, 4, 175},
        {0, 0x200, 0, true, 2, 250},  {0, 0x200, 0, true, 5, 250},  {1, 0x800, 4, false, 4, 210},
    };
    for (const Case& c : cases) {
        view.settings.assistSlide = c.assist;
        car.contactFlags = c.ground;
        path.route.segments[car.currentSegment].surface = c.surface;
        view.fieldDense = c.dense;
        view.settings.assistPreset = c.preset;
        EXPECT_EQ(sim::slideLimit(car, view), c.limit)
            << "assist " << int{c.assist} << " surface " << int{c.surface} << " dense " << c.dense;
    }
}

TEST_F(DrivingModelTest, AFinishedOpponentDrivesOnByItsPlaceThenStands) {
    for (int i = 0; i < 8; ++i) {
        addCar(i == 0, 2 + 2 * i);
    }
    // The index is the order of adding, not the place in the race, which is set separately below.
    Car& car = *cars[2];
    car.finished = 1;
    car.racePosition = 3;
    car.gear = 2;
    car.gearProgress = 2000;
    int32_t moving = 0;
    // The throttle stays held for all 120 ticks, so the 30 without movement come from the finish
    // rule and not from a released key. The finishedTicks counter stops at 90 as well.
    for (int t = 0; t < 120; ++t) {
        const SimVec3 before = car.position;
        sim::driveCar(car, sim::kKeyThrottle, view);
        moving += car.position == before ? 0 : 1;
    }
    EXPECT_EQ(moving, 90) << "(8 - 3 + 1) x 15 ticks";
    EXPECT_EQ(car.finishedTicks, 90);
}

// The bounds are strict: the other car must be more than 0 and less than 2500 ahead, and less than
// 100 to either side. The last case keeps a good position but slows the player to 142, which is
// too slow for the slipstream.
TEST_F(DrivingModelTest, ACarJustAheadPutsThePlayerInItsSlipstream) {
    Car& player = addCar(true, kFlatSegment);
    Car& other = addCar(false, kFlatSegment + 2);
    struct Case {
        int32_t ahead;
        int32_t aside;
        int32_t playerSpeed;
        uint8_t slipstream;
    } cases[] = {
        {2499, 99, 200, 1}, {2500, 99, 200, 0}, {2499, 100, 200, 0},
        {1, -99, 200, 1},   {0, 0, 200, 0},     {2499, 99, 142, 0},
    };
    for (const Case& c : cases) {
        // Yaw 0 faces -z, with the side axis along +x: both exactly 4096 long.
        player.yaw = 0;
        sim::buildCarMatrix(player);
        player.position = {0, 0, 20000};
        player.modelSpeed = c.playerSpeed;
        // Cleared for each case, so that a 1 left by the case before cannot pass for a new result.
        player.slipstream = 0;
        place(other, kFlatSegment + 2);
        other.position = {c.aside, 0, 20000 - c.ahead};
        other.modelSpeed = 200;
        // The car in front is the one driven: its step sets the flag on the player behind it.
        sim::driveCar(other, 0, view);
        EXPECT_EQ(player.slipstream, c.slipstream) << c.ahead << " ahead, " << c.aside << " aside";
    }
}

// A drift needs the brake, more than 1024 of the 4096 lock and a model speed of at least 150; each
// failing case misses one of these. The spin direction takes the opposite sign to the steering.
TEST_F(DrivingModelTest, BrakingWithMoreThanAQuarterLockAtSpeedStartsADrift) {
    struct Case {
        KeyMask keys;
        int32_t steering;
        int32_t modelSpeed;
        bool drifts;
        int32_t spinDirection;
    } cases[] = {
        {sim::kKeyBrake, 1025, 150, true, -1},
        {sim::kKeyBrake, -1025, 150, true, 1},
        {sim::kKeyBrake, 1024, 150, false, 0},
        {sim::kKeyBrake, 1025, 149, false, 0},
        {0, 4096, 300, false, 0},
    };
    Car& car = addCar(true, kFlatSegment);
    for (const Case& c : cases) {
        car.flags &= ~sim::kCarDrifting;
        car.spinDirection = 0;
        car.steering = c.steering;
        car.modelSpeed = c.modelSpeed;
        // updateSpin can rewrite the keys it is given, so it gets a copy and the table stays
        // constant.
        KeyMask keys = c.keys;
        sim::updateSpin(car, keys, view);
        EXPECT_EQ((car.flags & sim::kCarDrifting) != 0, c.drifts) << c.steering << " at " << c.modelSpeed;
        EXPECT_EQ(car.spinDirection, c.spinDirection);
        if (c.drifts) {
            EXPECT_EQ(car.driftStartSpeed, c.modelSpeed);
        }
    }
}

// With spinDirection at 1, negative steering holds the drift until it spins out, after 35 ticks or
// 17 in dense weather. Positive steering counters it and ends the drift. Two neutral ticks add
// nothing and take two off, so that case needs 35 + 2 + 2 = 39 ticks.
TEST_F(DrivingModelTest, HeldSteeringSpinsADriftOutOrEndsIt) {
    struct Case {
        int32_t steering;
        bool dense;
        uint16_t preset;
        int32_t neutralTicks;  // ticks of straight wheels after the first ten
        bool spins;
        int32_t ticks;
    } cases[] = {
        {-2000, false, 4, 0, true, 35}, {-2000, true, 4, 0, true, 17},  {-2000, true, 2, 0, true, 35},
        {-2000, true, 5, 0, true, 35},  {-2000, false, 4, 2, true, 39},  // net ticks: each neutral one takes one off
        {3500, false, 4, 0, false, 11},                                  // out of the drift
    };
    Car& car = addCar(true, kFlatSegment);
    for (const Case& c : cases) {
        view.fieldDense = c.dense;
        view.settings.assistPreset = c.preset;
        car.spinning = 0;
        // These counts build up over successive calls, so a leftover would shorten the next case.
        car.counterSteerCount = car.driftExitCount = car.driftTicks = 0;
        car.spinRate = car.spinOffset = 0;
        // Equal speeds, well above the slow limit, keep a drift from ending for lack or loss of
        // speed, so the steering alone decides.
        car.modelSpeed = car.driftStartSpeed = 200;
        car.flags |= sim::kCarDrifting;
        car.spinDirection = 1;  // started steering the other way
        int32_t tick = 0;
        while (tick < 100 && car.spinning == 0 && (car.flags & sim::kCarDrifting) != 0) {
            car.steering = tick >= 10 && tick < 10 + c.neutralTicks ? 0 : c.steering;
            KeyMask keys = 0;
            sim::updateSpin(car, keys, view);
            ++tick;
        }
        EXPECT_EQ(car.spinning != 0, c.spins) << "steering " << c.steering << " dense " << c.dense;
        EXPECT_EQ(tick, c.ticks) << "steering " << c.steering << " dense " << c.dense << " preset " << c.preset;
    }
}

// At 200 the same steering holds a drift for many ticks, so an end after one call comes from the
// speed. 200 - 42 = 158 would still be fast enough to start a drift; it is the 42 lost since
// driftStartSpeed that ends this one.
TEST_F(DrivingModelTest, ADriftEndsWhenTooSlowOrHavingLostSpeed) {
    Car& car = addCar(true, kFlatSegment);
    for (int32_t speed : {148, 200 - 42}) {
        car.flags |= sim::kCarDrifting;
        car.driftStartSpeed = 200;
        car.modelSpeed = speed;
        car.steering = -2000;
        KeyMask keys = 0;
        sim::updateSpin(car, keys, view);
        EXPECT_EQ(car.flags & sim::kCarDrifting, 0u) << speed;
    }
}

// At 80 the car is still spinning after all 200 calls; at 79 the spin ends within them.
TEST_F(DrivingModelTest, ASpinEndsOnlyBelow80) {
    Car& car = addCar(true, kFlatSegment);
    for (int32_t speed : {80, 79}) {
        car.spinning = 1;
        car.flags |= sim::kCarDrifting;
        car.spinDirection = 1;
        car.slideAngle = car.spinOffset = car.spinRate = 0;
        car.modelSpeed = speed;
        for (int t = 0; t < 200 && car.spinning != 0; ++t) {
            KeyMask keys = 0;
            sim::updateSpin(car, keys, view);
            // The keys go in empty, so the brake bit is set by updateSpin itself, including on the
            // call that ends the spin.
            EXPECT_EQ(keys, sim::kKeyBrake) << "a spinning car only brakes";
        }
        EXPECT_EQ(car.spinning != 0, speed >= 80) << speed;
    }
}

// Scheme 1 replaces the old steering with the tilt, holding 5000 to 4095. Scheme 2 adds to it:
// 1000 + 1024 = 2024. Schemes 0 and 3 leave it at 1000 on this call, even with the left key down.
TEST_F(DrivingModelTest, SteeringFollowsTheControlScheme) {
    Car& car = addCar(true, kFlatSegment);
    car.speed = 100;  // slow: a full tilt is held one short of the lock
    car.tiltInput = 5000;
    struct Case {
        uint8_t scheme;
        int32_t steering;
    } cases[] = {{1, 4095}, {2, 1000 + 2048 * 8 / 16}, {0, 1000}, {3, 1000}};
    for (const Case& c : cases) {
        view.settings.controlScheme = c.scheme;
        car.steering = 1000;
        car.steeringVelocity = 0;
        sim::updateSteering(car, sim::kKeyLeft, view);
        EXPECT_EQ(car.steering, c.steering) << "scheme " << int{c.scheme};
    }
}

// One component squared is already 3,600,000,000, more than a signed 32-bit integer holds, so the
// length of this change needs scaling or a wider type.
TEST_F(DrivingModelTest, AHugeVelocityChangeStaysWithinTheSquareRootTable) {
    Car& car = addCar(false, kFlatSegment);
    car.velocity = {60000, 60000, 60000};
    car.modelSpeed = 0;
    const SimVec3 before = car.position;
    sim::driveCar(car, 0, view);
    // The change is toward the wanted velocity and bounded by the grip.
    const int32_t moved = car.position.x - before.x;
    EXPECT_LT(moved, 60000);
    EXPECT_GT(moved, 59000);
}

TEST_F(DrivingModelTest, APutBackCarStandsOnTheRoadClearOfTheOthers) {
    Car& car = addCar(false, 5);
    // Half of 4096, which puts the car midway between the points of segment 4 and those of segment
    // 5.
    car.segmentFraction = 2048;
    sim::respawnOnTrack(car, view);
    // 3/4 of the way from cross-section point 6 to point 2, halfway along.
    const sim::TrackSegment& p = path.route.segments[4];
    const sim::TrackSegment& c = path.route.segments[5];
    const auto across = [](const sim::TrackSegment& s) { return (s.points[6].x + 3 * s.points[2].x) / 4; };
    EXPECT_EQ(car.position.x, (across(p) + across(c)) / 2);
    EXPECT_EQ(car.position.z, (p.points[2].z + c.points[2].z) / 2);
    // A car standing there sends it one segment back.
    Car& blocker = addCar(false, 7);
    blocker.position = car.position;
    // Back to the same start as the first put-back, so the blocker is the one difference.
    place(car, 5);
    car.segmentFraction = 2048;
    sim::respawnOnTrack(car, view);
    // All three indices must step back together, or the car would have neighbours that do not
    // match its segment.
    EXPECT_EQ(car.currentSegment, 4);
    EXPECT_EQ(car.previousSegment, 3);
    EXPECT_EQ(car.nextSegment, 5);
}

}  // namespace

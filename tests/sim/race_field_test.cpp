// Whole races: eight computer-driven cars lap every demo track, and a race
// with a scripted player gives the same bits on every run, pinned by a
// golden dump of chosen ticks.
//
// OSTRAVEL_UPDATE_GOLDENS=1 rewrites the dump; a dump that differs is
// written beside it as race_field.actual.txt.

#include "support/race_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/random.h"
#include "sim/track_queries.h"

namespace {

using sim::Car;
using testing_support::FieldOptions;
using testing_support::RaceField;

constexpr int32_t kFinishBound = 9000;  // ten minutes of racing for three laps

// The parameter is the number of the demo track.
class FieldFinishesTest : public ::testing::TestWithParam<int> {};

TEST_P(FieldFinishesTest, EightComputerCarsRaceThreeLapsOnTheRoad) {
    RaceField field;
    FieldOptions options;
    options.track = GetParam();
    ASSERT_EQ(field.start(options), 0);
    int32_t tick = 0;
    while (!field.allFinished() && tick < kFinishBound) {
        field.tick();
        ++tick;
        for (int i = 0; i < field.carCount(); ++i) {
            // Checked after each tick, since a car could leave the road and be back on it by the
            // finish.
            ASSERT_FALSE(field.isBeyondWalls(i)) << "car " << i << " at tick " << tick;
            // A put-back would also let a car finish, so anything but kMoving fails the race.
            ASSERT_EQ(field.stuck[static_cast<size_t>(i)], sim::StuckCheck::kMoving)
                << "car " << i << " at tick " << tick;
        }
    }
    for (int i = 0; i < field.carCount(); ++i) {
        EXPECT_EQ(field.car(i).lapsCompleted, 3) << "car " << i;
        EXPECT_GT(field.car(i).bestLapTime, 0) << "car " << i;
    }
    // Comes after the checks on each car, so a race that runs out of time first reports which cars
    // fell short.
    EXPECT_LT(tick, kFinishBound);
}

// Range leaves out its end, so this runs tracks 1 to 8.
INSTANTIATE_TEST_SUITE_P(DemoTracks, FieldFinishesTest, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Track" + std::to_string(info.param);
                         });

// The scripted player: a demo car with eight gears, steered by tilt toward
// the road three segments ahead, that brakes into a drift on the back
// straight, holds it into a spin against the wall, and later steers into
// the wall on purpose. The other seven are the computer's, in dense
// weather that spins a car out sooner.
class ScriptedRace {
public:
    // One minute of racing, at the 15 ticks a second that kFinishBound implies.
    static constexpr int32_t kTicks = 900;
    static constexpr int32_t kDriftTick = 400;
    static constexpr int32_t kWallTick = 700;

    // Keeps a reference to the field, which must therefore outlive this object.
    explicit ScriptedRace(RaceField& field) : field_(field) {
        FieldOptions options;
        options.track = 1;
        options.seed = 11;
        options.scriptedPlayer = true;
        options.cars[0] = 19;
        // Under this scheme the steering comes from tiltInput, which tick() sets.
        options.settings.controlScheme = 1;
        // A fatal assertion returns from its function, which a constructor does not allow, so this
        // one is non-fatal.
        EXPECT_EQ(field.start(options), 0);
        field.view.fieldDense = true;
    }

    // Sets the player's tilt before the field advances, because that tick steers by it. Ticks 400
    // and 401 brake at full tilt, 402 to 441 hold the tilt under throttle, and 700 to 739 tilt
    // fully the other way. The braking branch must come first, as the range after it also covers
    // its two ticks.
    void tick() {
        const int32_t t = field_.ticks;
        Car& player = field_.car(0);
        sim::KeyMask keys = sim::kKeyThrottle;
        if (t >= kDriftTick && t < kDriftTick + 2) {
            keys = sim::kKeyBrake;
            player.tiltInput = 4096;
        } else if (t >= kDriftTick && t < kDriftTick + 42) {
            player.tiltInput = 4096;
        } else if (t >= kWallTick && t < kWallTick + 40) {
            player.tiltInput = -4096;
        } else {
            player.tiltInput = tiltTowardTheRoad(player);
        }
        field_.tick(keys);
    }

private:
    // Turns the heading error into a tilt. The loops shift the error by 2048 until it lies within
    // 1024 either way, so 1500 becomes -548. Each unit is worth 64 of tilt: an error of 10 gives
    // 640, and 64 or more gives the full 4096.
    static int32_t tiltTowardTheRoad(const Car& car) {
        const sim::SimVec3& target = sim::carSegmentAhead(car, 3)->centre();
        int32_t dx = target.x - car.position.x, dz = target.z - car.position.z;
        math::normalize2Safe(dx, dz);
        int32_t h = math::angleOf(dz, dx) + 1024;
        while (h - car.yaw > 1024) {
            h -= 2048;
        }
        while (h - car.yaw < -1024) {
            h += 2048;
        }
        return std::clamp((h - car.yaw) * 64, -4096, 4096);
    }

    RaceField& field_;
};

// Every car's state that the next tick reads, as text.
std::string stateOf(RaceField& field) {
    std::ostringstream out;
    for (int i = 0; i < field.carCount(); ++i) {
        const Car& c = field.car(i);
        // The labels, order and spacing here are part of the golden dump, so changing them means
        // rewriting it even when the race is the same.
        out << i << ": seg " << c.previousSegment << ' ' << c.currentSegment << ' ' << c.nextSegment << " pos "
            << c.position.x << ' ' << c.position.y << ' ' << c.position.z << " vel " << c.velocity.x << ' '
            << c.velocity.y << ' ' << c.velocity.z << " yaw " << c.yaw << " speed " << c.speed << ' ' << c.modelSpeed
            << " gear " << c.gear << ' ' << c.gearProgress << ' ' << c.shiftDelay << " rpm " << c.engineRpm << ' '
            << c.soundRpm << " steer " << c.steering << ' ' << c.steeringVelocity << ' ' << c.turnRate << ' '
            << c.steerLimit << " slide " << c.slideAngle << ' ' << c.spinRate << ' ' << c.spinOffset << ' '
            << int{c.spinning} << " grip " << c.grip << " brake " << c.brakeBuild << " flags " << c.flags << ' '
            << c.contactFlags << " wall " << c.wallSide << ' ' << c.wallDepth << ' ' << c.edgeSide << ' '
            << c.segmentFraction << " ground " << c.groundHeight << " crash " << c.crashFrame << ' ' << c.crashAnimation
            << " lap " << c.lapQuarter << ' ' << c.lapsCompleted << ' ' << c.lapTime << ' ' << c.raceTime << " place "
            << c.racePosition << " ai " << c.ai.lane << ' ' << c.ai.targetSpeed << ' ' << c.ai.playerGap << " score "
            << c.score << ' ' << c.driftScore << '\n';
    }
    // The seed shows a run that drew a different number of random values, even while the cars
    // still agree.
    out << "random " << base::raceRandom().seed << '\n';
    return out.str();
}

// Builds a fresh field for each run and stores the state after each tick, so index t holds tick t
// + 1. The three flags are only ever raised, which lets a caller pass one variable for all of
// them.
std::vector<std::string> runScripted(bool& drifted, bool& spun, bool& hitWall) {
    RaceField field;
    ScriptedRace race(field);
    std::vector<std::string> states;
    for (int32_t t = 0; t < ScriptedRace::kTicks; ++t) {
        race.tick();
        const Car& player = field.car(0);
        drifted |= (player.flags & sim::kCarDrifting) != 0;
        spun |= player.spinning != 0;
        hitWall |= (player.contactFlags & 0x1000) != 0;
        states.push_back(stateOf(field));
    }
    return states;
}

// A file that cannot be opened reads as an empty string, so a missing golden counts as a
// difference.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RaceDeterminismTest, TheSameRaceGivesTheSameBitsEveryTick) {
    bool drifted = false, spun = false, hitWall = false;
    const std::vector<std::string> first = runScripted(drifted, spun, hitWall);
    // Without a drift, a spin and a wall hit, equal runs would say nothing about that code.
    EXPECT_TRUE(drifted);
    EXPECT_TRUE(spun);
    EXPECT_TRUE(hitWall);
    bool unused = false;
    const std::vector<std::string> second = runScripted(unused, unused, unused);
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t) {
        // Stops at the first differing tick, since later ones build on it.
        ASSERT_EQ(first[t], second[t]) << "tick " << t + 1;
    }

    // The golden dump pins the arithmetic.
    std::string dump;
    // Takes ticks 100, 200 and so on up to 900, nine states in all.
    for (size_t t = 99; t < first.size(); t += 100) {
        dump += "tick " + std::to_string(t + 1) + "\n" + first[t];
    }
    const std::string golden = std::string(OSTRAVEL_SIM_GOLDEN_DIR) + "/race_field.txt";
    const char* update = std::getenv("OSTRAVEL_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        // The temporary stream closes at the end of this statement, so the new text is on disk
        // before it is read back below.
        std::ofstream(golden) << dump;
    }
    if (readText(golden) != dump) {
        // Written before FAIL, which leaves the test at once.
        std::ofstream(std::string(OSTRAVEL_SIM_GOLDEN_DIR) + "/race_field.actual.txt") << dump;
        FAIL() << "the race differs from " << golden << "; see race_field.actual.txt beside it";
    }
}

}  // namespace

/*
 * Sets up and steps a race without a session. start() builds the track, the shared view and the
 * cars, and must succeed before tick() is used. Each tick advances the countdown, drives every
 * car, resolves contacts, ends each car's step and then updates standings and finishes. The steps
 * work on the same cars through the view, so their order matters.
 */
#include "support/race_field.h"

#include "base/random.h"
#include "packbuild/cars_writer.h"
#include "packbuild/collisions_writer.h"
#include "packbuild/track_generator.h"
#include "sim/car_data.h"
#include "sim/car_step.h"
#include "sim/driving_model.h"
#include "sim/race_grid.h"
#include "sim/race_step.h"

namespace testing_support {

using sim::Car;
using sim::SimVec3;

RaceField::RaceField() = default;
RaceField::~RaceField() = default;

int32_t RaceField::start(const FieldOptions& options) {
    options_ = options;
    // Seeded before the rest of the set-up, so draws from this stream repeat for the same options.
    base::raceRandom().seed = options.seed;
    sim::fillEasingTables(easing);
    opponents.aiWords = {90, 90, 90, 50, 30};
    const packbuild::DemoTrack& track = packbuild::demoTrack(options.track);
    const packbuild::Bytes entry = packbuild::writeCollisionEntry(packbuild::collisionEntryOf(track));
    const packbuild::TrackPoint s = packbuild::startPlace(track).point;
    const SimVec3 startPoint = {s.x, s.y, s.z};
    const int32_t carCount = options.carCount;
    // Without a scripted player every car is the computer's, and the race
    // has no local player's car.
    const int32_t playerIndex = options.scriptedPlayer ? 0 : -1;
    // The path is parsed before the view is built on it; a nonzero result ends the start with no
    // cars made.
    if (int32_t r = sim::parseTrackPath(path, entry.data(), entry.size(), carCount, playerIndex, &startPoint); r != 0) {
        return r;
    }
    path.lapCount = options.laps;
    path.carsRemaining = carCount;
    // The list is handed over while its slots are still to be filled; the loop below does that car
    // by car.
    view = sim::RaceView(&path, list_.data(), carCount);
    view.settings = options.settings;
    view.easing = &easing;
    view.opponents = &opponents;
    // Without the countdown the view starts at -1 ticks and on the last step, as if it had already
    // run.
    view.countdownTicks = options.countdown ? sim::kCountdownFirstTicks : -1;
    view.countdownStep = options.countdown ? 0 : sim::kCountdownLastStep;
    std::array<int32_t, 3> given{};
    for (int i = 0; i < carCount; ++i) {
        const auto slot = static_cast<size_t>(i);
        const sim::GridPlace place = sim::gridPlace(path, i, nullptr);
        sim::CarSpawnInfo spawn;
        spawn.modelId = options.cars[slot];
        spawn.startSegment = place.segment;
        // These pointers refer to this iteration's place, so the spawn record must not be used
        // beyond it.
        spawn.startPosition = &place.position;
        spawn.startAngles = &place.angles;
        const bool player = isScripted(i);
        spawn.isOpponent = player ? 0 : 1;
        // In a field of 8 computer cars, car 0 gets place 8 and car 7 gets place 1. The scripted
        // player gets -1.
        spawn.startPlace = player ? -1 : carCount - i;
        spawn.isPlayer = player ? 1 : 0;
        spawn.name = "driver";
        // The modes cycle through 0 to 4, so car 5 has mode 0 again.
        spawn.aiMode = player ? -1 : i % 5;
        spawn.opponentType = player ? -1 : sim::drawOpponentType(i, given);
        cars_[slot] = std::make_unique<Car>(view);
        list_[slot] = cars_[slot].get();
        sim::CarData data;
        const packbuild::Bytes bytes = packbuild::writeCarEntry(packbuild::demoCarRecord(options.cars[slot]));
        if (int32_t r = sim::parseCarEntry(bytes.data(), bytes.size(), data); r != 0) {
            return r;
        }
        if (int32_t r = sim::initCarFromData(car(i), spawn, data, view); r != 0) {
            return r;
        }
        if (player) {
            car(i).flags |= sim::kCarLocalPlayer;
        } else {
            car(i).ai.speedBias = sim::drawBasePace(spawn.opponentType);
        }
    }
    ticks = 0;
    return 0;
}

void RaceField::tick(sim::KeyMask playerKeys) {
    ++ticks;
    // Sounds are kept for one tick only, so the list does not grow over a long run.
    view.sounds.clear();
    sim::advanceCountdown(view);
    raceTick(playerKeys);
}

void RaceField::raceTick(sim::KeyMask playerKeys) {
    const int n = carCount();
    // Only driveComputerCar reports a result, so a car driven by keys keeps kMoving.
    stuck.fill(sim::StuckCheck::kMoving);
    for (int i = 0; i < n; ++i) {
        Car& c = car(i);
        if ((c.flags & sim::kCarLocalPlayer) != 0) {
            c.gears[1].length = c.firstGearLength;
        }
        // Once finished, the scripted car is driven by the computer too, though its step below
        // still ends as the player's.
        if (isScripted(i) && c.finished == 0) {
            sim::driveCar(c, playerKeys, view);
        } else {
            stuck[static_cast<size_t>(i)] = sim::driveComputerCar(c, view);
        }
    }
    // Contacts wait until every car has moved, and the step ends follow them, so no car's result
    // depends on a half-driven field.
    sim::collideField(view, false);
    for (int i = 0; i < n; ++i) {
        Car& c = car(i);
        if (isScripted(i)) {
            sim::updateCarBonuses(c, view);
            sim::finishCarStep(c, view);
        } else {
            sim::endComputerStep(c, view);
        }
    }
    // Laps are checked after the step ends: with 3 laps, a car is marked once lapsCompleted
    // reaches 3. The mark changes how a scripted car is driven from the next tick on.
    if (view.phase == 0) {
        sim::computeStandings(view, standingsOrder);
        for (int i = 0; i < n; ++i) {
            if (car(i).lapsCompleted >= path.lapCount) {
                car(i).finished = 1;
            }
        }
    }
}

bool RaceField::allFinished() const {
    // One unfinished car settles the answer; a field with no cars counts as finished.
    for (int i = 0; i < view.carCount; ++i) {
        if (cars_[static_cast<size_t>(i)]->finished == 0) {
            return false;
        }
    }
    return true;
}

// Each wall is taken as a straight line from the previous segment's point to the current one's.
// Only the two sides are tested, so a point past either end of the stretch is not reported for
// that.
bool RaceField::isBeyondWalls(int i) const {
    const Car& c = *cars_[static_cast<size_t>(i)];
    const sim::TrackSegment& s = path.route.segments[c.previousSegment];
    const sim::TrackSegment& n = path.route.segments[c.currentSegment];
    const SimVec3& p = c.position;
    // Inside, a point lies on side 1 of the line from n7 to s7 and on side 0
    // of the line from n1 to s1; on a line is not beyond it.
    return sim::sideOfLine(p.x, p.z, s.points[7].x, s.points[7].z, n.points[7].x, n.points[7].z) == 0 ||
           sim::sideOfLine(p.x, p.z, s.points[1].x, s.points[1].z, n.points[1].x, n.points[1].z) == 1;
}

}  // namespace testing_support

/*
 * Builds a race in memory by the route packed data takes: a track entry or car record is written
 * to bytes, parsed, and turned into live state. SetUp lays the track, then each addCar joins a car
 * to the view and stands it on the road. The view points into the fixture's path, easing tables
 * and car list, so it has to follow that list as it grows. Lay a different track before adding
 * cars, because place reads the route as it stands at that moment.
 */
#include "sim/race_fixture.h"

#include <cmath>

#include "base/random.h"
#include "sim/car_data.h"
#include "sim/track_fixture.h"
#include "support/app_fixture.h"

namespace sim_testing {

packbuild::CarRecord workedCar() {
    packbuild::CarRecord r;
    r.gears = {{0, 100, 1000, 3000, 120}, {100, 150, 1000, 6000, 90}, {180, 150, 3000, 7000, 60}};
    r.brakePower = 50;
    r.slideBrake = 25;
    r.slideValues = {0, 0, 100, 300};
    r.steeringValues = {75, 0};
    r.leanValues = {1, 2, 400, 600};
    r.viewValues = {300, -900, 150, 40, 0, 10, 0, 0, -1};
    r.jumpValues = {256, 0};
    r.shiftValues = {3, 0};
    // The second and third corners span 88 by 200, half the 176 by 400 that the header gives for
    // this hull.
    r.hull = {{10, -3, 40}, {-44, 30, -100}, {44, 8, 100}};
    return r;
}

void RaceFixture::SetUp() {
    testing_support::resetProgramState();
    base::raceRandom().seed = 1;
    sim::fillEasingTables(easing);
    useTrack(handTrack());
}

void RaceFixture::useTrack(const packbuild::CollisionEntry& entry, int32_t playerIndex) {
    const packbuild::Bytes bytes = packbuild::writeCollisionEntry(entry);
    ASSERT_EQ(sim::parseTrackPath(path, bytes.data(), bytes.size(), 8, playerIndex, nullptr), sim::kTrackOk);
    path.carsRemaining = 8;
    // The whole view is replaced here, so the easing pointer and the countdown state have to be
    // set again after it.
    view = sim::RaceView(&path, cars.data(), static_cast<int32_t>(cars.size()));
    view.easing = &easing;
    // Step 6 with -1 ticks is what advanceCountdown leaves behind once the race has started.
    view.countdownStep = 6;
    view.countdownTicks = -1;
}

sim::Car& RaceFixture::addCar(bool player, int32_t segment, int32_t lateral, const packbuild::CarRecord& record) {
    // Cars are held by pointer, so references returned earlier stay valid when the vector grows.
    owned.push_back(std::make_unique<sim::Car>(view));
    sim::Car& car = *owned.back();
    cars.push_back(&car);
    // The push above may have moved the array, so the view takes its address and count again.
    view.cars = cars.data();
    view.carCount = static_cast<int32_t>(cars.size());
    sim::CarSpawnInfo spawn;
    spawn.startSegment = segment;
    spawn.isPlayer = player ? 1 : 0;
    spawn.isOpponent = player ? 0 : 1;
    spawn.startPlace = player ? -1 : static_cast<int32_t>(cars.size());
    spawn.aiMode = player ? -1 : 2;
    spawn.name = "driver";
    const packbuild::Bytes bytes = packbuild::writeCarEntry(record);
    sim::CarData data;
    EXPECT_EQ(sim::parseCarEntry(bytes.data(), bytes.size(), data), sim::kCarOk);
    EXPECT_EQ(sim::initCarFromData(car, spawn, data, view), sim::kCarOk);
    if (player) {
        car.flags |= sim::kCarLocalPlayer;
    }
    place(car, segment, lateral);
    return car;
}

// The offset runs along the unit vector from the segment's centre to its point 0, which must
// therefore not coincide with the centre. On the hand track, segment 5 with lateral 100 gives
// (-100, 0, 4500): halfway between z 4000 and 5000, and 100 toward the edge at x -400.
void RaceFixture::place(sim::Car& car, int32_t segment, int32_t lateral) {
    const sim::TrackRoute& route = path.route;
    const int32_t before = sim::segmentBehind(route, segment, 1);
    const sim::SimVec3& a = route.segments[before].centre();
    const sim::SimVec3& b = route.segments[segment].centre();
    const sim::SimVec3& edge = route.segments[segment].points[0];
    const double ox = edge.x - b.x, oz = edge.z - b.z, reach = std::hypot(ox, oz);
    car.position = {static_cast<int32_t>(std::lround((a.x + b.x) / 2.0 + ox * lateral / reach)), (a.y + b.y) / 2,
                    static_cast<int32_t>(std::lround((a.z + b.z) / 2.0 + oz * lateral / reach))};
    car.previousPosition = car.position;
    car.groundHeight = car.position.y;
    car.velocity = {};
    car.speed = 0;
    car.currentSegment = segment;
    car.previousSegment = before;
    car.nextSegment = sim::segmentAhead(route, segment, 1);
    car.yaw = math::angleOf(b.z - a.z, b.x - a.x) + 1024;
    car.pitch = car.roll = 0;
    // Built only after the angles are set; the collision box is then marked stale because the car
    // has moved.
    sim::buildCarMatrix(car);
    car.collisionBoxValid = 0;
}

}  // namespace sim_testing

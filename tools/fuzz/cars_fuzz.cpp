// One entry of "Cars.bar", as model 0, over the rest of the demo data set:
// a player's car and an opponent created from it on demo track 1. A refused
// entry leaves the car as it was built; one that is taken gives a car that
// the driving model can divide by (forward gear lengths, the first gear's
// speed range, the slide limit) with a hull of at least one vertex.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "packbuild/cars_writer.h"
#include "sim/car_data.h"
#include "sim/track_path.h"

namespace {

void checkCar(const sim::Car& car, int32_t result) {
    if (result != sim::kCarOk) {
        FUZZ_CHECK(result < 0);
        FUZZ_CHECK(car.hull == nullptr && car.gear == 0 && car.topGear == 0 && car.driverName == nullptr);
        return;
    }
    FUZZ_CHECK(car.hull != nullptr && car.hull->vertexCount >= 1 && car.hull->vertices != nullptr);
    FUZZ_CHECK(car.topGear >= 1 && car.topGear <= 7 && car.gear == 1);
    for (int32_t g = 1; g <= car.topGear; ++g) {
        FUZZ_CHECK(car.gears[static_cast<size_t>(g)].length > 0);
    }
    FUZZ_CHECK(car.gears[1].topSpeed != car.lowSpeed);
    FUZZ_CHECK(car.slideLimitBase >= 2);
}

// The hull's lengths are the bounds of its vertices.
void checkHull(sim::Car& car) {
    sim::computeHullBounds(car);
    const sim::CollisionHull& h = *car.hull;
    FUZZ_CHECK(car.hullMin.x <= car.hullMax.x && car.hullMin.y <= car.hullMax.y && car.hullMin.z <= car.hullMax.z);
    FUZZ_CHECK(h.frontLength == -car.hullMin.z && h.rearLength == car.hullMax.z);
    FUZZ_CHECK(h.halfWidth == std::max(-car.hullMin.x, car.hullMax.x));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::placeDemoDataSet("Cars.bar");
    const packbuild::Bytes pack = packbuild::writeCars({packbuild::Bytes(data, data + size)});
    fuzz::writeProgramFile("Cars.bar", pack.data(), pack.size());
    sim::TrackPath path;
    FUZZ_CHECK(sim::loadTrackPath(path, 1, 2, 0, nullptr) == sim::kTrackOk);
    path.carsRemaining = 2;
    const sim::SimVec3 start = path.route.segments[0].centre();
    const sim::SimVec3 angles = {0, 1024, 0};
    for (const uint8_t isPlayer : {uint8_t{1}, uint8_t{0}}) {
        auto car = std::make_unique<sim::Car>(sim::RaceView{&path, nullptr, 0});
        sim::CarSpawnInfo spawn;
        spawn.startPosition = &start;
        spawn.startAngles = &angles;
        spawn.isPlayer = isPlayer;
        spawn.startPlace = isPlayer != 0 ? -1 : 2;
        const int32_t result = sim::initCarFromModel(*car, spawn, sim::RaceView{&path, nullptr, 0});
        checkCar(*car, result);
        if (result == sim::kCarOk) {
            checkHull(*car);
        }
    }
    return 0;
}

#pragma once
// A race on the hand-laid track of track_fixture.h, held in memory: the
// path parsed from the writer's bytes and cars made from a Cars.bar record,
// each placed between two cross lines and facing along the road.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "packbuild/cars_writer.h"
#include "packbuild/collisions_writer.h"
#include "sim/car.h"
#include "sim/driver_tables.h"
#include "sim/race_view.h"
#include "sim/track_path.h"

namespace sim_testing {

// A car whose figures the worked values use: 180 km/h in its last gear,
// lengths of 150, 60 half-degrees of steering, a steering value of 75, a
// hull 400 long and 176 wide.
packbuild::CarRecord workedCar();

class RaceFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Replaces the track; the player's car is at playerIndex (-1: none).
    void useTrack(const packbuild::CollisionEntry& entry, int32_t playerIndex = 0);
    // A new car of the race, in car-index order: the local player's (with
    // the player flag) or an opponent, on `segment` halfway from its
    // predecessor's centre, `lateral` toward cross-section point 0.
    sim::Car& addCar(bool player, int32_t segment, int32_t lateral = 0,
                     const packbuild::CarRecord& record = workedCar());
    // Puts a car there, facing along the road, standing.
    void place(sim::Car& car, int32_t segment, int32_t lateral = 0);

    sim::TrackPath path;
    sim::RaceView view;
    sim::EasingTables easing;
    std::vector<std::unique_ptr<sim::Car>> owned;
    std::vector<sim::Car*> cars;
};

}  // namespace sim_testing

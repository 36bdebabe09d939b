#pragma once
// A race on a demo track stepped by the race tick's own steps for the cars
// (sim/race_step.h), for the simulation's tests and benchmarks without the
// race session around it: the start countdown, the drive of every car, the
// contacts, the step end, the standings and each car's finish. Car 0 stands
// at the player index; it is driven by the keys given to tick() when it is
// the scripted player, else by the AI as every other car. The grid and the
// opponent types are the race load's without a script: car i on segment i,
// at its centre.

#include <array>
#include <cstdint>
#include <memory>

#include "sim/car.h"
#include "sim/driver_tables.h"
#include "sim/key_mask.h"
#include "sim/opponent_ai.h"
#include "sim/race_step.h"
#include "sim/race_view.h"
#include "sim/track_path.h"

namespace testing_support {

constexpr int kFieldCapacity = sim::kMaxRaceCars;

struct FieldOptions {
    int track = 1;  // demo track 1 to 8
    int carCount = kFieldCapacity;
    int laps = 3;
    uint32_t seed = 1;                                                // of the race random stream
    bool scriptedPlayer = false;                                      // car 0 is the local player's, driven by keys
    bool countdown = true;                                            // 84 ticks of the start countdown first
    std::array<int, kFieldCapacity> cars = {0, 1, 2, 3, 4, 5, 6, 7};  // demo car of each slot
    sim::DrivingSettings settings;
};

class RaceField {
public:
    RaceField();
    RaceField(const RaceField&) = delete;
    RaceField& operator=(const RaceField&) = delete;
    ~RaceField();

    // 0, or the negative result of the track's or a car's load.
    int32_t start(const FieldOptions& options);
    // One update of the race: the countdown step while it runs, and a race
    // tick. playerKeys drive the scripted player's car.
    void tick(sim::KeyMask playerKeys = 0);

    int carCount() const { return view.carCount; }
    sim::Car& car(int i) { return *cars_[static_cast<size_t>(i)]; }
    bool allFinished() const;
    // The car's reference point lies beyond a wall line of its segment.
    bool isBeyondWalls(int i) const;

    sim::TrackPath path;
    sim::RaceView view;
    sim::EasingTables easing;
    sim::OpponentTables opponents;
    std::array<int32_t, kFieldCapacity> standingsOrder{};
    std::array<sim::StuckCheck, kFieldCapacity> stuck{};  // what each car's stuck check found this tick
    int32_t ticks = 0;

private:
    void raceTick(sim::KeyMask playerKeys);
    bool isScripted(int i) const { return i == 0 && options_.scriptedPlayer; }

    FieldOptions options_;
    std::array<std::unique_ptr<sim::Car>, kFieldCapacity> cars_;
    std::array<sim::Car*, kFieldCapacity> list_{};
};

}  // namespace testing_support

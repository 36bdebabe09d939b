#pragma once
// The parts of one race tick that act on the cars alone: the start
// countdown, a computer-driven car's drive and its step end, the contacts
// between the cars and with the track's boxes and props, and the
// standings. The race session's tick runs them around the player's and the
// remote players' cars; the tests' race fields run them with a scripted
// player or none.

#include <array>
#include <cstdint>

#include "sim/car.h"
#include "sim/opponent_ai.h"
#include "sim/race_view.h"

namespace sim {

constexpr int32_t kMaxRaceCars = 8;

// The countdown: 42 ticks of step 0, then 7 ticks for each of steps 1 to 6;
// the race runs from the tick after step 6 ends (84 ticks after the load).
constexpr int32_t kCountdownFirstTicks = 42;
constexpr int32_t kCountdownStepTicks = 7;
constexpr int32_t kCountdownLastStep = 6;

enum class CountdownEvent {
    None,      // the step goes on
    NextStep,  // countdownStep has just advanced
    Started,   // step 6 has run out: the clocks start and countdownTicks is -1
};

// One tick of the countdown while countdownTicks is above 0 (None
// otherwise). At the start every car's race and lap clocks go back to 0,
// and a car whose throttle was held on the grid keeps a quarter of its
// first gear.
CountdownEvent advanceCountdown(RaceView& race);

// A computer-driven car's drive: a car leaving the race is taken out of it
// and a finished opponent that has slowed to 5 or below is left alone;
// any other is driven by the AI. What its stuck check found.
StuckCheck driveComputerCar(Car& car, RaceView& race);

// The contacts of one tick: every racing car's contact record rolled over,
// the pairs of cars (with playerPairsOnly, as in a two-player race, only
// the local player's car against each other car) and every car against
// the track's boxes and props.
void collideField(RaceView& race, bool playerPairsOnly);

// A computer-driven car's step after the move: its bonuses, the drift and
// bonus parts banked into a score that never goes below 0, and the step
// after the move; a car out of the race, or a finished opponent at rest,
// is left as it is.
void endComputerStep(Car& car, RaceView& race);

// Ranks the race's cars: finished cars first by race time (on equal times
// by the distance they had covered when they finished), then the others by
// the distance they have covered (a car off the main route or in a crash
// keeps the distance it had); equal keys keep car-index order. Sets
// each car's racePosition and order[0 .. carCount) to the car indices
// from first to last.
void computeStandings(RaceView& race, std::array<int32_t, kMaxRaceCars>& order);

}  // namespace sim

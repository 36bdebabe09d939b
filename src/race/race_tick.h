#pragma once
// One race tick: every car of the race advanced by one simulation step
// (15 ticks a second), the player's from the held buttons or the replay,
// the opponents by the AI, the remote players' from what the link sent;
// then the lap message, the race statistics, the standings window, the
// standings and the end rule of the race, which may end it.

#include <cstdint>

namespace sim {
class Car;
}

namespace race {

class RaceSession;

// Held-button masks of the button latch.
constexpr uint32_t kHeldThrottle = 0x1208;
constexpr uint32_t kHeldBrake = 0x8004;
constexpr uint32_t kHeldLeft = 0x0801;
constexpr uint32_t kHeldRight = 0x2002;

// The end rules (the track path's game mode).
enum EndRule : int32_t {
    kLapRace = 0,
    kEliminationRace = 1,
    kScoreRace = 2,
    kTimedRace = 3,
    kCareerMission = 10,
};

// The end music: a podium (or a test drive, or a completed mission) and
// anything else.
constexpr int32_t kPodiumMusic = 3;
constexpr int32_t kEndMusic = 4;

void raceTick(RaceSession& session);
// The local player's keys this tick from the held buttons: with the brake
// held at a standstill both brake and reverse.
uint32_t readPlayerKeys(RaceSession& session, const sim::Car& car);
// The brakes of the player's car after its keys of this tick, live or
// replayed: a brake or reverse key holds the brake.
void applyBrakeHold(RaceSession& session, sim::Car& car, uint32_t keys);
// The standings into the cars' places and the session's order.
void computeStandings(RaceSession& session);

// The place that decides the end music when the race is not a career
// mission: the position in lap races, a rank by points or by the track's
// medal times; 8 when nothing places the player.
int32_t endRank(const RaceSession& session);

}  // namespace race

#pragma once
// What the race script's zones and the career's missions do during a race:
// the trigger zones that run command lists while the player's car is in or
// out of them, the split times at the checkpoints, and the mission
// objectives (types 1 to 14) that complete or fail a career event.

#include <cstdint>

namespace sim {
struct WpRecord;
}

namespace race {

class RaceSession;

// Bits of a wp record's flags.
constexpr int32_t kZoneDisabled = 0x1;
constexpr int32_t kZoneFiresInside = 0x4;
constexpr int32_t kZoneFiresOutside = 0x8;

// A split faster than this replaces only an empty best: a checkpoint
// passed again at once is no lap.
constexpr int32_t kShortestBestSplitMs = 3001;
// Ticks against a wall that fail objective type 12.
constexpr int32_t kWallTicksAllowed = 75;

// Per race tick: every enabled zone whose condition holds runs its
// commands, on every tick it holds.
void checkTriggerZones(RaceSession& session);
// Whether the track point (-x, z) lies in the zone: a circle of radius
// extentX or a box of half sizes extentX and extentZ around the record's
// position; never for another shape.
bool isPointInZone(const RaceSession& session, int32_t x, int32_t z, const sim::WpRecord& record);
// Per race tick: the checkpoint ahead and the split time at each one passed.
void updateCheckpointTiming(RaceSession& session);
// Per race tick of a career mission: the objective of the selected event.
void checkMissionObjectives(RaceSession& session);
// Whether the mission is over (the end rule of a career mission).
bool isMissionObjectiveMet(const RaceSession& session);

}  // namespace race

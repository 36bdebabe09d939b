#pragma once
// The start of a race: where each car stands on the grid and which of the
// three opponent types each computer-driven car is, with its base pace.
// Every draw comes from the race random stream, so a replay or the other
// handset draws the same field.

#include <array>
#include <cstdint>

#include "sim/track_path.h"

namespace sim {

// Where a car starts: its segment, its point and its angles (pitch, yaw,
// roll: 0, the yaw, 0).
struct GridPlace {
    int32_t segment = 0;
    SimVec3 position;
    SimVec3 angles;
};

// Car i's place: with a grid record the record's point (track axes) and the
// segment that holds it (0 when none does); without one the centre of
// segment i. Either way it faces the centre of the segment after its own.
// bounded: on a main route shorter than the field, car i takes segment i
// modulo the route's length, so no car stands outside the segments. The
// path must have segments.
GridPlace gridPlace(const TrackPath& path, int32_t carIndex, const SimVec3* recordPoint);

// The opponent type (0 to 2) of car i: cars 1, 2 and 3 take 0, 1 and 2
// (car 0, when it is an opponent, -1); from car 4 on, single steps of the
// race stream until a type under its cap comes up. The caps (2, 3 and 4) count
// only the cars from 4 on, whose types `given` counts.
int32_t drawOpponentType(int32_t carIndex, std::array<int32_t, 3>& given);

// An opponent's base pace, the percent the AI adds to its target speed:
// one draw d (0 to 5) for a type of 0 to 2, giving 10 + d, 5 + d and d;
// 0, without a draw, for any other type.
int32_t drawBasePace(int32_t type);

}  // namespace sim

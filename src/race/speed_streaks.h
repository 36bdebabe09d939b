#pragma once
// The speed streaks: while the player's car runs above 70 % of its top
// speed, thin wedges run from the middle of the screen out to its edge,
// and the camera's field of view widens with them.

#include <cstdint>

namespace race {

class RaceSession;
struct SpeedStreaks;
struct StreakQuad;

// The ring radii and the 280 quads for a screen of W by H; every ray free.
void layoutSpeedStreaks(SpeedStreaks& streaks, int32_t width, int32_t height);
// The point where the ray from the screen centre at `angle` (radians,
// 0 to 2 pi, counter-clockwise from the right with the screen's y up)
// meets ring `ring`.
void streakEdgePoint(const SpeedStreaks& streaks, int32_t width, int32_t height, int32_t ring, float angle, int16_t& x,
                     int16_t& y);
// Once per race update: the field-of-view boost and new rays from the
// player's speed (only while racing), then every ray's step.
void spawnSpeedStreaks(RaceSession& session);
// Once per frame: every ray in a segment, without depth test, in screen space.
void drawSpeedStreaks(const RaceSession& session);

}  // namespace race

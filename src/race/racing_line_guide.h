#pragma once
// The racing-line guide: during the countdown a ribbon of 24 racing-line
// samples from a curve behind the player's car forward, coloured green to
// red by how far the car stands from the line. It only rebuilds pool 2's
// trail; the race drawing draws it with that pool.

#include <cstdint>

namespace scene {
struct SkidMarkTrail;
}

namespace race {

class RaceSession;
class RacingLine;

// ARGB colours as the guide keeps them: red in the low byte, then green,
// blue and alpha.
constexpr uint32_t kGuideGreen = 0xFF1DEC07;
constexpr uint32_t kGuideYellow = 0xFF0BCFFF;
constexpr uint32_t kGuideRed = 0xFF0000FF;
constexpr int32_t kGuideSamples = 24;
constexpr uint32_t kGuideTexture = 30923;

// Per byte c = from + trunc((to - from) x percent / 100), limited to 0..255.
uint32_t lerpColour(uint32_t from, uint32_t to, int32_t percent);
// The guide's colour at a horizontal distance d (world units) from the line.
uint32_t guideColour(float distance);
// Rebuilds the guide ribbon, or leaves it to age away (another phase, a
// replay, no line, no trail free, the car on a branch, no curve found).
void drawRacingLineGuide(RaceSession& session);
// `count` consecutive samples from (curve, sample) on, each with the
// colour's alpha replaced by 200, added to the trail with the scene's up as
// normal; after sample 7 comes the next curve, after the last curve curve 0.
void addGuidePoints(const RacingLine& line, int32_t curve, int32_t sample, int32_t count, scene::SkidMarkTrail& trail,
                    uint32_t colour);

}  // namespace race

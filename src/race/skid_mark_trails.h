#pragma once
// The race's share of the skid-mark trails: every trail of a pool ages once
// per race update and is drawn as a ribbon of quads, coloured by its
// texture. The car models lay the points (scene/skid_marks.h).

#include <cstdint>

namespace scene {
struct SkidMarkPool;
struct SkidMarkTrail;
}  // namespace scene

namespace race {

// One ageing step for every trail of the pool: from the newest point each
// point loses one step of life; the leading run still alive is the strip
// drawn, and the points behind the first dead one are not touched.
void ageSkidMarks(scene::SkidMarkPool& pool);
// Every trail of the pool whose newest point is alive.
void drawSkidMarks(const scene::SkidMarkPool& pool);
// One ribbon, face culling off, under the current stack's top; a trail with
// fewer than two live points draws nothing.
void drawSkidMarkTrail(const scene::SkidMarkTrail& trail);

}  // namespace race

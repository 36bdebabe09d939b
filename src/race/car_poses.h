#pragma once
// The pose each car is drawn in, once per race update: the body's tilt on
// the road or in a jump, its lean, the crash tumble, and a pose of its own
// for the shadow, which stays on the ground.

#include <cstdint>

namespace race {

class RaceSession;

// Writes bodyPoses and shadowPoses of every car of the car list. The mode
// is not read.
void updateCarVisuals(RaceSession& session, int32_t mode = 1);

}  // namespace race

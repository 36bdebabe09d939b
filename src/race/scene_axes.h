#pragma once
// The race's two frames for one place. The scene draws in Q15 (32768 = one
// world unit) with x = -track x, y = track z and z the height; the track
// path works in world units with y up.

#include "math/fixed_q15.h"
#include "math/sim_math.h"
#include "math/vector_q15.h"

namespace race {

// The track point of a scene point: x negated before the arithmetic shift,
// so that -1 in the scene stays 0 on the track.
inline math::SimVec3 trackPointOf(const math::Vec3Q15& p) {
    return {math::wrapNeg(p[0]) >> 15, p[2] >> 15, p[1] >> 15};
}

// The scene point of a track point: (-x, z, y) x 32768, wrapping as the
// handset's shifts do.
inline math::Vec3Q15 scenePointOf(const math::SimVec3& p) {
    return {static_cast<math::Q15>(static_cast<uint32_t>(math::wrapNeg(p.x)) << 15),
            static_cast<math::Q15>(static_cast<uint32_t>(p.z) << 15),
            static_cast<math::Q15>(static_cast<uint32_t>(p.y) << 15)};
}

}  // namespace race

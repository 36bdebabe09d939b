// Stand-ins until the skid-mark trails are built: a pool records its size.

#include "race/skid_marks.h"

namespace race {

bool createSkidMarkPool(SkidMarkPool& pool, int32_t trailCount, int32_t pointsPerTrail, int32_t textureId, int32_t,
                        float, int32_t) {
    pool = SkidMarkPool{trailCount, pointsPerTrail, textureId};
    return true;
}

void destroySkidMarkPool(SkidMarkPool& pool) {
    pool = SkidMarkPool{};
}

}  // namespace race

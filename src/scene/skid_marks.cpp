// Stand-ins until the skid-mark trails are drawn and aged by the race: the
// pools hand trails out and back, and trails keep their points and colour.

#include "scene/skid_marks.h"

#include <new>

#include "base/alloc_hooks.h"

namespace scene {
namespace {

void freeTrail(SkidMarkTrail* trail) {
    if (trail != nullptr) {
        base::hookFree(trail->points);
        base::hookFree(trail);
    }
}

bool isFree(const SkidMarkPool& pool, int32_t i) {
    const SkidMarkTrail* t = pool.trails[i];
    return pool.inUse[i] == 0 && (t->newest < 0 || t->points[t->newest].life == 0);
}

}  // namespace

bool createSkidMarkPool(SkidMarkPool& pool, int32_t trailCount, int32_t pointsPerTrail, int32_t textureId,
                        int32_t spacing, float, int32_t lifeSteps) {
    destroySkidMarkPool(pool);
    if (trailCount < 0 || pointsPerTrail < 1) {
        return false;
    }
    pool.textureId = textureId;
    pool.pointsPerTrail = pointsPerTrail;
    pool.inUse = static_cast<uint8_t*>(base::allocZeroed(static_cast<size_t>(trailCount) + 1));
    pool.trails = static_cast<SkidMarkTrail**>(base::allocZeroed((trailCount + 1) * sizeof(SkidMarkTrail*)));
    if (pool.inUse == nullptr || pool.trails == nullptr) {
        destroySkidMarkPool(pool);
        return false;
    }
    for (int32_t i = 0; i < trailCount; ++i) {
        void* storage = base::allocZeroed(sizeof(SkidMarkTrail));
        auto* points = static_cast<SkidMarkPoint*>(base::allocZeroed(pointsPerTrail * sizeof(SkidMarkPoint)));
        if (storage == nullptr || points == nullptr) {
            base::hookFree(storage);
            base::hookFree(points);
            destroySkidMarkPool(pool);
            return false;
        }
        SkidMarkTrail* trail = new (storage) SkidMarkTrail();
        trail->spacing = spacing;
        trail->lifeSteps = lifeSteps;
        trail->capacity = pointsPerTrail;
        trail->points = points;
        pool.trails[i] = trail;
        pool.trailCount = i + 1;
    }
    return true;
}

void destroySkidMarkPool(SkidMarkPool& pool) {
    for (int32_t i = 0; pool.trails != nullptr && i < pool.trailCount; ++i) {
        freeTrail(pool.trails[i]);
    }
    base::hookFree(pool.trails);
    base::hookFree(pool.inUse);
    pool = SkidMarkPool{};
}

SkidMarkTrail* takeSkidMarkTrail(SkidMarkPool& pool) {
    for (int32_t i = 0; i < pool.trailCount; ++i) {
        if (isFree(pool, i)) {
            pool.inUse[i] = 1;
            return pool.trails[i];
        }
    }
    return nullptr;
}

bool takeSkidMarkTrails(SkidMarkPool& pool, std::array<SkidMarkTrail*, 4>& out) {
    std::array<int32_t, 4> found{};
    size_t n = 0;
    for (int32_t i = 0; i < pool.trailCount && n < found.size(); ++i) {
        if (isFree(pool, i)) {
            found[n++] = i;
        }
    }
    if (n < found.size()) {
        return false;
    }
    for (size_t k = 0; k < found.size(); ++k) {
        pool.inUse[found[k]] = 1;
        out[k] = pool.trails[found[k]];
    }
    return true;
}

void giveBackSkidMarkTrail(SkidMarkPool& pool, const SkidMarkTrail* trail) {
    for (int32_t i = 0; trail != nullptr && i < pool.trailCount; ++i) {
        if (pool.trails[i] == trail) {
            pool.inUse[i] = 0;
            return;
        }
    }
}

int32_t addSkidMarkPoint(SkidMarkTrail& trail, const math::Vec3Q15& point, const math::Vec3Q15&) {
    if (trail.capacity < 1) {
        return 0;
    }
    if (trail.pointCount >= 2) {
        SkidMarkPoint& newest = trail.points[trail.newest];
        const math::Vec3Q15 d = {math::wrapSub(point[0], newest.position[0]),
                                 math::wrapSub(point[1], newest.position[1]),
                                 math::wrapSub(point[2], newest.position[2])};
        if (static_cast<int64_t>(math::vec3Length(d)) < static_cast<int64_t>(trail.spacing) * math::kQ15One) {
            newest = {point, trail.lifeSteps};
            return 0;
        }
    }
    // A full trail drops its oldest point.
    trail.newest = (trail.newest + 1) % trail.capacity;
    trail.points[trail.newest] = {point, trail.lifeSteps};
    if (trail.pointCount < trail.capacity) {
        ++trail.pointCount;
    }
    return 1;
}

void clearSkidMarkTrail(SkidMarkTrail& trail) {
    for (int32_t i = 0; i < trail.capacity; ++i) {
        trail.points[i].life = 0;
    }
}

}  // namespace scene

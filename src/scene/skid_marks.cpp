/*
 * Pools ribbon trails and turns the points fed to a trail into vertex pairs for a strip of quads.
 * A pool owns its trails and a trail owns three buffers: the index list is filled once, while
 * points and vertices are rewritten as the trail grows. A caller takes a trail, feeds it through
 * addSkidMarkPoint and gives it back; the in-use byte and the life of the newest point together
 * decide when it can be handed out again.
 */
#include "scene/skid_marks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/alloc_hooks.h"
#include "math/fixed_q15.h"
#include "scene/texture_library.h"

namespace scene {
namespace {

math::Vec3Q15 difference(const math::Vec3Q15& a, const math::Vec3Q15& b) {
    return {math::wrapSub(a[0], b[0]), math::wrapSub(a[1], b[1]), math::wrapSub(a[2], b[2])};
}

// Scales v to a Q15 unit vector through the reciprocal; a length of 0 (no
// direction) or exactly 1.0 is left alone.
void normaliseByReciprocal(math::Vec3Q15& v) {
    const math::Q15 length = math::vec3Length(v);
    if (length == 0 || length == math::kQ15One) {
        return;
    }
    // With a length of 65536 (2.0), k is 16384 and a component of 65536 becomes 32768. The early
    // return also keeps a zero length out of this divide.
    const math::Q15 k = math::fixedDivide(math::kQ15One, length);
    for (math::Q15& c : v) {
        c = static_cast<math::Q15>((static_cast<int64_t>(c) * k) >> 15);
    }
}

void freeTrail(SkidMarkTrail* trail) {
    if (trail != nullptr) {
        freeSkidMarkTrail(*trail);
        base::hookFree(trail);
    }
}

}  // namespace

bool initSkidMarkTrail(SkidMarkTrail& trail, int32_t points, int32_t texture, int32_t life, float width) {
    freeSkidMarkTrail(trail);
    trail.spacing = kTrailSpacing;
    trail.texture = texture;
    if (texture >= 0) {
        if (TextureLibrary* library = textureLibrary()) {
            library->markTextureWanted(texture);
        }
    }
    trail.life = life;
    trail.width = width;
    if (points < 2 || points > 0x8000) {
        return false;  // bounded: the 16-bit indices reach 2N - 1
    }
    const auto n = static_cast<size_t>(points);
    trail.points = static_cast<TrailPoint*>(base::allocZeroed(n * sizeof(TrailPoint)));
    trail.vertices = static_cast<TrailVertex*>(base::allocZeroed(2 * n * sizeof(TrailVertex)));
    trail.indices = static_cast<uint16_t*>(base::allocZeroed(6 * (n - 1) * sizeof(uint16_t)));
    if (trail.points == nullptr || trail.vertices == nullptr || trail.indices == nullptr) {
        freeSkidMarkTrail(trail);
        return false;
    }
    trail.capacity = points;
    // Quad q joins points q and q + 1 with two triangles that share the edge from b + 1 to b + 2.
    // For q = 1 the indices are 2, 3, 4, 5, 4, 3; the last quad, q = n - 2, reaches vertex 2n - 1.
    for (size_t q = 0; q + 1 < n; ++q) {
        const auto b = static_cast<uint16_t>(2 * q);
        const uint16_t quad[6] = {b,
                                  static_cast<uint16_t>(b + 1),
                                  static_cast<uint16_t>(b + 2),
                                  static_cast<uint16_t>(b + 3),
                                  static_cast<uint16_t>(b + 2),
                                  static_cast<uint16_t>(b + 1)};
        std::copy(std::begin(quad), std::end(quad), trail.indices + 6 * q);
    }
    return true;
}

void freeSkidMarkTrail(SkidMarkTrail& trail) {
    base::hookFree(trail.points);
    base::hookFree(trail.vertices);
    base::hookFree(trail.indices);
    trail = SkidMarkTrail{};
}

bool createSkidMarkPool(SkidMarkPool& pool, int32_t trailCount, int32_t points, int32_t texture, int32_t life,
                        float width) {
    destroySkidMarkPool(pool);
    if (trailCount < 0) {
        return false;
    }
    const auto count = static_cast<size_t>(trailCount);
    // One element to spare keeps both sizes above zero when trailCount is 0.
    pool.inUse = static_cast<uint8_t*>(base::allocZeroed(count + 1));
    pool.trails = static_cast<SkidMarkTrail**>(base::allocZeroed((count + 1) * sizeof(SkidMarkTrail*)));
    if (pool.inUse == nullptr || pool.trails == nullptr) {
        destroySkidMarkPool(pool);
        return false;
    }
    for (int32_t i = 0; i < trailCount; ++i) {
        void* storage = base::allocZeroed(sizeof(SkidMarkTrail));
        if (storage == nullptr) {
            destroySkidMarkPool(pool);
            return false;
        }
        // Zeroed memory lacks the member defaults, such as texture -1, so the trail is constructed
        // in place first.
        SkidMarkTrail* trail = new (storage) SkidMarkTrail();
        pool.trails[i] = trail;
        // Counted before it is set up, so that destroySkidMarkPool also frees this trail when
        // initSkidMarkTrail fails.
        pool.trailCount = i + 1;
        if (!initSkidMarkTrail(*trail, points, texture, life, width)) {
            destroySkidMarkPool(pool);
            return false;
        }
    }
    return true;
}

void destroySkidMarkPool(SkidMarkPool& pool) {
    base::hookFree(pool.inUse);
    for (int32_t i = 0; pool.trails != nullptr && i < pool.trailCount; ++i) {
        freeTrail(pool.trails[i]);
    }
    base::hookFree(pool.trails);
    pool = SkidMarkPool{};
}

bool isSkidMarkTrailFree(const SkidMarkPool& pool, int32_t i) {
    const SkidMarkTrail* t = pool.trails[i];
    // A trail without buffers has no points[0] to read, so capacity is tested first.
    return pool.inUse[i] == 0 && (t->capacity == 0 || t->points[0].life <= 0);
}

SkidMarkTrail* takeSkidMarkTrail(SkidMarkPool& pool) {
    for (int32_t i = 0; i < pool.trailCount; ++i) {
        if (isSkidMarkTrailFree(pool, i)) {
            pool.inUse[i] = 1;
            return pool.trails[i];
        }
    }
    return nullptr;
}

bool takeSkidMarkTrails(SkidMarkPool& pool, std::array<SkidMarkTrail*, 4>& out) {
    size_t n = 0;
    for (int32_t i = 0; i < pool.trailCount && n < out.size(); ++i) {
        if (isSkidMarkTrailFree(pool, i)) {
            pool.inUse[i] = 1;
            out[n++] = pool.trails[i];
        }
    }
    if (n == out.size()) {
        return true;
    }
    // Too few were free. Clearing the bytes set above makes these trails available again, since
    // their newest points were already dead.
    for (size_t k = 0; k < n; ++k) {
        giveBackSkidMarkTrail(pool, out[k]);
    }
    out = {};
    return false;
}

void giveBackSkidMarkTrail(SkidMarkPool& pool, const SkidMarkTrail* trail) {
    for (int32_t i = 0; trail != nullptr && i < pool.trailCount; ++i) {
        if (pool.trails[i] == trail) {
            pool.inUse[i] = 0;
            return;
        }
    }
}

int32_t addSkidMarkPoint(SkidMarkTrail& trail, const math::Vec3Q15& position, const math::Vec3Q15& normal) {
    if (trail.capacity < 2) {
        return 0;
    }
    // lastPosition stays put while the newest point is moved, so slow travel adds up. With a
    // spacing of 15, positions 6 and 12 away from it move the newest point, and one 18 away is
    // shifted in.
    if (trail.liveCount >= 2 && math::vec3Length(difference(position, trail.lastPosition)) <= trail.spacing) {
        trail.points[0] = {position, normal, trail.life};
        buildSkidMarkEdge(trail, 0);
        return 0;
    }
    shiftSkidMarkPoint(trail, position, normal);
    return 1;
}

void shiftSkidMarkPoint(SkidMarkTrail& trail, const math::Vec3Q15& position, const math::Vec3Q15& normal) {
    if (trail.capacity < 2) {
        return;
    }
    trail.lastPosition = position;
    const auto n = static_cast<size_t>(trail.capacity);
    // Makes room at index 0; in a full trail the oldest point and its two vertices drop off the
    // end. Built vertices move along with their points, so older edges keep their shape and
    // texture coordinates without being recomputed.
    std::memmove(trail.points + 1, trail.points, (n - 1) * sizeof(TrailPoint));
    std::memmove(trail.vertices + 2, trail.vertices, 2 * (n - 1) * sizeof(TrailVertex));
    trail.points[0] = {position, normal, trail.life};
    trail.liveCount = std::min(trail.liveCount + 1, trail.capacity);
    // The first point had no neighbour to give it a direction, so its edge waits for the second
    // point. It must be built before edge 0, which continues from its u.
    if (trail.liveCount == 2) {
        buildSkidMarkEdge(trail, 1);
    }
    if (trail.liveCount >= 2) {
        buildSkidMarkEdge(trail, 0);
    }
}

void buildSkidMarkEdge(SkidMarkTrail& trail, int32_t i) {
    if (i < 0 || i >= trail.capacity || trail.capacity < 2) {
        return;
    }
    const TrailPoint& p = trail.points[i];
    // From the older point toward the newer.
    math::Vec3Q15 d = i == 0 ? difference(trail.points[0].position, trail.points[1].position)
                             : difference(trail.points[i - 1].position, p.position);
    // Two points at the same place give a zero direction; side and o are then zero too, and both
    // vertices fall on the point.
    normaliseByReciprocal(d);
    math::Vec3Q15 side = {
        math::wrapSub(math::mulQ15(d[1], p.normal[2]), math::mulQ15(d[2], p.normal[1])),
        math::wrapSub(math::mulQ15(d[2], p.normal[0]), math::mulQ15(d[0], p.normal[2])),
        math::wrapSub(math::mulQ15(d[0], p.normal[1]), math::mulQ15(d[1], p.normal[0])),
    };
    // The cross product is shorter than 1.0 when the normal is not square to the direction, which
    // would narrow the ribbon.
    normaliseByReciprocal(side);
    math::Vec3Q15 o;
    math::vectorTimesFactorQ15(o, side, trail.width * 0.5f);
    TrailVertex& a = trail.vertices[2 * i];
    TrailVertex& b = trail.vertices[2 * i + 1];
    a.position = difference(p.position, o);
    b.position = {math::wrapAdd(p.position[0], o[0]), math::wrapAdd(p.position[1], o[1]),
                  math::wrapAdd(p.position[2], o[2])};
    a.v = 0;
    b.v = math::kQ15One;
    a.colour = b.colour = trail.colour;
    if (i == 0) {
        // The texture runs along the ribbon once per 100 world units.
        const int32_t step = math::vec3Length(difference(trail.points[0].position, trail.points[1].position)) / 100;
        // Counts on from the vertices of point 1, not from its own old value, so rebuilding edge 0
        // as the newest point moves does not pile up steps. A segment of 50 world units is 1638400
        // long and gives a step of 16384, half a texture.
        a.u = math::wrapAdd(trail.vertices[2].u, step);
        b.u = math::wrapAdd(trail.vertices[3].u, step);
    } else {
        a.u = b.u = 0;  // the start of a ribbon
    }
}

void clearSkidMarkTrail(SkidMarkTrail& trail) {
    for (int32_t i = 0; i < trail.liveCount; ++i) {
        trail.points[i].life = 0;
    }
    // isSkidMarkTrailFree looks at points[0] whatever liveCount is, so it is cleared even when the
    // loop had nothing to do.
    if (trail.capacity > 0) {
        trail.points[0].life = 0;
    }
}

}  // namespace scene

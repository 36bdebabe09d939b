#include "render/matrices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/debug_log.h"
#include "math/square_root.h"
#include "math/tables.h"
#include "render/render_context.h"

namespace render {
namespace {

using math::Q15;

// Signed division truncating toward zero, cut to 32 bits.
// bounded: a zero divisor (a field of view too narrow for the sine table, an
// empty viewport) gives 0 instead of a fault.
int32_t divide(int64_t a, int64_t b) {
    return b == 0 ? 0 : static_cast<int32_t>(a / b);
}

// A side plane through the eye that meets the screen 4 pixels less steeply
// than its edge: its normal (-t, 1) / sqrt(t^2 + 1) in Q15, t in Q12.
void sidePlane(int32_t focalLength, int32_t size, Q15& normalAcross, Q15& normalZ) {
    const int32_t t =
        divide(static_cast<int32_t>(static_cast<uint32_t>(math::wrapSub(focalLength, 4)) << 12), size >> 1);
    const uint32_t r = math::fixedSqrtFine(static_cast<uint32_t>(t) * static_cast<uint32_t>(t) + 16777216u);
    normalAcross = divide(static_cast<int32_t>(static_cast<uint32_t>(math::wrapNeg(t)) << 15), r);
    normalZ = divide(134217728, r);
}

bool modelviewMode(const RenderContext& c) {
    return c.matrixMode == kGlModelview;
}

}  // namespace

void loadMatrix(RenderContext& c, const Q15* m) {
    if (!modelviewMode(c)) {
        return;
    }
    std::copy_n(m, 16, c.modelviewTop);
}

void pushMatrix(RenderContext& c) {
    if (!modelviewMode(c)) {
        return;
    }
    if (c.modelviewDepth + 1 >= kModelviewCapacity) {
        base::reportMisuse("pushMatrix: the modelview stack is full (%d matrices)\n", kModelviewCapacity);
        return;
    }
    ++c.modelviewDepth;
    c.modelviewStack[c.modelviewDepth] = c.modelviewStack[c.modelviewDepth - 1];
    c.modelviewTop = c.modelviewStack[c.modelviewDepth].data();
}

void popMatrix(RenderContext& c) {
    if (!modelviewMode(c)) {
        return;
    }
    if (c.modelviewDepth <= 0) {
        base::reportMisuse("popMatrix: the modelview stack holds only its first matrix\n");
        return;
    }
    --c.modelviewDepth;
    c.modelviewTop = c.modelviewStack[c.modelviewDepth].data();
}

void setViewport(RenderContext& c, int32_t x, int32_t y, int32_t w, int32_t h) {
    c.viewportX = x;
    c.viewportY = y;
    c.viewportWidth = w;
    c.viewportHeight = h;
    c.projectionWidth = w;
    c.projectionHeight = h;
    c.centreX = static_cast<int32_t>((static_cast<uint32_t>(w / 2) << 15) | 0x4000u);
    c.centreY = static_cast<int32_t>((static_cast<uint32_t>(h / 2) << 15) | 0x4000u);
}

void setPerspective(RenderContext& c, Q15 fov, int32_t nearDepth, int32_t farDepth) {
    c.nearDepth = nearDepth;
    c.farDepth = farDepth;

    // The smallest shift that brings every depth key below 65536.
    int32_t d = math::wrapSub(farDepth, nearDepth);
    int32_t s = 0;
    while (d >= 65536) {
        d >>= 1;
        ++s;
    }
    c.bucketShift = s;

    const math::SineTable& sine = math::sineTable();
    const int32_t h = fov / 2;
    const int32_t i1 = ((math::wrapAdd(h, 2949120) / 360) >> 4) & 4095;  // +90 degrees: the cosine
    const int32_t i2 = ((h / 360) >> 4) & 4095;
    const int32_t m = std::min(c.projectionHeight, 320) >> 1;
    c.focalLength = divide(static_cast<int64_t>(m) * sine[i1], sine[i2]) >> 1;

    sidePlane(c.focalLength, c.projectionHeight, c.yPlaneNormalY, c.yPlaneNormalZ);
    sidePlane(c.focalLength, c.projectionWidth, c.xPlaneNormalX, c.xPlaneNormalZ);
}

}  // namespace render

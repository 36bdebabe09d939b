#include "render/matrices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/debug_log.h"
#include "render/render_context.h"
#include "scene/engine3d.h"

namespace render {
namespace {

using scene::Q15;

// Entry i = sqrt(i) * 2^18, rounded; entry 4096 = 2^24.
constexpr int32_t kSqrtEntries = 4097;

const std::array<uint32_t, kSqrtEntries>& sqrtTable() {
    static const std::array<uint32_t, kSqrtEntries> table = [] {
        std::array<uint32_t, kSqrtEntries> t{};
        for (int32_t i = 0; i < kSqrtEntries; ++i) {
            t[i] = static_cast<uint32_t>(std::llround(std::sqrt(static_cast<double>(i)) * 262144.0));
        }
        return t;
    }();
    return table;
}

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
        divide(static_cast<int32_t>(static_cast<uint32_t>(scene::wrapSub(focalLength, 4)) << 12), size >> 1);
    const uint32_t r = fixedSqrtFine(static_cast<uint32_t>(t) * static_cast<uint32_t>(t) + 16777216u);
    normalAcross = divide(static_cast<int32_t>(static_cast<uint32_t>(scene::wrapNeg(t)) << 15), r);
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
        core::reportMisuse("pushMatrix: the modelview stack is full (%d matrices)\n", kModelviewCapacity);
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
        core::reportMisuse("popMatrix: the modelview stack holds only its first matrix\n");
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
    int32_t d = scene::wrapSub(farDepth, nearDepth);
    int32_t s = 0;
    while (d >= 65536) {
        d >>= 1;
        ++s;
    }
    c.bucketShift = s;

    const scene::SineTable& sine = scene::sineTable();
    const int32_t h = fov / 2;
    const int32_t i1 = ((scene::wrapAdd(h, 2949120) / 360) >> 4) & 4095;  // +90 degrees: the cosine
    const int32_t i2 = ((h / 360) >> 4) & 4095;
    const int32_t m = std::min(c.projectionHeight, 320) >> 1;
    c.focalLength = divide(static_cast<int64_t>(m) * sine[i1], sine[i2]) >> 1;

    sidePlane(c.focalLength, c.projectionHeight, c.yPlaneNormalY, c.yPlaneNormalZ);
    sidePlane(c.focalLength, c.projectionWidth, c.xPlaneNormalX, c.xPlaneNormalZ);
}

uint32_t fixedSqrt(uint32_t v) {
    const auto& t = sqrtTable();
    if ((v >> 12) == 0) {
        return t[v] >> 10;
    }
    if ((v >> 16) == 0) {
        const uint32_t i = v >> 4, f = v & 15;
        return f == 0 ? t[i] >> 8 : (t[i] + ((t[i + 1] - t[i]) * f >> 4)) >> 8;
    }
    if ((v >> 24) == 0) {
        const uint32_t i = v >> 12, f = v & 4095;
        return f == 0 ? t[i] >> 4 : (t[i] + ((t[i + 1] - t[i]) * f >> 12)) >> 4;
    }
    const uint32_t i = v >> 20, f = v & 0xFFFFF;
    return f == 0 ? t[i] : t[i] + (((t[i + 1] - t[i]) >> 8) * f >> 12);
}

uint32_t fixedSqrtFine(uint32_t v) {
    // bounded: the index is taken unsigned, so an argument of 2^31 or more
    // (a wrapped square) still reads inside the table.
    const auto& t = sqrtTable();
    if ((v >> 12) == 0) {
        return t[v] >> 18;
    }
    if ((v >> 16) == 0) {
        const uint32_t i = v >> 4, f = v & 15;
        return f == 0 ? t[i] >> 16 : (t[i] + ((t[i + 1] - t[i]) * f >> 4)) >> 16;
    }
    if ((v >> 24) == 0) {
        const uint32_t i = v >> 12, f = v & 4095;
        return f == 0 ? t[i] >> 12 : (t[i] + ((t[i + 1] - t[i]) * f >> 12)) >> 12;
    }
    const uint32_t i = v >> 20, f = v & 0xFFFFF;
    return f == 0 ? t[i] >> 8 : (t[i] + (((t[i + 1] - t[i]) >> 8) * f >> 12)) >> 8;
}

}  // namespace render

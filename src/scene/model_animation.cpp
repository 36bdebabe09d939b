/*
 * Reads the pose values of an animation's tracks and, during a cross-fade, mixes them with a
 * stored pose. A plain reading copies the track's values; the blended readings do the same first
 * and then move the result in place, so the output buffer is both target and answer. Rotations
 * also get a sign check before the mix and a normalisation after it. The blend pose and weight sit
 * in the shared animation record, so the playing instance must set them before evaluating.
 */
#include "scene/model_animation.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "base/alloc_hooks.h"

namespace scene {
namespace {

bool holdsTrack(const ModelAnimation& animation, int32_t track) {
    return track >= 0 && track < animation.trackCount && animation.tracks[track] != nullptr;
}

// Linear step from stored to target. Stored 1000, target 3000 and weight 16384 (one half) give
// 1000 + (2000 * 16384 >> 15) = 2000; weight 0 gives stored and 32768 gives target. The product is
// taken in 64 bits because it can exceed 32.
math::Q15 blendValue(math::Q15 stored, math::Q15 target, math::Q15 weight) {
    return math::wrapAdd(stored,
                         static_cast<math::Q15>((static_cast<int64_t>(math::wrapSub(target, stored)) * weight) >> 15));
}

// Expects out to hold the track's plain values already and blendPose to be non-null; the callers
// see to both.
void blendToward(const ModelAnimation& animation, int32_t track, math::Q15* out) {
    const math::Q15* stored = animation.blendPose + animation.valueOffsets[track];
    for (int32_t k = 0; k < animation.tracks[track]->valueCount; ++k) {
        out[k] = blendValue(stored[k], out[k], animation.blendWeight);
    }
}

}  // namespace

void ConstantTrack::evaluateValues(math::Q15, math::Q15* out) const {
    std::memcpy(out, values, valueCount * sizeof(math::Q15));
}

void evaluateTrack(const ModelAnimation& animation, int32_t track, math::Q15 phase, math::Q15* out) {
    if (holdsTrack(animation, track)) {
        animation.tracks[track]->evaluateValues(phase, out);
    }
}

void evaluateTrackBlended(const ModelAnimation& animation, int32_t track, math::Q15 phase, math::Q15* out) {
    if (!holdsTrack(animation, track)) {
        return;
    }
    animation.tracks[track]->evaluateValues(phase, out);
    if (animation.blendPose != nullptr) {
        blendToward(animation, track, out);
    }
}

void evaluateRotationBlended(const ModelAnimation& animation, int32_t track, math::Q15 phase, math::Q15* out) {
    if (!holdsTrack(animation, track)) {
        return;
    }
    const ConstantTrack& t = *animation.tracks[track];
    t.evaluateValues(phase, out);
    if (animation.blendPose == nullptr) {
        return;
    }
    // The dot product with the stored quaternion over the values the track has.
    const math::Q15* stored = animation.blendPose + animation.valueOffsets[track];
    math::Q15 dot = 0;
    for (int32_t k = 0; k < t.valueCount; ++k) {
        dot = math::wrapAdd(dot, math::mulQ15(out[k], stored[k]));
    }
    // A quaternion and its negative are the same rotation. A negative dot product means the two
    // lie on opposite sides, and mixing them directly would pass near zero length and turn the
    // long way.
    if (dot < 0) {
        for (int32_t k = 0; k < t.valueCount; ++k) {
            out[k] = math::wrapNeg(out[k]);
        }
    }
    blendToward(animation, track, out);
    // A linear mix of two unit quaternions is shorter than unit length. This reads and writes four
    // words, whatever the track's valueCount.
    normalizeQuaternionQ15(out);
}

void releaseAnimation(ModelAnimation& animation) {
    // The table's entries point into trackStorage, so they are not freed one by one. valueOffsets
    // and blendPose belong to the model and the instance and are left alone.
    base::hookFree(animation.values);
    base::hookFree(animation.tracks);
    base::hookFree(animation.trackStorage);
    animation.values = nullptr;
    animation.tracks = nullptr;
    animation.trackStorage = nullptr;
    animation.trackCount = 0;
}

void floatsToQ15(void* values, int32_t n) {
    auto* words = static_cast<uint32_t*>(values);
    for (int32_t k = 0; k < n; ++k) {
        // A float and a Q15 word are both 32 bits, so each result fits over its source. A second
        // call on the same array would read Q15 words as floats.
        words[k] = static_cast<uint32_t>(math::floatToQ15(std::bit_cast<float>(words[k])));
    }
}

math::Q15 inverseLengthQ15(math::Q15 n) {
    const float a = std::bit_cast<float>(0x3F758559u);  // 0.959066
    const float c = std::bit_cast<float>(0x3F800A31u);  // 1.000311
    const float rootA = std::sqrt(a);
    const math::Q15 b = math::floatToQ15(c / rootA);
    // The slope of c / sqrt(n) at a, which is -c / (2 * a * sqrt(a)). For n = 32768, d is 1341 and
    // the slope term is -715, taking b from 33470 to 32755.
    const math::Q15 m = math::floatToQ15(-0.5f * c / (a * rootA));
    const int32_t d = math::truncateToInt32(static_cast<float>(n) - a * 32768.0f);
    return math::wrapAdd(b, static_cast<math::Q15>((static_cast<int64_t>(d) * m) >> 15));
}

void normalizeQuaternionQ15(math::Q15* q) {
    math::Q15 n = 0;
    for (int32_t k = 0; k < 4; ++k) {
        n = math::wrapAdd(n, math::mulQ15(q[k], q[k]));
    }
    const math::Q15 s0 = inverseLengthQ15(n);
    math::Q15 s = s0;
    // n is a squared length: 9887 is about 0.30 and 27211 about 0.83. The straight line falls
    // below the true curve away from a, so shorter quaternions use the square or the cube of the
    // factor.
    if (n < 9887) {
        s = math::mulQ15(s0, math::mulQ15(s0, s0));
    } else if (n < 27211) {
        s = math::mulQ15(s0, s0);
    }
    for (int32_t k = 0; k < 4; ++k) {
        q[k] = math::mulQ15(q[k], s);
    }
}

}  // namespace scene

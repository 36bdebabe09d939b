#pragma once
// The animations of the jointed models. Each animation is a set of constant
// tracks holding one pose; tracks are read through two callbacks that the
// instance playing the animation switches between the plain reading and the
// cross-fade toward the pose it captured when the animation started.

#include <array>
#include <cstdint>

#include "math/fixed_q15.h"

namespace scene {

// The one track kind of the format.
constexpr int32_t kConstantTrackKind = 1;
// Values of one track: a position has 3, a rotation quaternion 4 (x, y, z, w).
constexpr int32_t kMaxTrackValues = 4;
using TrackValues = std::array<math::Q15, kMaxTrackValues>;

// Tracks of a model: 2j is joint j's position, 2j + 1 its rotation; the
// bounding-sphere centre and radius follow at the model's trackBase.
constexpr int32_t positionTrack(int32_t joint) {
    return 2 * joint;
}
constexpr int32_t rotationTrack(int32_t joint) {
    return 2 * joint + 1;
}

class ConstantTrack final {
public:
    ConstantTrack(uint8_t valueCount, const math::Q15* values) : valueCount(valueCount), values(values) {}

    // Copies its values to out; the phase does not matter.
    virtual void evaluateValues(math::Q15 phase, math::Q15* out) const;
    virtual int32_t getTrackKind() const { return kConstantTrackKind; }

    uint8_t valueCount;       // at most kMaxTrackValues
    const math::Q15* values;  // inside the animation's value array
};

struct ModelAnimation;
// Reads track `track` at the phase into out (kMaxTrackValues words; a track
// writes only its own values). A track outside the animation leaves out as
// it is.
using TrackEvaluator = void (*)(const ModelAnimation& animation, int32_t track, math::Q15 phase, math::Q15* out);

void evaluateTrack(const ModelAnimation& animation, int32_t track, math::Q15 phase, math::Q15* out);
// The plain values moved from the blend pose toward them by the blend weight.
void evaluateTrackBlended(const ModelAnimation& animation, int32_t track, math::Q15 phase, math::Q15* out);
// A rotation: turned to the blend pose's side of the sphere first, so that
// the fade takes the short way, then blended and renormalised.
void evaluateRotationBlended(const ModelAnimation& animation, int32_t track, math::Q15 phase, math::Q15* out);

struct ModelAnimation {
    TrackEvaluator evaluateVector = evaluateTrack;
    TrackEvaluator evaluateRotation = evaluateTrack;
    int16_t frameCount = 0;                 // the length in frames; at least 1
    math::Q15* values = nullptr;            // valueCount words, converted from the file's floats
    int32_t valueCount = 0;                 // V of the entry
    ConstantTrack** tracks = nullptr;       // trackCount, none null
    ConstantTrack* trackStorage = nullptr;  // every track of the animation, one allocation
    int16_t trackCount = 0;
    // The model's: where each track's first value sits in a pose buffer,
    // trackCount + 1 entries, the last the total.
    const int32_t* valueOffsets = nullptr;
    // The stored pose and weight of the instance evaluating the animation:
    // the records are shared by every instance of the model.
    const math::Q15* blendPose = nullptr;
    math::Q15 blendWeight = math::kQ15One;
};

// Frees the values, the track table and the tracks' storage.
void releaseAnimation(ModelAnimation& animation);

// n floats converted in place into Q15 words, saturating as floatToQ15 does.
void floatsToQ15(void* values, int32_t n);

// Each component scaled by the approximate inverse length; the further the
// quaternion is from unit length, the more often the correction is applied.
void normalizeQuaternionQ15(math::Q15* q);
// First-order expansion of c / sqrt(n) around n = a, Q15; n = 32768 gives 32755.
math::Q15 inverseLengthQ15(math::Q15 n);

}  // namespace scene

// Reading one animation of a jointed model's entry: the frame count, the
// value array converted to Q15, and one constant track per track.

#include <new>

#include "scene/internal/jointed_loading.h"

namespace scene {
namespace {

// The kinds, then {u8, value count, u16} per track; tracks are made over
// the value array in order.
int32_t readTracks(content::EntryReader& in, ModelAnimation& animation, std::span<int8_t> counts) {
    const int32_t trackCount = animation.trackCount;
    if (!in.holds(static_cast<uint64_t>(trackCount) * 5)) {
        return kJointedBadEntry;
    }
    for (int32_t t = 0; t < trackCount; ++t) {
        // bounded: kind 1 is the only track the format defines.
        if (static_cast<int32_t>(in.u8()) != kConstantTrackKind) {
            return kJointedBadAnimation;
        }
    }
    // kept: the tracks live in one allocation, released with the animation.
    animation.trackStorage = static_cast<ConstantTrack*>(base::allocZeroed(trackCount * sizeof(ConstantTrack)));
    if (animation.trackStorage == nullptr) {
        return kJointedNoAnimation;
    }
    int64_t cursor = 0;
    for (int32_t t = 0; t < trackCount; ++t) {
        in.u8();
        const int32_t count = in.s8();
        in.u16();
        // bounded: a track holds at most four values, and the tracks' values
        // lie inside the value array.
        if (count < 0 || count > kMaxTrackValues || cursor + count > animation.valueCount) {
            return kJointedBadAnimation;
        }
        counts[t] = static_cast<int8_t>(count);
        animation.tracks[t] =
            new (&animation.trackStorage[t]) ConstantTrack(static_cast<uint8_t>(count), animation.values + cursor);
        cursor += count;
    }
    return in.ok() ? 0 : kJointedBadEntry;
}

// The first animation lays out the pose buffer for all: entry t is where
// track t's first value goes, the last entry the total.
int32_t takeTrackLayout(JointedModel& m, const ModelAnimation& animation, std::span<const int8_t> counts) {
    if (m.valueOffsets == nullptr) {
        // bounded: every joint has its position and rotation tracks.
        if (animation.trackCount < 2 * m.jointCount) {
            return kJointedBadAnimation;
        }
        m.valueOffsets = allocRecords<int32_t>(static_cast<uint64_t>(animation.trackCount) + 1);
        if (m.valueOffsets == nullptr) {
            return kJointedNoAnimation;
        }
        m.trackCount = animation.trackCount;
        for (int32_t t = 0; t < animation.trackCount; ++t) {
            m.valueOffsets[t + 1] = m.valueOffsets[t] + counts[t];
        }
        return 0;
    }
    // bounded: every animation shares the first one's pose layout.
    if (animation.trackCount != m.trackCount) {
        return kJointedBadAnimation;
    }
    for (int32_t t = 0; t < animation.trackCount; ++t) {
        if (m.valueOffsets[t + 1] - m.valueOffsets[t] != counts[t]) {
            return kJointedBadAnimation;
        }
    }
    return 0;
}

}  // namespace

int32_t readAnimation(content::EntryReader& in, JointedModel& m, ModelAnimation& animation) {
    animation.frameCount = static_cast<int16_t>(in.s16());
    const uint32_t values = in.u32();
    if (!in.ok() || values > INT32_MAX / 4 || !in.holds(static_cast<uint64_t>(values) * 4)) {
        return kJointedBadEntry;
    }
    // bounded: time and phase are divided by the frame count.
    if (animation.frameCount < 1) {
        return kJointedBadAnimation;
    }
    animation.values = allocRecords<math::Q15>(values);
    if (values > 0 && animation.values == nullptr) {
        return kJointedNoAnimation;
    }
    animation.valueCount = static_cast<int32_t>(values);
    for (uint32_t k = 0; k < values; ++k) {
        animation.values[k] = math::floatToQ15(in.f32());
    }

    const int32_t trackCount = in.s16();
    if (!in.ok()) {
        return kJointedBadEntry;
    }
    if (trackCount < 1) {
        return kJointedNoAnimation;
    }
    animation.tracks = allocRecords<ConstantTrack*>(static_cast<uint64_t>(trackCount));
    int8_t* counts = allocRecords<int8_t>(static_cast<uint64_t>(trackCount));
    if (animation.tracks == nullptr || counts == nullptr) {
        base::freeArray(counts);
        return kJointedNoAnimation;
    }
    animation.trackCount = static_cast<int16_t>(trackCount);
    const std::span<int8_t> countSpan(counts, static_cast<size_t>(trackCount));
    int32_t r = readTracks(in, animation, countSpan);
    if (r == 0) {
        r = takeTrackLayout(m, animation, countSpan);
    }
    base::freeArray(counts);
    animation.valueOffsets = m.valueOffsets;
    return r;
}

}  // namespace scene

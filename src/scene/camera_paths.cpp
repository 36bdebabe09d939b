/*
 * Loads scripted eye paths from a pack and plays one of them back as an offset from the car.
 * Loading fills the slots in file order and stops at the first path that cannot be read. Playback
 * needs loadCameraTracks first, then one advanceCameraTracks per tick; cameraPositionFromTracks
 * only reads the resulting state and can be called at any point between ticks.
 */
#include "scene/camera_paths.h"

#include "base/alloc_hooks.h"
#include "base/debug_log.h"
#include "content/pack_stream.h"

namespace scene {
namespace {

constexpr const char* kCameraPack = "camera.bar";
constexpr int32_t kKeyBytes = 16;

// Sums and products of the paths' values wrap at 32 bits, as the
// simulation's do: a damaged file gives a strange eye, never an overflow.
int32_t wrap32(int64_t v) {
    // Keeps the low 32 bits: 2147483648 comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Fills the path only after its last key has been read, so a failure part way frees the array and
// leaves the slot as it was.
int32_t readKeys(CameraPath& path, content::PackStream& pack) {
    const uint32_t count = content::readPackU32(pack);
    if (count == 0) {
        return kCameraPathsOk;  // a path without keys: an empty slot
    }
    if (count > kMaxCameraKeys) {
        return kCameraPathsTooLarge;
    }
    auto* keys = base::allocArray<CameraKey>(count);
    if (keys == nullptr) {
        return kCameraPathsTooLarge;
    }
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t bytes[kKeyBytes];
        if (content::readPack(pack, bytes, kKeyBytes) != content::kPackOk) {
            base::freeArray(keys);
            return kCameraPathsTruncated;
        }
        int32_t words[4];
        for (int w = 0; w < 4; ++w) {
            const uint8_t* b = bytes + 4 * w;
            // Each byte is widened to unsigned before its shift, so a high top byte does not shift
            // into the sign of an int, and the host's byte order plays no part.
            words[w] = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
        }
        keys[k] = {words[0], words[1], words[2], words[3]};
    }
    path.keys = keys;
    path.keyCount = count;
    return kCameraPathsOk;
}

}  // namespace

int32_t loadCameraPaths(CameraPaths& paths) {
    // Emptying the slots first keeps keys of an earlier load from surviving a missing or short
    // pack.
    releaseCameraPaths(paths);
    content::PackStream* pack = content::openPack(kCameraPack);
    if (pack == nullptr) {
        base::debugLog("loadCameraPaths: %s does not open; the path view has no paths\n", kCameraPack);
        return kCameraPathsMissing;
    }
    const uint32_t count = content::readPackU32(*pack);
    int32_t result = kCameraPathsOk;
    // bounded: paths past the fifth are not read; the slots keep five.
    for (uint32_t p = 0; p < count && p < kCameraPathSlots; ++p) {
        const int32_t read = readKeys(paths[p], *pack);
        if (read == kCameraPathsOk) {
            continue;
        }
        result = result == kCameraPathsOk ? read : result;
        // After a refused count the keys that follow cannot be found.
        base::debugLog("loadCameraPaths: path %u of %s does not read (%d); it and those after it stay empty\n", p,
                       kCameraPack, read);
        break;
    }
    content::closePack(pack);
    return result;
}

void releaseCameraPaths(CameraPaths& paths) {
    for (CameraPath& path : paths) {
        base::freeArray(path.keys);
        path.keyCount = 0;
    }
}

void resetCameraTracks(CameraTrackSet& set) {
    set = CameraTrackSet{};
}

void loadCameraTracks(CameraTrackSet& set, const CameraPath& path) {
    resetCameraTracks(set);
    if (path.keys == nullptr || path.keyCount == 0) {
        return;
    }
    // The set borrows the path, which must stay in place while it plays.
    set.path = &path;
    set.endFrame = path.keys[path.keyCount - 1].frame;
}

void advanceCameraTracks(CameraTrackSet& set) {
    // An endFrame of 0 does not stop playback here; such a path runs until its queues are empty.
    if (set.finished || (set.endFrame != 0 && set.frame >= set.endFrame)) {
        return;
    }
    // Assumed done until a track below still has a key queued.
    set.finished = true;
    const uint32_t count = set.path != nullptr ? set.path->keyCount : 0;
    for (size_t t = 0; t < 3; ++t) {
        if (set.next[t] >= count) {
            continue;
        }
        set.finished = false;
        const CameraKey& key = set.path->keys[set.next[t]];
        const int32_t value = t == 0 ? key.x : (t == 1 ? key.y : key.z);
        const int64_t target = static_cast<int64_t>(value) * 4096;
        if (key.frame > set.frame) {
            // At least 1 in this branch, so the division is sound. Dividing what is left by the
            // ticks left corrects earlier truncation: from 0 to 10 in 3 ticks goes 3, 6, 10.
            const int64_t ticks = static_cast<int64_t>(key.frame) - set.frame;
            set.current[t] = wrap32(set.current[t] + (target - set.current[t]) / ticks);
        } else {
            // A key that is due or overdue is taken at once, one per track and tick, so keys
            // sharing a frame are passed on successive ticks.
            set.current[t] = wrap32(target);
            ++set.next[t];
        }
    }
    set.frame = wrap32(static_cast<int64_t>(set.frame) + 1);
}

math::SimVec3 cameraPositionFromTracks(const CameraTrackSet& set, const math::SimVec3& carPosition,
                                       const math::SimVec3& carAngles) {
    // Held in 64 bits because the sum of three products with Q12 matrix entries can pass 32.
    const int64_t o[3] = {set.current[0] >> 12, set.current[1] >> 12, set.current[2] >> 12};
    // The identity in Q12, where 4096 stands for 1; the turns below build on it in this order, and
    // another order would give another orientation.
    math::Matrix34 m = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096, 0, 0, 0};
    math::rotateMatrixX(m, carAngles.x);
    math::rotateMatrixY(m, carAngles.y + 1024);
    math::rotateMatrixZ(m, carAngles.z);
    // Takes the offset as a row vector times the matrix; the shift removes the matrix's Q12 scale,
    // so an unturned matrix returns the offset unchanged.
    const auto column = [&](int c) { return (m[c] * o[0] + m[3 + c] * o[1] + m[6 + c] * o[2]) >> 12; };
    return {wrap32(carPosition.x + column(0)), wrap32(carPosition.y + column(1)), wrap32(carPosition.z + column(2))};
}

}  // namespace scene

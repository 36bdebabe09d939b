// The decompressed data of "camera.bar" as the race camera reads it: five
// slots, each empty or holding its keys, whatever the file says; each
// filled path played to its end, and the camera's path view run on a flat
// track, without an overflow or a read outside the keys.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "scene/game_camera.h"

namespace {

// A straight flat road along z, 1000 units wide.
class FlatTrack final : public scene::CameraTrack {
public:
    math::SimVec3 lanePointAhead(int32_t n, int32_t lane) const override {
        return {(lane - 4) * 125, 0, n * 400};
    }
    void keepInsideEdges(math::SimVec3&) const override {}
    int32_t groundHeightAt(int32_t, int32_t, int32_t) const override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::writePackFile("camera.bar", data, size);
    scene::GameCamera camera(5);
    for (const scene::CameraPath& path : camera.paths) {
        FUZZ_CHECK((path.keyCount == 0) == (path.keys == nullptr));
        FUZZ_CHECK(path.keyCount <= scene::kMaxCameraKeys);
        if (path.keyCount == 0) {
            continue;
        }
        scene::CameraTrackSet set;
        scene::loadCameraTracks(set, path);
        for (uint32_t tick = 0; tick < path.keyCount + 64 && !set.finished; ++tick) {
            scene::advanceCameraTracks(set);
            scene::cameraPositionFromTracks(set, {100, 50, -300}, {3, 700, -5});
        }
    }
    const FlatTrack track;
    scene::CameraCar car;
    car.position = {0, 0, 1000};
    car.flags = scene::kCameraPathRequested;
    const scene::CameraContext context;
    for (int tick = 0; tick < 40; ++tick) {
        camera.mode = scene::kViewPath;
        scene::updateCamera(camera, track, car, scene::kCameraKeep, context);
        if (tick % 8 == 7) {
            camera.lastMode = -1;  // enter the view again: another path
        }
    }
    return 0;
}

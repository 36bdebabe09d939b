#include "packbuild/camera_writer.h"

#include <cmath>

namespace packbuild {

Bytes writeCameraPathsData(const std::vector<CameraPathData>& paths) {
    Bytes out;
    putU32(out, static_cast<uint32_t>(paths.size()));
    for (const CameraPathData& path : paths) {
        putU32(out, static_cast<uint32_t>(path.size()));
        for (const CameraKeyData& key : path) {
            for (const int32_t word : key) {
                putU32(out, static_cast<uint32_t>(word));
            }
        }
    }
    return out;
}

Bytes writeCameraPaths(const std::vector<CameraPathData>& paths) {
    return writePackContainer(writeCameraPathsData(paths));
}

std::vector<CameraPathData> demoCameraPaths() {
    struct Orbit {
        double radius;      // world units from the car
        double height;      // above it
        double turns;       // round the car over the path; negative: the other way
        int32_t keys;       // keys after the first
        int32_t keyTicks;   // ticks between keys
    };
    // The path's axes: x across the car, y up, z along it.
    static constexpr Orbit kOrbits[] = {
        {900, 250, 1.0, 12, 8}, {700, 150, -1.0, 12, 6}, {1300, 500, 0.5, 8, 12}, {600, 90, -0.75, 9, 7},
        {1100, 350, 1.5, 16, 6}};
    constexpr double kPi = 3.14159265358979323846;
    std::vector<CameraPathData> paths;
    for (const Orbit& o : kOrbits) {
        CameraPathData path;
        for (int32_t k = 0; k <= o.keys; ++k) {
            const double a = 2.0 * kPi * o.turns * k / o.keys;
            const double lift = o.height * (1.0 + 0.25 * std::sin(a));
            path.push_back({static_cast<int32_t>(std::lround(o.radius * std::sin(a))),
                            static_cast<int32_t>(std::lround(lift)),
                            static_cast<int32_t>(std::lround(o.radius * std::cos(a))), k * o.keyTicks});
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace packbuild

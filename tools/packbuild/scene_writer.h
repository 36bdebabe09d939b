#pragma once
// "sceneslib.bar": the scene of track k in entry k, found by position
// (index form B, ids equal to positions; entry 0 is never read). An entry
// holds the placed objects, the light list and the racing line, all
// little-endian, positions in the scene's axes (toSceneAxes).

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

// 31 bytes: model id, position, rotation quaternion (x, y, z, w), kind byte
// (low nibble the kind, high nibble draw flags).
struct SceneObjectRecord {
    uint16_t modelId = 0;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};
    uint8_t kindByte = 0;
};

// The presence byte (0: present; anything else: absent, and nothing more
// is written for the record), then 4 bytes the game skips and a direction.
struct SceneLightRecord {
    uint8_t presence = 0;
    uint32_t skipped = 0;
    std::array<float, 3> direction{};
};

// Four control points of three floats, P0 first.
using BezierCurve = std::array<std::array<float, 3>, 4>;

struct SceneEntryData {
    std::vector<SceneObjectRecord> objects;
    std::vector<SceneLightRecord> lights;  // at most 255
    std::vector<BezierCurve> racingLine;
    // Written in place of the curve count when set: a count that disagrees
    // with the curves (negative, or more than follow).
    std::optional<int16_t> curveCountWord;
};

Bytes writeSceneEntry(const SceneEntryData& entry);
// The racing line alone, as it ends an entry: the count (or countWord when
// given), then the curves.
Bytes writeRacingLine(const std::vector<BezierCurve>& curves, std::optional<int16_t> countWord = std::nullopt);
// The archive: entry k is entries[k].
Bytes writeScenes(const std::vector<Bytes>& entries);

}  // namespace packbuild

/*
 * Lays out a scene entry as counted objects, lights and a racing line, then packs finished entries
 * into a compressed archive indexed by position. writeSceneEntry ends with the bytes of
 * writeRacingLine, which can also be used alone. Sizes are checked before a count is narrowed, and
 * one that does not fit ends the program instead of wrapping.
 */
#include "packbuild/scene_writer.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

namespace packbuild {
namespace {

void putFloat(Bytes& out, float value) {
    // The float's bits are kept as they are, so negative zero and NaN patterns go through this
    // step unrounded.
    putU32(out, std::bit_cast<uint32_t>(value));
}

}  // namespace

Bytes writeSceneEntry(const SceneEntryData& entry) {
    if (entry.objects.size() > UINT16_MAX || entry.lights.size() > UINT8_MAX) {
        std::fprintf(stderr, "packbuild: a scene entry holds more than its counts can say\n");
        std::abort();
    }
    Bytes out;
    putU16(out, static_cast<uint16_t>(entry.objects.size()));
    for (const SceneObjectRecord& o : entry.objects) {
        putU16(out, o.modelId);
        for (const float v : o.position) {
            putFloat(out, v);
        }
        for (const float v : o.rotation) {
            putFloat(out, v);
        }
        out.push_back(o.kindByte);
    }
    out.push_back(static_cast<uint8_t>(entry.lights.size()));
    // The presence bytes form a run of their own ahead of the light data. Presences 0, 1, 0 give
    // three bytes and then two records of 16 bytes, for the first and third light.
    for (const SceneLightRecord& light : entry.lights) {
        out.push_back(light.presence);
    }
    for (const SceneLightRecord& light : entry.lights) {
        if (light.presence == 0) {
            putU32(out, light.skipped);
            for (const float v : light.direction) {
                putFloat(out, v);
            }
        }
    }
    const Bytes line = writeRacingLine(entry.racingLine, entry.curveCountWord);
    out.insert(out.end(), line.begin(), line.end());
    return out;
}

Bytes writeRacingLine(const std::vector<BezierCurve>& curves, std::optional<int16_t> countWord) {
    if (curves.size() > INT16_MAX) {
        std::fprintf(stderr, "packbuild: a racing line of %zu curves does not fit its count\n", curves.size());
        std::abort();
    }
    Bytes out;
    // An explicit count changes only this word: with -1 it becomes 0xFFFF, and the curves still
    // follow in full. Without one, three curves give the count 3 and 2 + 3 * 48 = 146 bytes.
    putU16(out, static_cast<uint16_t>(countWord.value_or(static_cast<int16_t>(curves.size()))));
    for (const BezierCurve& curve : curves) {
        for (const std::array<float, 3>& point : curve) {
            for (const float v : point) {
                putFloat(out, v);
            }
        }
    }
    return out;
}

Bytes writeScenes(const std::vector<Bytes>& entries) {
    return writePackContainer(writePositionIndexed(entries));
}

}  // namespace packbuild

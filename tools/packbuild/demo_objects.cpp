/*
 * Builds small meshes from a few numbers each and gathers them, with the cars, animated props and
 * road pieces, into one list of serialised models sorted by id. The mesh helpers share a pattern:
 * batch() picks texture and material for the shapes that follow, and finish() hands over the
 * model. demoModels() pairs these meshes with their ids, and demoObjects() passes each source to
 * the writer for its type. One-sided faces depend on their corner order, so swapping corners turns
 * them away.
 */
#include "packbuild/demo_objects.h"

#include <algorithm>
#include <cmath>

#include "packbuild/demo_cars.h"
#include "packbuild/demo_road.h"
#include "packbuild/demo_textures.h"
#include "packbuild/mesh_builder.h"

namespace packbuild {
namespace {

// Sines and cosines rounded to 1/4096, so that the output does not hang on
// the last bit of the maths library.
float roundedSin(double turns) {
    // An eighth of a turn gives 2896 / 4096 = 0.70703125. Tiny remainders, such as in the sine of
    // half a turn, become 0, so points that should meet do.
    return static_cast<float>(std::round(std::sin(turns * 6.283185307179586) * 4096.0) / 4096.0);
}
float roundedCos(double turns) {
    return static_cast<float>(std::round(std::cos(turns * 6.283185307179586) * 4096.0) / 4096.0);
}

// A flat square standing upright in the x-z plane, seen from both sides.
SimpleModelData flare(float size) {
    MeshBuilder b;
    b.batch(kFlareTexture, kTwoSidedMaterial);
    const float h = size / 2;
    b.quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h});
    return b.finish();
}

// A dome over the eye, seen from inside: rings from the horizon up.
SimpleModelData skyDome() {
    constexpr int kSegments = 16;
    constexpr int kRings = 6;
    constexpr float kRadius = 15000.0f;
    MeshBuilder b;
    b.batch(kSkyTexture, kTwoSidedMaterial);
    for (int ring = 0; ring < kRings; ++ring) {
        const double a0 = 0.25 * ring / kRings, a1 = 0.25 * (ring + 1) / kRings;
        for (int s = 0; s < kSegments; ++s) {
            const double t0 = static_cast<double>(s) / kSegments, t1 = static_cast<double>(s + 1) / kSegments;
            auto at = [&](double turn, double up) {
                const float flat = kRadius * roundedCos(up);
                // The dome is sunk by 2000, so its rim lies at z = -2000 and its top at 13000. At
                // the top the cosine is 0, and the last ring's upper corners fall on one point.
                return MeshPoint{flat * roundedCos(turn), flat * roundedSin(turn), kRadius * roundedSin(up) - 2000.0f};
            };
            // The texture goes round four times; as 4 is a whole number, the last segment's edge
            // matches the first.
            const float u0 = static_cast<float>(s) * 4 / kSegments, u1 = static_cast<float>(s + 1) * 4 / kSegments;
            const float v0 = 1.0f - static_cast<float>(ring + 1) / kRings,
                        v1 = 1.0f - static_cast<float>(ring) / kRings;
            b.quad(at(t0, a0), at(t1, a0), at(t1, a1), at(t0, a1), u0, v0, u1, v1);
        }
    }
    return b.finish();
}

// An eight-sided cone on a square base plate; its side is one strip that
// runs round it, bottom and top ring in turn.
SimpleModelData trafficCone() {
    MeshBuilder b;
    b.batch(kConeTexture, kOneSidedMaterial);
    b.box({-20, -20, 0}, {20, 20, 4});
    std::vector<ListVertex> side;
    // Nine steps for eight sides: the last returns to the first position but with u = 1 instead of
    // 0, so the texture does not run backwards across the last side.
    for (int s = 0; s <= 8; ++s) {
        const double turn = static_cast<double>(s % 8) / 8;
        const float u = static_cast<float>(s) / 8;
        side.push_back(b.vertex(b.point({14 * roundedCos(turn), 14 * roundedSin(turn), 4}), b.uv(u, 1)));
        side.push_back(b.vertex(b.point({2 * roundedCos(turn), 2 * roundedSin(turn), 70}), b.uv(u, 0)));
    }
    b.strip(side);
    return b.finish();
}

// A stack of tyres: an eight-sided column.
SimpleModelData tyreStack() {
    MeshBuilder b;
    b.batch(kTyreStackTexture, kOneSidedMaterial);
    for (int s = 0; s < 8; ++s) {
        const double t0 = s / 8.0, t1 = (s + 1) / 8.0;
        const MeshPoint a = {35 * roundedCos(t0), 35 * roundedSin(t0), 0},
                        c = {35 * roundedCos(t1), 35 * roundedSin(t1), 0};
        // v runs to 4, so the texture repeats four times over the height of 100.
        b.quad(a, c, {c.x, c.y, 100}, {a.x, a.y, 100}, 0, 0, 1, 4);
        b.triangle(b.vertex(b.point({0, 0, 100}), b.uv(0.5f, 0.5f)), b.vertex(b.point({a.x, a.y, 100}), b.uv(0, 0)),
                   b.vertex(b.point({c.x, c.y, 100}), b.uv(1, 0)));
    }
    return b.finish();
}

SimpleModelData block(uint16_t texture, MeshPoint lo, MeshPoint hi, float repeat) {
    MeshBuilder b;
    b.batch(texture, kOneSidedMaterial);
    b.box(lo, hi, repeat);
    return b.finish();
}

// Two crossed upright quads.
SimpleModelData tree() {
    MeshBuilder b;
    b.batch(kTreeTexture, kTwoSidedMaterial);
    // Where one quad is seen edge-on the other is seen broadside, so the tree keeps its width from
    // all round.
    b.quad({-150, 0, 0}, {150, 0, 0}, {150, 0, 600}, {-150, 0, 600});
    b.quad({0, -150, 0}, {0, 150, 0}, {0, 150, 600}, {0, -150, 600});
    return b.finish();
}

// A board on two posts: two batches that share the posts' top corners.
SimpleModelData board() {
    MeshBuilder b;
    b.batch(kBoardTexture, kTwoSidedMaterial);
    // The board has no thickness and needs the two-sided material, while the posts are closed
    // boxes. They end at z = 150, where the board begins.
    b.quad({-300, 0, 150}, {300, 0, 150}, {300, 0, 400}, {-300, 0, 400});
    b.batch(kConcreteTexture, kOneSidedMaterial);
    b.box({-280, -10, 0}, {-260, 10, 150});
    b.box({260, -10, 0}, {280, 10, 150});
    return b.finish();
}

// A diamond: two square pyramids.
SimpleModelData diamond(uint16_t texture, float size) {
    MeshBuilder b;
    b.batch(texture, kOneSidedMaterial);
    const float h = size / 2;
    const MeshPoint top = {0, 0, size}, bottom = {0, 0, 0};
    // The ring sits at half the size, so the diamond stands on z = 0: size 80 puts the ring at 40
    // and the tip at 80.
    const MeshPoint ring[4] = {{h, 0, h}, {0, h, h}, {-h, 0, h}, {0, -h, h}};
    for (int s = 0; s < 4; ++s) {
        const MeshPoint a = ring[s], c = ring[(s + 1) % 4];
        auto v = [&](MeshPoint p, float u, float w) { return b.vertex(b.point(p), b.uv(u, w)); };
        b.triangle(v(a, 0, 1), v(c, 1, 1), v(top, 0.5f, 0));
        // The ring corners come in reverse order here, because the lower pyramid hangs upside
        // down; in the order used above, its faces would point inward.
        b.triangle(v(c, 1, 0), v(a, 0, 0), v(bottom, 0.5f, 1));
    }
    return b.finish();
}

// Flat ground under the whole track, seen from above: a grid of squares,
// so that no triangle is much larger than the road's.
SimpleModelData groundTile() {
    constexpr int kCells = 4;
    constexpr float kRepeatsPerCell = 3;
    MeshBuilder b;
    b.batch(kGrassTexture, kOneSidedMaterial);
    const float cell = static_cast<float>(kGroundTileSize) / kCells, h = kGroundTileSize / 2.0f;
    for (int i = 0; i < kCells; ++i) {
        for (int j = 0; j < kCells; ++j) {
            const float x0 = -h + cell * i, y0 = -h + cell * j, x1 = x0 + cell, y1 = y0 + cell;
            // Each cell maps 0 to 3 afresh. Whole repeats let neighbouring cells join without a
            // seam, and the tile shows 12 across.
            b.quad({x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, 0, 0, kRepeatsPerCell, kRepeatsPerCell);
        }
    }
    return b.finish();
}

// A wide range of hills standing far off, seen from both sides.
SimpleModelData backdrop(float width, float height) {
    MeshBuilder b;
    b.batch(kMountainTexture, kTwoSidedMaterial);
    const float h = width / 2;
    // The foot reaches down to z = -200, so the hills have no visible gap beneath them when they
    // stand on ground at 0.
    b.quad({-h, 0, -200}, {h, 0, -200}, {h, 0, height}, {-h, 0, height}, 0, 0, 4, 1);
    return b.finish();
}

}  // namespace

std::vector<std::pair<uint16_t, SimpleModelData>> demoModels() {
    std::vector<std::pair<uint16_t, SimpleModelData>> models = {
        {kBrakeFlareObject, flare(40)},
        {kOtherFlareObject, flare(60)},
        {kSkyObject, skyDome()},
        {kConeObject, trafficCone()},
        {kTyreStackObject, tyreStack()},
        {kBarrierObject, block(kBarrierTexture, {-150, -20, 0}, {150, 20, 100}, 4)},
        {kTreeObject, tree()},
        {kBoardObject, board()},
        {kWallObject, block(kConcreteTexture, {-250, -25, 0}, {250, 25, 150}, 3)},
        {kGroundObject, groundTile()},
        {kPickupObject, diamond(kPickupTexture, 80)},
        {kBobbingObject, diamond(kKerbTexture, 120)},
        {kBackdropObjects[0], backdrop(20000, 3000)},
        {kBackdropObjects[1], backdrop(16000, 2500)},
        {kBackdropObjects[2], backdrop(24000, 3500)},
    };
    return models;
}

std::vector<IdEntry> demoObjects() {
    std::vector<IdEntry> entries;
    for (int id = 1; id <= 32; ++id) {
        entries.push_back({static_cast<uint16_t>(id), writeJointedModel(demoCar(id))});
    }
    for (const auto& [id, model] : demoModels()) {
        entries.push_back({id, writeSimpleModel(model)});
    }
    for (const auto& [id, model] : demoAnimatedProps()) {
        entries.push_back({id, writeJointedModel(model)});
    }
    for (int track = kFirstDemoTrack; track <= kLastDemoTrack; ++track) {
        for (const RoadPiece& piece : demoRoad(track)) {
            entries.push_back({piece.modelId, writeSimpleModel(piece.model)});
        }
    }
    // Sorting makes the order of the loops above irrelevant. std::sort is not stable, so two
    // entries with the same id would come out in no fixed order; ids must be unique across all
    // four sources.
    std::sort(entries.begin(), entries.end(), [](const IdEntry& a, const IdEntry& b) { return a.id < b.id; });
    return entries;
}

}  // namespace packbuild

#include "packbuild/demo_objects.h"

#include <algorithm>
#include <cmath>

#include "packbuild/demo_cars.h"
#include "packbuild/demo_textures.h"

namespace packbuild {
namespace {

constexpr int8_t kTwoSided = 27;
constexpr int8_t kOneSided = 0;

struct Point {
    float x, y, z;
};

// Sines and cosines rounded to 1/4096, so that the output does not hang on
// the last bit of the maths library.
float roundedSin(double turns) {
    return static_cast<float>(std::round(std::sin(turns * 6.283185307179586) * 4096.0) / 4096.0);
}
float roundedCos(double turns) {
    return static_cast<float>(std::round(std::cos(turns * 6.283185307179586) * 4096.0) / 4096.0);
}

// A mesh of textured triangles in batches of one texture each. Faces are
// given counter-clockwise as seen from the side they show; the display list
// stores them clockwise, which is the side the renderer draws.
class MeshBuilder {
public:
    // Starts a batch; the following faces go into it.
    void batch(uint16_t texture, int8_t material) {
        batches.push_back({material, {{static_cast<int16_t>(texture), 0}}, {}});
        triangles.emplace_back();
        strips.emplace_back();
    }
    uint16_t point(Point p) {
        positions.insert(positions.end(), {p.x, p.y, p.z});
        return static_cast<uint16_t>(positions.size() / 3 - 1);
    }
    uint16_t uv(float u, float v) {
        uvs.insert(uvs.end(), {u, v});
        return static_cast<uint16_t>(uvs.size() / 2 - 1);
    }
    ListVertex vertex(uint16_t p, uint16_t t) {
        ListVertex v;
        v.position = p;
        v.sets[0] = t;
        return v;
    }
    void triangle(ListVertex a, ListVertex b, ListVertex c) {
        triangles.back().insert(triangles.back().end(), {a, c, b});
    }
    // a, b, c, d counter-clockwise seen from the front, with the texture
    // corners (u0, v1) (u1, v1) (u1, v0) (u0, v0).
    void quad(Point a, Point b, Point c, Point d, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        const ListVertex va = vertex(point(a), uv(u0, v1)), vb = vertex(point(b), uv(u1, v1));
        const ListVertex vc = vertex(point(c), uv(u1, v0)), vd = vertex(point(d), uv(u0, v0));
        triangle(va, vb, vc);
        triangle(va, vc, vd);
    }
    // A strip as stored: its first triangle runs clockwise seen from the front.
    void strip(std::vector<ListVertex> vertices) { strips.back().push_back(std::move(vertices)); }

    // A box from (x0, y0, z0) to (x1, y1, z1); its bottom is left open.
    void box(Point lo, Point hi, float repeat = 1) {
        const Point p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        quad(p[0], p[1], p[5], p[4], 0, 0, repeat, 1);  // -y
        quad(p[1], p[2], p[6], p[5]);                   // +x
        quad(p[2], p[3], p[7], p[6], 0, 0, repeat, 1);  // +y
        quad(p[3], p[0], p[4], p[7]);                   // -x
        quad(p[4], p[5], p[6], p[7]);                   // top
    }

    SimpleModelData finish() {
        SimpleModelData m;
        m.type = 97;
        m.attributes = {{9, 1, 4, 0}, {13, 1, 4, 0}};
        m.listAttributes = {{9, 1}, {13, 1}};
        m.positions = positions;
        m.texSets = {uvs};
        Point lo = {positions[0], positions[1], positions[2]}, hi = lo;
        for (size_t i = 0; i < positions.size(); i += 3) {
            lo = {std::min(lo.x, positions[i]), std::min(lo.y, positions[i + 1]), std::min(lo.z, positions[i + 2])};
            hi = {std::max(hi.x, positions[i]), std::max(hi.y, positions[i + 1]), std::max(hi.z, positions[i + 2])};
        }
        m.boundingCentre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        float r2 = 0;
        for (size_t i = 0; i < positions.size(); i += 3) {
            const float dx = positions[i] - m.boundingCentre[0], dy = positions[i + 1] - m.boundingCentre[1],
                        dz = positions[i + 2] - m.boundingCentre[2];
            r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
        }
        m.boundingRadius = std::ceil(std::sqrt(r2));
        for (size_t b = 0; b < batches.size(); ++b) {
            DisplayListBuilder list(m.listAttributes);
            if (!triangles[b].empty()) {
                list.triangles(triangles[b]);
            }
            for (const std::vector<ListVertex>& s : strips[b]) {
                list.strip(s);
            }
            batches[b].displayList = list.bytes();
            m.batches.push_back(batches[b]);
        }
        return m;
    }

private:
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<ModelBatch> batches;
    std::vector<std::vector<ListVertex>> triangles;
    std::vector<std::vector<std::vector<ListVertex>>> strips;
};

// A flat square standing upright in the x-z plane, seen from both sides.
SimpleModelData flare(float size) {
    MeshBuilder b;
    b.batch(kFlareTexture, kTwoSided);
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
    b.batch(kSkyTexture, kTwoSided);
    for (int ring = 0; ring < kRings; ++ring) {
        const double a0 = 0.25 * ring / kRings, a1 = 0.25 * (ring + 1) / kRings;
        for (int s = 0; s < kSegments; ++s) {
            const double t0 = static_cast<double>(s) / kSegments, t1 = static_cast<double>(s + 1) / kSegments;
            auto at = [&](double turn, double up) {
                const float flat = kRadius * roundedCos(up);
                return Point{flat * roundedCos(turn), flat * roundedSin(turn), kRadius * roundedSin(up) - 2000.0f};
            };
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
    b.batch(kConeTexture, kOneSided);
    b.box({-20, -20, 0}, {20, 20, 4});
    std::vector<ListVertex> side;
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
    b.batch(kTyreStackTexture, kOneSided);
    for (int s = 0; s < 8; ++s) {
        const double t0 = s / 8.0, t1 = (s + 1) / 8.0;
        const Point a = {35 * roundedCos(t0), 35 * roundedSin(t0), 0},
                    c = {35 * roundedCos(t1), 35 * roundedSin(t1), 0};
        b.quad(a, c, {c.x, c.y, 100}, {a.x, a.y, 100}, 0, 0, 1, 4);
        b.triangle(b.vertex(b.point({0, 0, 100}), b.uv(0.5f, 0.5f)), b.vertex(b.point({a.x, a.y, 100}), b.uv(0, 0)),
                   b.vertex(b.point({c.x, c.y, 100}), b.uv(1, 0)));
    }
    return b.finish();
}

SimpleModelData block(uint16_t texture, Point lo, Point hi, float repeat) {
    MeshBuilder b;
    b.batch(texture, kOneSided);
    b.box(lo, hi, repeat);
    return b.finish();
}

// Two crossed upright quads.
SimpleModelData tree() {
    MeshBuilder b;
    b.batch(kTreeTexture, kTwoSided);
    b.quad({-150, 0, 0}, {150, 0, 0}, {150, 0, 600}, {-150, 0, 600});
    b.quad({0, -150, 0}, {0, 150, 0}, {0, 150, 600}, {0, -150, 600});
    return b.finish();
}

// A board on two posts: two batches that share the posts' top corners.
SimpleModelData board() {
    MeshBuilder b;
    b.batch(kBoardTexture, kTwoSided);
    b.quad({-300, 0, 150}, {300, 0, 150}, {300, 0, 400}, {-300, 0, 400});
    b.batch(kConcreteTexture, kOneSided);
    b.box({-280, -10, 0}, {-260, 10, 150});
    b.box({260, -10, 0}, {280, 10, 150});
    return b.finish();
}

// A diamond: two square pyramids.
SimpleModelData diamond(uint16_t texture, float size) {
    MeshBuilder b;
    b.batch(texture, kOneSided);
    const float h = size / 2;
    const Point top = {0, 0, size}, bottom = {0, 0, 0};
    const Point ring[4] = {{h, 0, h}, {0, h, h}, {-h, 0, h}, {0, -h, h}};
    for (int s = 0; s < 4; ++s) {
        const Point a = ring[s], c = ring[(s + 1) % 4];
        auto v = [&](Point p, float u, float w) { return b.vertex(b.point(p), b.uv(u, w)); };
        b.triangle(v(a, 0, 1), v(c, 1, 1), v(top, 0.5f, 0));
        b.triangle(v(c, 1, 0), v(a, 0, 0), v(bottom, 0.5f, 1));
    }
    return b.finish();
}

// A wide range of hills standing far off, seen from both sides.
SimpleModelData backdrop(float width, float height) {
    MeshBuilder b;
    b.batch(kMountainTexture, kTwoSided);
    const float h = width / 2;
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
    std::sort(entries.begin(), entries.end(), [](const IdEntry& a, const IdEntry& b) { return a.id < b.id; });
    return entries;
}

}  // namespace packbuild

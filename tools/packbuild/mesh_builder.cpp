/*
 * Gathers points, texture coordinates and faces, then turns them into a simple model. batch must
 * come before the first face, since triangle and strip add to the latest batch. finish works out
 * the bounding sphere and encodes each batch's faces as display lists; it needs at least one
 * point.
 */
#include "packbuild/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace packbuild {

// The three vectors grow together, so one index names the same batch in each.
void MeshBuilder::batch(uint16_t texture, int8_t material) {
    batches.push_back({material, {{static_cast<int16_t>(texture), 0}}, {}});
    triangles.emplace_back();
    strips.emplace_back();
}

// Equal points are not merged, and the 16-bit index allows for 65536 of them.
uint16_t MeshBuilder::point(MeshPoint p) {
    positions.insert(positions.end(), {p.x, p.y, p.z});
    return static_cast<uint16_t>(positions.size() / 3 - 1);
}

uint16_t MeshBuilder::uv(float u, float v) {
    uvs.insert(uvs.end(), {u, v});
    return static_cast<uint16_t>(uvs.size() / 2 - 1);
}

ListVertex MeshBuilder::vertex(uint16_t p, uint16_t t) const {
    ListVertex v;
    v.position = p;
    v.sets[0] = t;
    return v;
}

void MeshBuilder::triangle(ListVertex a, ListVertex b, ListVertex c) {
    // Swapping b and c turns the counter-clockwise input into the clockwise order stored.
    triangles.back().insert(triangles.back().end(), {a, c, b});
}

// Adds four points and four coordinates of its own, split along the diagonal from a to c.
void MeshBuilder::quad(MeshPoint a, MeshPoint b, MeshPoint c, MeshPoint d, float u0, float v0, float u1, float v1) {
    const ListVertex va = vertex(point(a), uv(u0, v1)), vb = vertex(point(b), uv(u1, v1));
    const ListVertex vc = vertex(point(c), uv(u1, v0)), vd = vertex(point(d), uv(u0, v0));
    triangle(va, vb, vc);
    triangle(va, vc, vd);
}

void MeshBuilder::strip(std::vector<ListVertex> vertices) {
    strips.back().push_back(std::move(vertices));
}

// Corners 0 to 3 run round the bottom and 4 to 7 lie above them. The repeat stretches the texture
// only across the two y sides.
void MeshBuilder::box(MeshPoint lo, MeshPoint hi, float repeat) {
    const MeshPoint p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    quad(p[0], p[1], p[5], p[4], 0, 0, repeat, 1);  // -y
    quad(p[1], p[2], p[6], p[5]);                   // +x
    quad(p[2], p[3], p[7], p[6], 0, 0, repeat, 1);  // +y
    quad(p[3], p[0], p[4], p[7]);                   // -x
    quad(p[4], p[5], p[6], p[7]);                   // top
}

SimpleModelData MeshBuilder::finish() {
    SimpleModelData m;
    m.type = 97;
    m.attributes = {{9, 1, 4, 0}, {13, 1, 4, 0}};
    m.listAttributes = {{9, 1}, {13, 1}};
    m.positions = positions;
    m.texSets = {uvs};
    MeshPoint lo = {positions[0], positions[1], positions[2]}, hi = lo;
    for (size_t i = 0; i < positions.size(); i += 3) {
        lo = {std::min(lo.x, positions[i]), std::min(lo.y, positions[i + 1]), std::min(lo.z, positions[i + 2])};
        hi = {std::max(hi.x, positions[i]), std::max(hi.y, positions[i + 1]), std::max(hi.z, positions[i + 2])};
    }
    m.boundingCentre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    // Squared distances are compared and the root is taken once. Rounding up keeps the farthest
    // point inside: a cube of side 2 has r2 = 3 and gets radius 2.
    float r2 = 0;
    for (size_t i = 0; i < positions.size(); i += 3) {
        const float dx = positions[i] - m.boundingCentre[0], dy = positions[i + 1] - m.boundingCentre[1],
                    dz = positions[i + 2] - m.boundingCentre[2];
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    m.boundingRadius = std::ceil(std::sqrt(r2));
    // A batch holds one kind of primitive, the kind of its last command:
    // lists and strips of one texture go into batches of their own.
    for (size_t b = 0; b < batches.size(); ++b) {
        // push_back copies the batch, so the strips below can reuse it with another display list.
        // A batch without faces is dropped.
        if (!triangles[b].empty()) {
            DisplayListBuilder list(m.listAttributes);
            list.triangles(triangles[b]);
            batches[b].displayList = list.bytes();
            m.batches.push_back(batches[b]);
        }
        if (!strips[b].empty()) {
            DisplayListBuilder list(m.listAttributes);
            for (const std::vector<ListVertex>& s : strips[b]) {
                list.strip(s);
            }
            batches[b].displayList = list.bytes();
            m.batches.push_back(batches[b]);
        }
    }
    return m;
}

}  // namespace packbuild

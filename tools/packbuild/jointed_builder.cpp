/*
 * Collects the meshes of a jointed model from simple solids and encodes them as display lists at
 * the end. part() or skinnedPart() opens a mesh, subMesh() opens a sub-mesh with one batch, and
 * the shape methods all end in triangle(), which adds to the batch opened last. Positions and
 * texture coordinates go into arrays shared by the whole model, while the corners wait in faces,
 * nested as mesh, sub-mesh and batch just like data. finish() pairs the two by index, so they must
 * grow together.
 */
#include "packbuild/jointed_builder.h"

#include <cmath>

namespace packbuild {
namespace {

// Sines and cosines rounded to 1/4096, so that the output does not hang on
// the last bit of the maths library.
float roundedSin(double turns) {
    // An eighth of a turn gives 2896 / 4096 = 0.70703125. Rounding also makes a whole turn compare
    // equal to turn 0, so a wheel closes on its first points.
    return static_cast<float>(std::round(std::sin(turns * 6.283185307179586) * 4096.0) / 4096.0);
}
float roundedCos(double turns) {
    return static_cast<float>(std::round(std::cos(turns * 6.283185307179586) * 4096.0) / 4096.0);
}

}  // namespace

JointedBuilder::JointedBuilder() {
    data.type = 98;
    data.vertexFormat = {{9, 1, 4, 0}, {13, 1, 4, 0}};
    data.materials = {{-1, 0, 1.0f}, {-1, 27, 1.0f}};
    data.layout = {{9, 1}, {13, 1}};
}

void JointedBuilder::part(int16_t joint, int16_t texture, int8_t material) {
    // Forgets only the lookup, not the stored values: points are shared within a part but not
    // between parts, and indices keep counting up through the model.
    points.clear();
    uvs.clear();
    JointedMeshData mesh;
    mesh.bones = {{joint, {}, {0, 0, 0, 1}}};
    mesh.blendGroups = {{{{0, 1.0f}}}};
    data.meshes.push_back(mesh);
    faces.emplace_back();
    subMesh(texture, material, 0);
}

// Unlike part(), opens no sub-mesh; subMesh() must be called before any shape is added, with a
// blend group from the list given here.
void JointedBuilder::skinnedPart(std::vector<BoneData> bones, std::vector<BlendGroupData> groups) {
    points.clear();
    uvs.clear();
    JointedMeshData mesh;
    mesh.bones = std::move(bones);
    mesh.blendGroups = std::move(groups);
    data.meshes.push_back(mesh);
    faces.emplace_back();
}

void JointedBuilder::subMesh(int16_t texture, int8_t material, int16_t blendGroup) {
    JointedSubMeshData sub;
    sub.material = material;
    sub.textures = {texture};
    JointedBatchData batch;
    batch.blendGroups = {blendGroup};
    sub.batches = {batch};
    data.meshes.back().subMeshes.push_back(sub);
    // One batch with an empty corner list, matching the single batch added to data above.
    faces.back().push_back({{}});
}

uint16_t JointedBuilder::point(Point3 p) {
    // The index is worked out before the append: with 6 floats stored, a new point gets index 2.
    // Only exactly equal coordinates are shared, and the 16-bit index limits a model to 65536
    // positions.
    const auto [at, added] = points.try_emplace({p.x, p.y, p.z}, static_cast<uint16_t>(data.positions.size() / 3));
    if (added) {
        data.positions.insert(data.positions.end(), {p.x, p.y, p.z});
    }
    return at->second;
}

uint16_t JointedBuilder::uv(float u, float v) {
    const auto [at, added] = uvs.try_emplace({u, v}, static_cast<uint16_t>(data.texSets[0].size() / 2));
    if (added) {
        data.texSets[0].insert(data.texSets[0].end(), {u, v});
    }
    return at->second;
}

void JointedBuilder::triangle(Point3 a, Point3 b, Point3 c, std::array<float, 2> ta, std::array<float, 2> tb,
                              std::array<float, 2> tc) {
    auto vertex = [&](Point3 p, std::array<float, 2> t) {
        ListVertex v;
        v.position = point(p);
        v.sets[0] = uv(t[0], t[1]);
        return v;
    };
    std::vector<ListVertex>& out = faces.back().back().back();
    const ListVertex va = vertex(a, ta), vb = vertex(b, tb), vc = vertex(c, tc);
    // Callers list corners counterclockwise as seen from outside; the last two are swapped here,
    // so the stored winding is clockwise.
    out.insert(out.end(), {va, vc, vb});
}

void JointedBuilder::quad(Point3 a, Point3 b, Point3 c, Point3 d, UvRect t) {
    // Split along a-c. The edge a-b takes v1 and the edge d-c takes v0, so a side wall that starts
    // with its lower corners has v0 at the top.
    triangle(a, b, c, {t.u0, t.v1}, {t.u1, t.v1}, {t.u1, t.v0});
    triangle(a, c, d, {t.u0, t.v1}, {t.u1, t.v0}, {t.u0, t.v0});
}

void JointedBuilder::box(Point3 lo, Point3 hi, UvRect sides, UvRect top, bool bottom) {
    frustum(lo, hi, 0, 0, 0, sides, top, sides, sides);
    // The frustum leaves its underside open, so it is added only on request, facing down and with
    // the top's texture area.
    if (bottom) {
        quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, top);
    }
}

// The insets move only the top corners: with y from 0 to 10, insetFront 3 and insetBack 2, the top
// runs from y = 2 to 7. They should not add up to more than the depth, nor twice insetX to more
// than the width, or the top turns inside out.
void JointedBuilder::frustum(Point3 lo, Point3 hi, float insetX, float insetFront, float insetBack, UvRect sides,
                             UvRect top, UvRect front, UvRect back) {
    // Bottom corners, then the top ones pulled in; +y is the front.
    const Point3 p[8] = {{lo.x, lo.y, lo.z},
                         {hi.x, lo.y, lo.z},
                         {hi.x, hi.y, lo.z},
                         {lo.x, hi.y, lo.z},
                         {lo.x + insetX, lo.y + insetBack, hi.z},
                         {hi.x - insetX, lo.y + insetBack, hi.z},
                         {hi.x - insetX, hi.y - insetFront, hi.z},
                         {lo.x + insetX, hi.y - insetFront, hi.z}};
    quad(p[0], p[1], p[5], p[4], back);   // -y
    quad(p[1], p[2], p[6], p[5], sides);  // +x
    quad(p[2], p[3], p[7], p[6], front);  // +y
    quad(p[3], p[0], p[4], p[7], sides);  // -x
    quad(p[4], p[5], p[6], p[7], top);
}

void JointedBuilder::wheel(float radius, float width, int sides, UvRect tread) {
    const float h = width / 2;
    for (int s = 0; s < sides; ++s) {
        const double t0 = static_cast<double>(s) / sides, t1 = static_cast<double>(s + 1) / sides;
        // The axle lies along x and the angle runs from +y towards +z. Each side adds four
        // triangles, so 12 sides make 48.
        const float y0 = radius * roundedCos(t0), z0 = radius * roundedSin(t0);
        const float y1 = radius * roundedCos(t1), z1 = radius * roundedSin(t1);
        // The tread faces out from the axle.
        quad({-h, y0, z0}, {-h, y1, z1}, {h, y1, z1}, {h, y0, z0}, tread);
        // The caps: the disc of the texture around its centre.
        auto at = [&](double t) {
            // The v axis is flipped, so a quarter turn, straight up, maps to (0.5, 0).
            return std::array<float, 2>{0.5f + 0.5f * roundedCos(t), 0.5f - 0.5f * roundedSin(t)};
        };
        triangle({h, 0, 0}, {h, y0, z0}, {h, y1, z1}, {0.5f, 0.5f}, at(t0), at(t1));
        // The order is reversed to face -x. Both caps share the same coordinates, so the picture
        // appears mirrored on this side.
        triangle({-h, 0, 0}, {-h, y1, z1}, {-h, y0, z0}, {0.5f, 0.5f}, at(t1), at(t0));
    }
}

JointedModelData JointedBuilder::finish() {
    // Works on a copy, so the builder keeps its state and may be added to and finished again.
    JointedModelData m = data;
    for (size_t p = 0; p < faces.size(); ++p) {
        for (size_t s = 0; s < faces[p].size(); ++s) {
            for (size_t b = 0; b < faces[p][s].size(); ++b) {
                DisplayListBuilder list(m.layout);
                // A batch without triangles still gets the bytes of an empty list.
                if (!faces[p][s][b].empty()) {
                    list.triangles(faces[p][s][b]);
                }
                m.meshes[p].subMeshes[s].batches[b].displayList = list.bytes();
            }
        }
    }
    return m;
}

}  // namespace packbuild

#pragma once
// Builds jointed models part by part from textured quads, boxes and
// prisms: one model-wide array of positions and of texture coordinates,
// and per part one rigid bone on a joint (so the part's points are in that
// joint's space) or the bones and blend groups of a skinned part. Faces are
// given counter-clockwise as seen from the side they show; the display
// lists store them clockwise, which is the side the renderer draws.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "packbuild/jointed_model_writer.h"

namespace packbuild {

struct Point3 {
    float x, y, z;
};

// A rectangle of the texture: (u0, v0) the top left, (u1, v1) the bottom right.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

class JointedBuilder {
public:
    // Material 0 draws one side, material 1 both.
    static constexpr int8_t kOneSided = 0;
    static constexpr int8_t kTwoSided = 1;

    JointedBuilder();

    // A new part on a rigid bone of the joint, with a first sub-mesh.
    void part(int16_t joint, int16_t texture, int8_t material = kOneSided);
    // A new part whose bones and blend groups are given; faces then say
    // which blend group draws them, through subMesh's batches.
    void skinnedPart(std::vector<BoneData> bones, std::vector<BlendGroupData> groups);
    // Another sub-mesh of the current part; its faces go into a batch drawn
    // by the blend group (0 for a rigid part).
    void subMesh(int16_t texture, int8_t material = kOneSided, int16_t blendGroup = 0);

    void triangle(Point3 a, Point3 b, Point3 c, std::array<float, 2> ta, std::array<float, 2> tb,
                  std::array<float, 2> tc);
    // a, b, c, d counter-clockwise seen from the front; the texture's top
    // left at d, bottom right at b.
    void quad(Point3 a, Point3 b, Point3 c, Point3 d, UvRect uv = {});
    // A box from lo to hi: sides and top, and the bottom when asked.
    void box(Point3 lo, Point3 hi, UvRect sides, UvRect top, bool bottom = false);
    // A box whose top is narrowed and shortened by the insets: the cabin.
    void frustum(Point3 lo, Point3 hi, float insetX, float insetFront, float insetBack, UvRect sides, UvRect top,
                 UvRect front, UvRect back);
    // An n-sided prism around the x axis through the origin: a wheel whose
    // caps show the whole texture and whose tread shows `tread`.
    void wheel(float radius, float width, int sides, UvRect tread);

    JointedModelData& model() { return data; }
    // The finished model: bounding values from the points of joint 0's parts.
    JointedModelData finish();

private:
    uint16_t point(Point3 p);
    uint16_t uv(float u, float v);

    JointedModelData data;
    // Equal points and texture coordinates of one part share one entry, so
    // that the corners its faces share become one vertex. Parts never share
    // vertices: a draw transforms a vertex once, by the first part's matrix.
    std::map<std::array<float, 3>, uint16_t> points;
    std::map<std::array<float, 2>, uint16_t> uvs;
    // Per part, sub-mesh, batch: the triangles' vertices as stored.
    std::vector<std::vector<std::vector<std::vector<ListVertex>>>> faces;
};

}  // namespace packbuild

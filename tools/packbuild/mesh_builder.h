#pragma once
// Simple models (type 97) built face by face: positions and texture
// coordinates in their own arrays, triangles and strips in batches of one
// texture each, the bounding sphere worked out at the end. Sizes are in
// model units; z is up.

#include <cstdint>
#include <vector>

#include "packbuild/object_library_writer.h"

namespace packbuild {

struct MeshPoint {
    float x, y, z;
};

// Materials: 27 draws both faces, anything else only the front.
constexpr int8_t kTwoSidedMaterial = 27;
constexpr int8_t kOneSidedMaterial = 0;

// Faces are given counter-clockwise as seen from the side they show; the
// display list stores them clockwise, which is the side the renderer draws.
class MeshBuilder {
public:
    // Starts a batch; the following faces go into it.
    void batch(uint16_t texture, int8_t material);
    uint16_t point(MeshPoint p);
    uint16_t uv(float u, float v);
    ListVertex vertex(uint16_t p, uint16_t t) const;
    void triangle(ListVertex a, ListVertex b, ListVertex c);
    // a, b, c, d counter-clockwise seen from the front, with the texture
    // corners (u0, v1) (u1, v1) (u1, v0) (u0, v0).
    void quad(MeshPoint a, MeshPoint b, MeshPoint c, MeshPoint d, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1);
    // A strip as stored: its first triangle runs clockwise seen from the front.
    void strip(std::vector<ListVertex> vertices);
    // A box from lo to hi; its bottom is left open.
    void box(MeshPoint lo, MeshPoint hi, float repeat = 1);

    SimpleModelData finish();

private:
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<ModelBatch> batches;
    std::vector<std::vector<ListVertex>> triangles;
    std::vector<std::vector<std::vector<ListVertex>>> strips;
};

}  // namespace packbuild

#pragma once
// Runs of vertex numbers, every run a triangle list or a strip, made into
// one triangle list: what both model kinds draw.

#include <cstdint>

namespace scene {

// Triangles the runs make: a list keeps its whole triangles, a strip makes
// one for every vertex past its second.
uint64_t countRunTriangles(const uint32_t* starts, int32_t runs, int32_t kind);

// Writes those triangles to `out` (3 x countRunTriangles entries; null when
// there are none): a list's first 3 x (n / 3) numbers; triangle k of a strip
// takes (k, k+1, k+2), or (k, k+2, k+1) for odd k, so that every triangle
// keeps the strip's winding. Run r covers numbers starts[r] to starts[r + 1].
void writeRunTriangles(const uint16_t* numbers, const uint32_t* starts, int32_t runs, int32_t kind, uint16_t* out);

}  // namespace scene

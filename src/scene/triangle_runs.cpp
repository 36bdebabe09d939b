/*
 * Flattens runs of vertex numbers into one triangle list, three numbers a triangle. Run r spans
 * starts[r] up to starts[r + 1], so starts needs runs + 1 ascending positions. The output needs
 * room for three times the counted triangles, as the writer does not bound it.
 */
#include "scene/internal/triangle_runs.h"

#include <cstring>

#include "scene/simple_model.h"

namespace scene {

uint64_t countRunTriangles(const uint32_t* starts, int32_t runs, int32_t kind) {
    uint64_t triangles = 0;
    for (int32_t r = 0; r < runs; ++r) {
        const uint32_t n = starts[r + 1] - starts[r];
        // Seven numbers make 2 triangles as a list and 5 as a strip.
        triangles += kind == kPrimitiveTriangles ? n / 3 : (n >= 3 ? n - 2 : 0);
    }
    return triangles;
}

void writeRunTriangles(const uint16_t* numbers, const uint32_t* starts, int32_t runs, int32_t kind, uint16_t* out) {
    for (int32_t r = 0; r < runs; ++r) {
        const uint16_t* v = numbers + starts[r];
        const uint32_t n = starts[r + 1] - starts[r];
        if (kind == kPrimitiveTriangles) {
            // bounded: a run too short for a triangle writes nothing, and the
            // list may then be unallocated.
            const uint32_t kept = n / 3 * 3;
            if (kept > 0) {
                std::memcpy(out, v, kept * sizeof(uint16_t));
                out += kept;
            }
            continue;
        }
        // Every second triangle swaps its last two numbers to keep the winding: 0 1 2 3 gives 0 1
        // 2 and 1 3 2.
        for (uint32_t k = 0; k + 2 < n; ++k) {
            *out++ = v[k];
            *out++ = (k & 1) == 0 ? v[k + 1] : v[k + 2];
            *out++ = (k & 1) == 0 ? v[k + 2] : v[k + 1];
        }
    }
}

}  // namespace scene

#pragma once
// Vectors stored in the archives as three little-endian floats.

#include "content/pack_stream.h"
#include "math/vector_q15.h"

namespace scene {

// Reads 12 bytes and converts each float with floatToQ15. A read that the
// data cannot satisfy leaves zeros, so the vector is (0, 0, 0).
void readVec3Q15(math::Vec3Q15& out, content::PackStream& stream);

}  // namespace scene

#include "scene/pack_vector.h"

#include <array>
#include <bit>

namespace scene {

void readVec3Q15(math::Vec3Q15& out, content::PackStream& stream) {
    std::array<uint8_t, 12> bytes{};
    // bounded: a read the data cannot satisfy gives (0, 0, 0), not the part
    // of a vector it may have delivered.
    if (content::readPack(stream, bytes.data(), static_cast<int32_t>(bytes.size())) != content::kPackOk) {
        bytes.fill(0);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* b = &bytes[i * 4];
        const uint32_t word = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        out[i] = math::floatToQ15(std::bit_cast<float>(word));
    }
}

}  // namespace scene

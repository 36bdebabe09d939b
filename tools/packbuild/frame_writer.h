#pragma once
// The parts that "sprites.bar" and "sprites2.bar" share: frame module
// records, frames and animations.

#include <array>
#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

// A frame module record; flags bits 0-3 transform, bit 4 nested. The
// module's bits 8 and 9 are stored in bits 6 and 7 of the flags byte.
struct FrameModuleData {
    uint16_t module = 0;  // 10 bits: a module, or a frame when nested
    int16_t dx = 0;
    int16_t dy = 0;
    uint8_t flags = 0;
};

struct FrameData {
    uint8_t count = 0;
    uint16_t first = 0;
    std::array<uint8_t, 4> rect{};  // byte 2 width, byte 3 height (the sprite fonts' metrics)
};

struct AnimationData {
    uint16_t count = 0;
    uint16_t first = 0;
};

using AnimationFrameData = std::array<uint8_t, 5>;

void putFrameModule(Bytes& out, const FrameModuleData& r);
// i16 total and the records; i16 count, the {count, 0, first} entries and
// the rectangles.
void putFrames(Bytes& out, const std::vector<FrameModuleData>& records, const std::vector<FrameData>& frames);
// i16 total and the 5-byte records; i16 count and {u16 count, u16 first}.
void putAnimations(Bytes& out, const std::vector<AnimationFrameData>& frames,
                   const std::vector<AnimationData>& animations);

}  // namespace packbuild

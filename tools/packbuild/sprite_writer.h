#pragma once
// "sprites.bar": index form A over 55 sprites, each palette-indexed images
// and colour rectangles with frames, animations and palettes.

#include <cstdint>
#include <vector>

#include "packbuild/frame_writer.h"

namespace packbuild {

struct SpriteModuleData {
    bool colour = false;  // a flat colour rectangle
    uint32_t argb = 0;    // its colour
    uint8_t width = 0;    // below 254 for an image
    uint8_t height = 0;
    Bytes pixels;  // width x height palette indices, row by row; empty for none
};

constexpr uint16_t kPaletteArgb4444 = 0x4444;
constexpr uint16_t kPaletteArgb8888 = 0x8888;

struct SpriteData {
    std::vector<SpriteModuleData> modules;
    std::vector<FrameModuleData> frameModules;
    std::vector<FrameData> frames;
    std::vector<AnimationFrameData> animationFrames;
    std::vector<AnimationData> animations;
    uint16_t paletteFormat = kPaletteArgb8888;
    int32_t paletteSize = 0;                      // 1..256 colours per palette
    std::vector<std::vector<uint32_t>> palettes;  // ARGB8888; 4444 keeps the top nibble of each byte
    uint16_t pixelFormat = 0;
};

// One entry, exactly as the game reads it.
Bytes writeSpriteEntry(const SpriteData& sprite);
// The decompressed archive: index form A over the entries.
Bytes writeSpritesData(const std::vector<SpriteData>& sprites);
Bytes writeSprites(const std::vector<SpriteData>& sprites);

}  // namespace packbuild

#pragma once
// One decoded texture of the texture library: its texels or palette
// indices, its palettes and the renderer names it was uploaded under.

#include <cstdint>

namespace scene {

struct TextureAsset {
    uint32_t width = 0;  // texels, powers of two
    uint32_t height = 0;
    int32_t paletteEntries = 0;  // per palette, 1 to 256; -1 without palette
    int32_t paletteCount = 0;    // one renderer texture each; 1 without palette
    uint8_t* pixels = nullptr;
    uint16_t* palettes = nullptr;     // paletteCount palettes, 32-byte aligned strides
    uint16_t* paletteCopy = nullptr;  // untouched copy, same layout
    int32_t format = 0;               // renderer pixel format
    uint32_t rawFormat = 0;           // the entry's format word
    int32_t dataSize = 0;             // bytes of pixels
    uint32_t* names = nullptr;        // paletteCount renderer names; null when none were taken
    int32_t internalFormat = 0;
    int32_t id = -1;              // texture id; -1 for the placeholder
    int32_t selectedPalette = 0;  // index into names of the palette drawn
};

}  // namespace scene

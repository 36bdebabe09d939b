#pragma once
// "textureslib.bar": the textures of the 3D scene, index form B by id. An
// entry is u16 width, u16 height, u16 format word and the format's data:
// paletted (palettes and row-by-row indices), luminance (one byte a texel in
// 8 x 4 tiles) or luminance with alpha (two bytes a texel in 4 x 4 tiles).

#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

// Format words. The palette layout of a paletted texture: bits 0 and 8 both
// set RGBA5551 (index 0 transparent), bit 1 or 2 RGBA4444 (opacity in the
// upper index bits), else RGB565. Colours are stored as RGB565 either way.
constexpr uint16_t kTextureEmpty = 512;
constexpr uint16_t kTexturePaletted = 0x80;
constexpr uint16_t kTexturePalettedKeyed = 0x181;
constexpr uint16_t kTexturePalettedAlpha = 0x82;
constexpr uint16_t kTextureLuminance = 1;
constexpr uint16_t kTextureLuminanceAlpha = 3;

struct TextureEntry {
    uint16_t id = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t format = kTexturePaletted;
    // Paletted: each palette has the same number of colours (1 to 256).
    std::vector<std::vector<uint16_t>> palettes;
    // Row by row: palette indices, luminance bytes, or luminance and alpha
    // byte pairs. The writer tiles the luminance formats.
    Bytes texels;
};

// Row-by-row texels of texelBytes each into tiles of 8 x 4 (one byte) or
// 4 x 4 (two bytes) texels, tile rows top to bottom, tiles left to right.
Bytes tileTexels(const Bytes& rows, uint32_t width, uint32_t height, uint32_t texelBytes);

// The bytes of one entry.
Bytes writeTextureEntry(const TextureEntry& texture);
// The decompressed data: the index and the entries, in the given order
// (ascending ids for the game).
Bytes writeTextureLibraryData(const std::vector<TextureEntry>& textures);
Bytes writeTextureLibrary(const std::vector<TextureEntry>& textures);

}  // namespace packbuild

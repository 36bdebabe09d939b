#pragma once
// One decoded texture of the texture library: its texels or palette
// indices, its palettes and the renderer names it was uploaded under.

#include <cstdint>

#include "base/alloc_hooks.h"
#include "content/pack_stream.h"

namespace scene {

struct TextureAsset : base::HookAllocated {
    uint32_t width = 0;  // texels, powers of two
    uint32_t height = 0;
    int32_t paletteEntries = 0;  // per palette, 1 to 256; -1 without palette
    int32_t paletteCount = 0;    // one renderer texture each; 1 without palette
    uint8_t* pixels = nullptr;
    uint16_t* palettes = nullptr;     // paletteCount palettes, 32-byte aligned strides; 256 colours for index alpha
    uint16_t* paletteCopy = nullptr;  // untouched copy, same layout
    int32_t format = 0;               // renderer pixel format
    uint32_t rawFormat = 0;           // the entry's format word
    int32_t dataSize = 0;             // bytes of pixels
    uint32_t* names = nullptr;        // paletteCount renderer names; null when none were taken
    int32_t internalFormat = 0;
    int32_t id = -1;              // texture id; -1 for the placeholder
    int32_t selectedPalette = 0;  // index into names of the palette drawn
};

// Answers of decodeTextureAsset. Several steps share a value; the names say
// which step failed.
constexpr int32_t kDecodeOk = 0;
constexpr int32_t kDecodeNotATexture = -1;   // a format word that names no texture
constexpr int32_t kDecodeNoPalettes = -1;    // paletted: no memory for the palettes or their copy
constexpr int32_t kDecodeNoIndices = -2;     // paletted: no memory for the indices
constexpr int32_t kDecodeNoNameTable = -33;  // paletted: no memory for the name table
constexpr int32_t kDecodeNoTexels = -1;      // luminance: no memory for the texels
constexpr int32_t kDecodeNoNames = -2;       // luminance: no memory for the name table
constexpr int32_t kDecodeNoScratch = -22;    // luminance: no memory to untile through
// The entry's sizes, palettes, indices or tiles do not hold together, or its
// data ends inside it.
constexpr int32_t kDecodeBadData = -24;
// The renderer has no context, no free texture name or no pool chunk left.
constexpr int32_t kDecodeNoRenderer = -25;

// Reads one entry of byteCount bytes from its first byte (width, height and
// format word, then the format's data) into a cleared asset and uploads it.
// Never reads past the entry. On failure the asset may be partly filled:
// the caller releases it.
int32_t decodeTextureAsset(TextureAsset& asset, content::PackStream& stream, int32_t id, uint32_t byteCount);

// Gives back the renderer memory of each of the asset's textures and frees
// its arrays; the caller frees the asset itself.
void releaseTextureAsset(TextureAsset& asset);

}  // namespace scene

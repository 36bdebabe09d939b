#pragma once
// Texture objects: names, binding, uploads into the texture pool, and the
// tinting of a texture's palette.

#include <cstdint>

namespace render {

struct RenderContext;

constexpr int32_t kTextureSlots = 512;  // slot 0 is never handed out

struct TextureObject {
    uint32_t inUse;      // 1 while the name is handed out
    uint32_t format;     // 16-bit texels: 0 RGB565, 2 RGBA4444; paletted: the upload's kind
    uint32_t blendKind;  // 2 for index-alpha textures, else 0
    uint32_t width;
    uint32_t height;
    uint32_t log2Width;  // lowest set bit of the width
    uint32_t log2Height;
    uint32_t widthMask;  // (1 << log2Width) - 1
    uint32_t heightMask;
    uint32_t paletteEntries;
    uint8_t colourKey;              // 1: palette index 0 is transparent
    uint8_t* indices;               // width x height palette indices, row by row; a pool chunk
    uint16_t* pixels16;             // 16-bit texels; a pool chunk
    uint16_t* palette;              // RGB565, the caller's; rewritten by tinting
    uint32_t* spreadPalette;        // 256 spread colours, index-alpha textures only; ours
    const uint16_t* sourcePalette;  // the untinted colours, the caller's
    uint8_t alphaMask;
    uint8_t alphaShift;
    uint16_t tintCacheColour;  // the tint that palette was last computed for
    uint8_t tintCacheAmount;
};

// Kinds of a paletted upload.
constexpr uint32_t kPaletteKeyed = 1;       // index 0 transparent
constexpr uint32_t kPaletteIndexAlpha = 2;  // blend mode 8

// Results of the uploads.
constexpr int32_t kUploadDone = 0;
constexpr int32_t kUploadNoMemory = -1;  // the pool had no chunk; the texture is unchanged
constexpr int32_t kUploadBadSize = -2;   // no texture bound, or a size of 0

// Writes up to n free names (the lowest first) into names; an output for
// which no name is left stays as it was.
void genTextures(RenderContext& context, int32_t n, uint32_t* names);
// Binds name on texture unit 0; does nothing on another unit.
void bindTexture(RenderContext& context, uint32_t target, uint32_t name);
// The slot of a name; slot 0 for 0 and for a name past the slots.
TextureObject& textureSlot(RenderContext& context, uint32_t name);

// glTexImage2D's shape on the bound texture: takes a chunk of
// width x height 16-bit texels and converts nothing into it.
int32_t uploadTextureRgba(RenderContext& context, uint32_t target, int32_t level, uint32_t internalFormat,
                          uint32_t width, uint32_t height, int32_t border, uint32_t format, uint32_t type,
                          const void* pixels);
// An 8-bit indexed texture with its palette (kinds above, or 0x8363 plain).
int32_t uploadTexturePaletted(TextureObject& texture, uint32_t kind, uint32_t width, uint32_t height,
                              const uint8_t* indices, uint16_t* palette, const uint16_t* sourcePalette,
                              uint32_t entries);
// Recomputes palette from sourcePalette toward colour by amount (255 keeps
// the palette, 0 gives the colour); nothing when the tint is unchanged.
void tintTexturePalette(TextureObject* texture, uint16_t colour, uint8_t amount);
// Gives the texels back to the pool and the name back for reuse.
void releaseTextureMemory(TextureObject& texture);

}  // namespace render

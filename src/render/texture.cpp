/*
 * Hands out texture slots, binds them, and fills them from chunks of the shared texture pool.
 * genTextures claims a slot, bindTexture or textureSlot finds it, an upload gives it texels, and
 * releaseTextureMemory returns both chunk and slot. Index-alpha uploads also build a spread copy
 * of their palette for the blending spans, while tintTexturePalette recolours the plain palette
 * between uploads.
 */
#include "render/texture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/alloc_hooks.h"
#include "base/debug_log.h"
#include "render/render_context.h"
#include "render/texture_pool.h"

namespace render {
namespace {

constexpr uint32_t kSpreadEntries = 256;

// Moves green to bits 21-26 and leaves red at 11-15 and blue at 0-4, so 0x07E0 becomes 0x07E00000.
// The empty bits between channels let one multiplication scale all three.
uint32_t spread(uint16_t colour) {
    return (static_cast<uint32_t>(colour) * 0x10001u) & 0x07E0F81Fu;
}

// bounded: indices are bytes, so no more than 256 colours are ever looked up
// and the spread palette has room for exactly those.
void expandPaletteSpread(TextureObject& t) {
    if (t.spreadPalette == nullptr) {
        t.spreadPalette = static_cast<uint32_t*>(base::allocZeroed(kSpreadEntries * sizeof(uint32_t)));
        // A null table makes IndexAlpha::takeTexture turn the texture down.
        if (t.spreadPalette == nullptr) {
            return;
        }
    }
    const uint32_t entries = t.palette != nullptr ? std::min(t.paletteEntries, kSpreadEntries) : 0;
    // Entries past the palette become 0, since a table reused from an earlier upload still holds
    // that upload's colours.
    for (uint32_t i = kSpreadEntries; i-- > 0;) {
        t.spreadPalette[i] = i < entries ? spread(t.palette[i]) : 0;
    }
}

// Neither size may be 0, as the shift would then be 32. A width of 64 gives log2 6 and mask 63; 96
// gives 5 and 31.
void setSize(TextureObject& t, uint32_t width, uint32_t height) {
    t.width = width;
    t.height = height;
    t.log2Width = static_cast<uint32_t>(std::countr_zero(width));
    t.log2Height = static_cast<uint32_t>(std::countr_zero(height));
    t.widthMask = (1u << t.log2Width) - 1;
    t.heightMask = (1u << t.log2Height) - 1;
}

// The pool takes 32-bit sizes; a texture too large for one is refused.
bool chunkBytes(uint32_t width, uint32_t height, uint32_t bytesPerTexel, uint32_t& bytes) {
    // In 32 bits 65536 x 65536 would wrap to 0 and pass as a tiny request.
    const uint64_t n = static_cast<uint64_t>(width) * height * bytesPerTexel;
    bytes = static_cast<uint32_t>(n);
    return n <= UINT32_MAX;
}

}  // namespace

void genTextures(RenderContext& c, int32_t n, uint32_t* names) {
    for (int32_t k = 0; k < n; ++k) {
        // Name 0 means no texture to bindTexture, so the search starts at 1.
        for (uint32_t slot = 1; slot < kTextureSlots; ++slot) {
            if (c.textures[slot].inUse == 0) {
                c.textures[slot].inUse = 1;
                names[k] = slot;
                break;
            }
        }
    }
}

void bindTexture(RenderContext& c, uint32_t, uint32_t name) {
    if (c.activeTexture != kGlTexture0) {
        return;
    }
    // bounded: a name past the slots binds nothing rather than a slot
    // outside the table.
    if (name >= kTextureSlots) {
        base::reportMisuse("bindTexture: no texture %u\n", name);
        return;
    }
    // Name and pointer change together: flushDepthBuckets later rebuilds the pointer from the
    // name.
    c.boundTextureName = name;
    c.boundTexture = name == 0 ? nullptr : &c.textures[name];
}

TextureObject& textureSlot(RenderContext& c, uint32_t name) {
    return c.textures[name < kTextureSlots ? name : 0];
}

int32_t uploadTextureRgba(RenderContext& c, uint32_t, int32_t, uint32_t, uint32_t width, uint32_t height, int32_t,
                          uint32_t, uint32_t, const void*) {
    TextureObject* t = c.boundTexture;
    uint32_t bytes = 0;
    if (t == nullptr || width == 0 || height == 0 || !chunkBytes(width, height, 2, bytes)) {
        return kUploadBadSize;
    }
    uint8_t* chunk = poolAllocate(texturePool(), bytes);
    if (chunk == nullptr) {
        return kUploadNoMemory;
    }
    t->width = width;
    t->height = height;
    // The formats the game passes here (luminance) are not converted: the
    // chunk is taken and holds no texels.
    t->pixels16 = reinterpret_cast<uint16_t*>(chunk);
    return kUploadDone;
}

int32_t uploadTexturePaletted(TextureObject& t, uint32_t kind, uint32_t width, uint32_t height, const uint8_t* indices,
                              uint16_t* palette, const uint16_t* sourcePalette, uint32_t entries) {
    uint32_t bytes = 0;
    // bounded: a size of 0 has no lowest set bit to take the masks from.
    if (width == 0 || height == 0 || !chunkBytes(width, height, 1, bytes)) {
        return kUploadBadSize;
    }
    // Taken before any field is written, so a failure leaves the texture intact.
    uint8_t* chunk = poolAllocate(texturePool(), bytes);
    if (chunk == nullptr) {
        return kUploadNoMemory;
    }
    t.format = kind;
    if (indices != nullptr) {
        std::memcpy(chunk, indices, bytes);
    }
    t.indices = chunk;
    t.palette = palette;
    t.sourcePalette = sourcePalette;
    t.paletteEntries = entries;
    setSize(t, width, height);
    t.colourKey = kind == kPaletteKeyed ? 1 : 0;
    if (kind == kPaletteIndexAlpha) {
        t.blendKind = 2;
        // Up to 8 colours need 3 index bits and leave 5 for opacity; more colours get 5 and leave
        // 3. Byte 165 is colour 5 either way, with opacity 20 of 32 or 5 of 8.
        t.alphaMask = entries > 8 ? 224 : 248;
        t.alphaShift = entries > 8 ? 5 : 3;
        // Reads the palette and entry count stored above.
        expandPaletteSpread(t);
    }
    t.tintCacheColour = 0;
    t.tintCacheAmount = 0;
    return kUploadDone;
}

void tintTexturePalette(TextureObject* t, uint16_t colour, uint8_t amount) {
    if (t == nullptr || (colour == t->tintCacheColour && amount == t->tintCacheAmount)) {
        return;
    }
    t->tintCacheColour = colour;
    t->tintCacheAmount = amount;
    if (t->palette == nullptr || t->sourcePalette == nullptr) {
        return;
    }
    // The two weights add up to 255, so after the shift by 8 no channel outgrows its field. With
    // amount 128, a tint red of 31 over a source red of 0 gives 31 * 127 >> 8 = 15.
    const uint32_t w = 255u - amount;
    const uint32_t tr = colour >> 11, tg = (colour >> 5) & 63, tb = colour & 31;
    for (uint32_t i = 0; i < t->paletteEntries; ++i) {
        // Starting from the source colours keeps successive tints from piling up.
        const uint16_t s = t->sourcePalette[i];
        const uint32_t r = (tr * w + (s >> 11) * amount) >> 8;
        const uint32_t g = (tg * w + ((s >> 5) & 63) * amount) >> 8;
        const uint32_t b = (tb * w + (s & 31) * amount) >> 8;
        t->palette[i] = static_cast<uint16_t>(r << 11 | g << 5 | b);
    }
}

void releaseTextureMemory(TextureObject& t) {
    TexturePool* pool = texturePool();
    poolRelease(pool, t.indices);
    // Cleared so that a second release cannot free a chunk the pool has since given to another
    // texture.
    t.indices = nullptr;
    poolRelease(pool, t.pixels16);
    t.pixels16 = nullptr;
    base::freeArray(t.spreadPalette);
    t.inUse = 0;
    t.format = 0;
    t.blendKind = 0;
}

}  // namespace render

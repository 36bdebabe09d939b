// Decoding one entry of the texture library and handing it to the renderer.

#include <bit>
#include <cstring>

#include "base/alloc_hooks.h"
#include "content/entry_reader.h"
#include "render/gl_enums.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "scene/car_textures.h"
#include "scene/engine3d.h"
#include "scene/texture_asset.h"

namespace scene {
namespace {

constexpr uint32_t kEmptyFormat = 512;
constexpr uint32_t kPalettedBit = 0x80;
constexpr uint32_t kLuminanceFormat = 1;
constexpr uint32_t kLuminanceAlphaFormat = 3;
constexpr uint32_t kPaletteStrideAlignment = 32;  // bytes
constexpr uint32_t kIndexValues = 256;

// Index bytes are kept after the upload for these ids.
bool keepsIndices(int32_t id) {
    return id >= 30940 && id <= 30943;
}

bool isPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// The upload kind of a palette: RGBA5551 (bits 0 and 8) keys index 0,
// RGBA4444 (bit 1 or 2) carries opacity in the index, else plain RGB565.
uint32_t paletteKind(uint32_t format) {
    if ((format & 0x101) == 0x101) {
        return render::kPaletteKeyed;
    }
    if ((format & 6) != 0) {
        return render::kPaletteIndexAlpha;
    }
    return render::kGlUnsignedShort565;
}

void bindName(uint32_t name) {
    if (Engine3D* engine = engine3D()) {
        engine->bindTextureDirect(name);
    } else if (render::RenderContext* c = render::renderContext()) {
        render::bindTexture(*c, render::kGlTexture2D, name);
    }
}

// Takes n renderer names into the asset's name table; false when the
// renderer has no context or not that many free names.
bool takeNames(TextureAsset& asset, int32_t n) {
    render::RenderContext* c = render::renderContext();
    if (c == nullptr) {
        return false;
    }
    render::genTextures(*c, n, asset.names);
    for (int32_t k = 0; k < n; ++k) {
        if (asset.names[k] == 0) {
            return false;
        }
    }
    return true;
}

// The colour of an index must lie inside its palette: index-alpha textures
// keep opacity in the upper bits, the others use the whole byte.
bool indicesInPalette(const uint8_t* indices, uint64_t n, uint32_t entries, uint32_t kind) {
    const uint32_t mask = kind == render::kPaletteIndexAlpha ? (entries > 8 ? 0x1Fu : 0x07u) : 0xFFu;
    for (uint64_t i = 0; i < n; ++i) {
        if ((indices[i] & mask) >= entries) {
            return false;
        }
    }
    return true;
}

int32_t decodePaletted(TextureAsset& a, content::EntryReader& in, int32_t id) {
    uint32_t entries = in.u8();
    const uint32_t palettes = in.u8();
    if (entries == 0) {
        entries = 256;
    }
    const uint64_t texels = static_cast<uint64_t>(a.width) * a.height;
    // bounded: the palettes and the indices must lie inside the entry, and a
    // paletted texture needs at least one palette to be drawn with.
    if (!in.ok() || palettes == 0 || !in.holds(static_cast<uint64_t>(palettes) * entries * 2 + texels)) {
        return kDecodeBadData;
    }
    a.paletteEntries = static_cast<int32_t>(entries);
    a.paletteCount = static_cast<int32_t>(palettes);
    const uint32_t kind = paletteKind(a.rawFormat);
    // bounded: the index bytes of an index-alpha texture carry its opacity
    // above the colour, and a triangle drawn with texturing off reads the
    // palette by the whole byte; such a palette has room for every byte
    // value, black past its own colours.
    const uint32_t room = kind == render::kPaletteIndexAlpha ? kIndexValues : entries;
    const uint32_t stride = (room * 2 + kPaletteStrideAlignment - 1) & ~(kPaletteStrideAlignment - 1);
    const uint32_t strideWords = stride / 2;
    a.palettes = static_cast<uint16_t*>(base::allocZeroed(static_cast<size_t>(palettes) * stride));
    a.paletteCopy = static_cast<uint16_t*>(base::allocZeroed(static_cast<size_t>(palettes) * stride));
    if (a.palettes == nullptr || a.paletteCopy == nullptr) {
        return kDecodeNoPalettes;
    }
    for (uint32_t k = 0; k < palettes; ++k) {
        uint16_t* palette = a.palettes + k * strideWords;
        in.read(palette, entries * 2);
        content::littleEndianToHost(palette, entries);
    }
    std::memcpy(a.paletteCopy, a.palettes, static_cast<size_t>(palettes) * stride);

    a.pixels = static_cast<uint8_t*>(base::allocZeroed(texels));
    if (a.pixels == nullptr) {
        return kDecodeNoIndices;
    }
    in.read(a.pixels, texels);
    a.dataSize = static_cast<int32_t>(texels);
    if (!in.ok() || !indicesInPalette(a.pixels, texels, entries, kind)) {
        return kDecodeBadData;
    }

    a.names = static_cast<uint32_t*>(base::allocZeroed(palettes * sizeof(uint32_t)));
    if (a.names == nullptr) {
        return kDecodeNoNameTable;
    }
    if (!takeNames(a, a.paletteCount)) {
        return kDecodeNoRenderer;
    }
    render::RenderContext& c = *render::renderContext();
    for (uint32_t k = 0; k < palettes; ++k) {
        bindName(a.names[k]);
        a.format = static_cast<int32_t>(render::kGlRgba);
        a.internalFormat = a.format;
        // The upload goes to the texture just named, whichever unit is active.
        render::TextureObject& texture = render::textureSlot(c, a.names[k]);
        if (render::uploadTexturePaletted(texture, kind, a.width, a.height, a.pixels, a.palettes + k * strideWords,
                                          a.paletteCopy + k * strideWords, entries) != render::kUploadDone) {
            return kDecodeNoRenderer;
        }
    }
    noteCarTextureName(id, a.names[0]);
    if (!keepsIndices(id)) {
        base::freeArray(a.pixels);
    }
    return kDecodeOk;
}

// Tiles of tileWidth x 4 texels, stored row of tiles by row of tiles, the
// texels of a tile row by row, become plain rows.
void untile(uint8_t* rows, const uint8_t* tiled, uint32_t width, uint32_t height, uint32_t texelBytes) {
    const uint32_t tileWidth = texelBytes == 1 ? 8 : 4;
    const uint32_t tileTexels = tileWidth * 4;
    const uint32_t tilesPerRow = width / tileWidth;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint64_t element = ((y / 4) * tilesPerRow + x / tileWidth) * static_cast<uint64_t>(tileTexels) +
                                     (y % 4) * tileWidth + x % tileWidth;
            std::memcpy(rows + (static_cast<uint64_t>(y) * width + x) * texelBytes, tiled + element * texelBytes,
                        texelBytes);
        }
    }
}

int32_t decodeLuminance(TextureAsset& a, content::EntryReader& in, uint32_t texelBytes) {
    const uint32_t tileWidth = texelBytes == 1 ? 8 : 4;
    const uint64_t bytes = static_cast<uint64_t>(a.width) * a.height * texelBytes;
    // bounded: the image must be whole tiles, or the tile formula would
    // fold texels onto each other and read past the data.
    if (a.width % tileWidth != 0 || a.height % 4 != 0 || !in.holds(bytes)) {
        return kDecodeBadData;
    }
    a.pixels = static_cast<uint8_t*>(base::allocZeroed(bytes));
    if (a.pixels == nullptr) {
        return kDecodeNoTexels;
    }
    if (!in.read(a.pixels, bytes)) {
        return kDecodeBadData;
    }
    a.dataSize = static_cast<int32_t>(bytes);
    a.paletteEntries = -1;
    a.paletteCount = 1;
    a.format = static_cast<int32_t>(texelBytes == 1 ? render::kGlLuminance : render::kGlLuminanceAlpha);
    a.internalFormat = a.format;
    a.names = static_cast<uint32_t*>(base::allocZeroed(sizeof(uint32_t)));
    if (a.names == nullptr) {
        return kDecodeNoNames;
    }
    if (!takeNames(a, 1)) {
        return kDecodeNoRenderer;
    }
    render::RenderContext& c = *render::renderContext();
    // bounded: this upload acts on the bound texture, and binding acts on
    // unit 0 only; unit 0 is made active for it and the caller's unit comes back.
    const uint32_t unit = c.activeTexture;
    c.activeTexture = render::kGlTexture0;
    bindName(a.names[0]);
    const int32_t uploaded =
        render::uploadTextureRgba(c, render::kGlTexture2D, 0, static_cast<uint32_t>(a.internalFormat), a.width,
                                  a.height, 0, static_cast<uint32_t>(a.format), render::kGlUnsignedByte, a.pixels);
    c.activeTexture = unit;
    if (uploaded != render::kUploadDone) {
        return kDecodeNoRenderer;
    }
    auto* scratch = static_cast<uint8_t*>(base::allocZeroed(bytes));
    if (scratch == nullptr) {
        return kDecodeNoScratch;
    }
    std::memcpy(scratch, a.pixels, bytes);
    untile(a.pixels, scratch, a.width, a.height, texelBytes);
    base::hookFree(scratch);
    bindName(a.names[0]);
    return kDecodeOk;
}

}  // namespace

int32_t decodeTextureAsset(TextureAsset& asset, content::PackStream& stream, int32_t id, uint32_t byteCount) {
    content::EntryReader in(stream, byteCount);
    asset.width = in.u16();
    asset.height = in.u16();
    asset.rawFormat = in.u16();
    if (!in.ok()) {
        return kDecodeBadData;
    }
    if (asset.rawFormat == kEmptyFormat) {
        return kDecodeOk;
    }
    const bool paletted = (asset.rawFormat & kPalettedBit) != 0;
    const uint32_t kind = asset.rawFormat & 63;
    if (!paletted && kind != kLuminanceFormat && kind != kLuminanceAlphaFormat) {
        return kDecodeNotATexture;
    }
    // bounded: the renderer needs power-of-two sizes for its masks.
    if (!isPowerOfTwo(asset.width) || !isPowerOfTwo(asset.height)) {
        return kDecodeBadData;
    }
    if (paletted) {
        return decodePaletted(asset, in, id);
    }
    return decodeLuminance(asset, in, kind == kLuminanceFormat ? 1 : 2);
}

void releaseTextureAsset(TextureAsset& asset) {
    render::RenderContext* c = render::renderContext();
    if (asset.names != nullptr && c != nullptr) {
        for (int32_t k = 0; k < asset.paletteCount; ++k) {
            if (asset.names[k] != 0) {
                render::releaseTextureMemory(render::textureSlot(*c, asset.names[k]));
            }
        }
    }
    base::hookFree(asset.names);
    base::hookFree(asset.pixels);
    base::hookFree(asset.palettes);
    base::hookFree(asset.paletteCopy);
    asset.names = nullptr;
    asset.pixels = nullptr;
    asset.palettes = nullptr;
    asset.paletteCopy = nullptr;
}

}  // namespace scene

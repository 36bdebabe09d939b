/*
 * Turns textures into archive entries with ids and compresses the indexed result. An entry starts
 * with size and format, and the format picks one of three ways: nothing more, palettes followed by
 * the texels as given, or texels without a palette, which tileTexels first reorders from rows into
 * small tiles.
 */
#include "packbuild/texture_library_writer.h"

#include <cstdio>
#include <cstdlib>

namespace packbuild {

Bytes tileTexels(const Bytes& rows, uint32_t width, uint32_t height, uint32_t texelBytes) {
    // Tiles are four rows high and 32 bytes large in both cases, 8 x 4 x 1 or 4 x 4 x 2. Width
    // must be a multiple of the tile width and height of 4, and rows must hold the full image, as
    // nothing here pads a partial tile.
    const uint32_t tileWidth = texelBytes == 1 ? 8 : 4;
    const uint32_t tilesPerRow = width / tileWidth;
    Bytes tiled(rows.size());
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Counts the texels in whole tiles before this one, then those inside it. At width 8
            // with two-byte texels, x = 5, y = 6 gives (1 * 2 + 1) * 16 + 2 * 4 + 1 = 57, where
            // row order has 53.
            const size_t element =
                ((y / 4) * tilesPerRow + x / tileWidth) * (tileWidth * 4) + (y % 4) * tileWidth + x % tileWidth;
            for (uint32_t b = 0; b < texelBytes; ++b) {
                tiled[element * texelBytes + b] = rows[(static_cast<size_t>(y) * width + x) * texelBytes + b];
            }
        }
    }
    return tiled;
}

Bytes writeTextureEntry(const TextureEntry& t) {
    Bytes out;
    putU16(out, t.width);
    putU16(out, t.height);
    putU16(out, t.format);
    if (t.format == kTextureEmpty) {
        return out;
    }
    if ((t.format & 0x80) != 0) {
        // The first palette sets the colour count for the whole entry; later ones are cut or
        // filled with 0 to match, since the count is written once.
        const size_t entries = t.palettes.empty() ? 0 : t.palettes[0].size();
        if (entries == 0 || entries > 256 || t.palettes.size() > 255) {
            std::fprintf(stderr, "packbuild: texture %u has %zu palettes of %zu colours\n", t.id, t.palettes.size(),
                         entries);
            std::abort();
        }
        // 256 colours are written as 0 to fit the byte; a real count of 0 has aborted above, so
        // the value is unambiguous.
        out.push_back(static_cast<uint8_t>(entries == 256 ? 0 : entries));
        out.push_back(static_cast<uint8_t>(t.palettes.size()));
        for (const std::vector<uint16_t>& palette : t.palettes) {
            for (size_t i = 0; i < entries; ++i) {
                putU16(out, i < palette.size() ? palette[i] : 0);
            }
        }
        out.insert(out.end(), t.texels.begin(), t.texels.end());
        return out;
    }
    // Only the low six bits decide the texel size, so other format flags do not disturb it.
    const uint32_t texelBytes = (t.format & 63) == kTextureLuminance ? 1 : 2;
    const Bytes tiled = tileTexels(t.texels, t.width, t.height, texelBytes);
    out.insert(out.end(), tiled.begin(), tiled.end());
    return out;
}

Bytes writeTextureLibraryData(const std::vector<TextureEntry>& textures) {
    std::vector<IdEntry> entries;
    entries.reserve(textures.size());
    for (const TextureEntry& t : textures) {
        entries.push_back({t.id, writeTextureEntry(t)});
    }
    return writeIdIndexed(entries);
}

Bytes writeTextureLibrary(const std::vector<TextureEntry>& textures) {
    return writePackContainer(writeTextureLibraryData(textures));
}

}  // namespace packbuild

/*
 * Packs textures into one indexed file. Each texture becomes its own entry and container, while
 * its size byte is gathered aside and appended as the last entry, so the size bytes keep the
 * textures' order.
 */
#include "packbuild/texture_set_writer.h"

#include <bit>
#include <cstddef>

namespace packbuild {

// Counting trailing zeros gives log2 for powers of two: 256 wide and 64 high gives 6 << 4 | 8 =
// 0x68.
uint8_t textureSizeByte(uint16_t width, uint16_t height) {
    const auto log2 = [](uint16_t v) { return v == 0 ? 0 : std::countr_zero(v); };
    return static_cast<uint8_t>((log2(height) & 15) << 4 | (log2(width) & 15));
}

Bytes writeTextureEntryData(const TextureData& t) {
    Bytes out;
    putU16(out, t.width);
    putU16(out, t.height);
    putU16(out, t.formatCode);
    putU16(out, t.extra);
    if (t.formatCode != kTextureRgba8888) {
        return out;
    }
    const size_t rowBytes = static_cast<size_t>(t.width) * 4;
    putU32(out, static_cast<uint32_t>(rowBytes * t.height));
    // r is unsigned, so it is tested before it is lowered. rgba must hold at least rowBytes x
    // height bytes.
    for (size_t r = t.height; r-- > 0;) {
        const auto row = t.rgba.begin() + static_cast<std::ptrdiff_t>(r * rowBytes);
        out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return out;
}

Bytes writeTextureSet(const std::vector<TextureData>& textures, int level) {
    std::vector<IdEntry> entries;
    Bytes sizes;
    for (size_t k = 0; k < textures.size(); ++k) {
        const Bytes data = writeTextureEntryData(textures[k]);
        entries.push_back(
            {static_cast<uint16_t>(k + 1), writePackContainer(data, {static_cast<uint32_t>(data.size()), 0}, level)});
        sizes.push_back(textureSizeByte(textures[k].width, textures[k].height));
    }
    entries.push_back({static_cast<uint16_t>(textures.size() + 1), sizes});
    // The index is not compressed; only each texture is.
    return writeIdIndexed(entries);
}

}  // namespace packbuild

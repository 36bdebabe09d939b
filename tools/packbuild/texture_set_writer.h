#pragma once
// "textureslib2.bar": an uncompressed index form B over the textures of
// the sprite banks (entry k carries id k + 1), each entry a pack container
// of its own, then one entry of size bytes (low nibble log2 width, high
// nibble log2 height).

#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

constexpr uint16_t kTextureRgba8888 = 8;

struct TextureData {
    uint16_t width = 0;  // powers of two
    uint16_t height = 0;
    uint16_t formatCode = kTextureRgba8888;  // 5, 6 and 0x200 carry no pixels
    uint16_t extra = 0;
    Bytes rgba;  // width x height pixels of red, green, blue, alpha, top row first
};

uint8_t textureSizeByte(uint16_t width, uint16_t height);
// The decompressed entry: its header, then for format 8 the data size and
// the rows bottom first.
Bytes writeTextureEntryData(const TextureData& texture);
// The file: the textures as entries 0.., then the size entry; each texture
// compressed at the zlib level given (0 stores its bytes as they are).
Bytes writeTextureSet(const std::vector<TextureData>& textures, int level = 9);

}  // namespace packbuild

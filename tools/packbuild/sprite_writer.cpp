/*
 * Writes sprites as entries of modules, frames, animations, palettes and pixels, then indexes and
 * compresses them. An entry walks its modules twice, for the sizes near the start and for the
 * pixels at the end, so the pixel runs match the modules by order alone. writeSpritesData stops
 * before compression, and writeSprites puts its length in the first header word.
 */
#include "packbuild/sprite_writer.h"

namespace packbuild {
namespace {

// Stands where an image has its width, which is why an image must not be 254 wide.
constexpr uint8_t kColourModuleMark = 254;

// Keeps the top four bits of each channel without rounding: 0xFF8040C0 becomes 0xF84C.
uint16_t narrowArgb4444(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 28) << 12 | ((argb >> 20) & 15) << 8 | ((argb >> 12) & 15) << 4 |
                                 ((argb >> 4) & 15));
}

}  // namespace

Bytes writeSpriteEntry(const SpriteData& s) {
    Bytes out;
    putU16(out, 0);  // header words, not read
    putU32(out, 0);
    putU16(out, static_cast<uint16_t>(s.modules.size()));
    for (const SpriteModuleData& m : s.modules) {
        if (m.colour) {
            out.push_back(kColourModuleMark);
            putU32(out, m.argb);
        }
        out.push_back(m.width);
        out.push_back(m.height);
    }
    putFrames(out, s.frameModules, s.frames);
    putAnimations(out, s.animationFrames, s.animations);
    putU16(out, s.paletteFormat);
    out.push_back(static_cast<uint8_t>(s.palettes.size()));
    // A byte cannot hold 256, so 0 stands for a full palette.
    out.push_back(static_cast<uint8_t>(s.paletteSize == 256 ? 0 : s.paletteSize));
    for (const std::vector<uint32_t>& palette : s.palettes) {
        for (int32_t c = 0; c < s.paletteSize; ++c) {
            // The palettes share one size: a shorter one is filled up with 0, which is fully
            // transparent, and colours past paletteSize are dropped.
            const uint32_t argb = c < static_cast<int32_t>(palette.size()) ? palette[c] : 0;
            if (s.paletteFormat == kPaletteArgb4444) {
                putU16(out, narrowArgb4444(argb));
            } else {
                putU32(out, argb);
            }
        }
    }
    putU16(out, s.pixelFormat);
    for (const SpriteModuleData& m : s.modules) {
        // The length is written for a module without pixels too, as 0, which keeps the runs in
        // step with the modules.
        putU16(out, static_cast<uint16_t>(m.pixels.size()));
        out.insert(out.end(), m.pixels.begin(), m.pixels.end());
    }
    return out;
}

Bytes writeSpritesData(const std::vector<SpriteData>& sprites) {
    std::vector<Bytes> entries;
    entries.reserve(sprites.size());
    for (const SpriteData& s : sprites) {
        entries.push_back(writeSpriteEntry(s));
    }
    return writeOffsetIndexed(entries);
}

Bytes writeSprites(const std::vector<SpriteData>& sprites) {
    const Bytes data = writeSpritesData(sprites);
    return writePackContainer(data, {static_cast<uint32_t>(data.size()), 0});
}

}  // namespace packbuild

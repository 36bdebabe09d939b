// Reading "sprites.bar" and keeping the application's sprites in line with
// their need bytes.

#include <cstring>

#include "base/debug_log.h"
#include "content/entry_reader.h"
#include "content/internal/frame_records.h"
#include "content/pack_stream.h"
#include "content/sprite.h"
#include "content/sprite_set.h"

namespace content {
namespace {

constexpr uint8_t kColourModuleMark = 254;
constexpr uint32_t kPalette4444 = 0x4444;
constexpr uint32_t kPalette8888 = 0x8888;

// A plain module takes two bytes, width and height. A colour rectangle takes seven: the mark, four
// bytes of colour and then the same two.
int32_t readModules(Sprite& s, EntryReader& in) {
    const int32_t count = in.s16();
    if (!in.ok() || count < 0) {
        return kSpriteBadModules;
    }
    s.moduleCount = count;
    if (count == 0) {
        return kSpriteOk;  // a sprite without modules fails with its pixels
    }
    // Width and height lie side by side, so module 3 uses entries 6 and 7.
    s.moduleSize = base::allocArray<uint8_t>(2 * int64_t{count});
    s.moduleIsColour = base::allocArray<uint8_t>(count);
    s.moduleColour = base::allocArray<uint32_t>(count);
    if (s.moduleSize == nullptr || s.moduleIsColour == nullptr || s.moduleColour == nullptr) {
        return kSpriteBadModules;
    }
    for (int32_t m = 0; m < count; ++m) {
        // An image cannot be 254 wide: that width introduces a colour rectangle.
        uint32_t first = in.u8();
        if (first == kColourModuleMark) {
            s.moduleIsColour[m] = 1;
            s.moduleColour[m] = in.u32();
            first = in.u8();
        }
        s.moduleSize[2 * m] = static_cast<uint8_t>(first);
        s.moduleSize[2 * m + 1] = static_cast<uint8_t>(in.u8());
    }
    return in.ok() ? kSpriteOk : kSpriteBadModules;
}

// The sprite's name for each way reading its frame tables can end.
int32_t spriteResult(int32_t tables) {
    // The position in this list is the code returned by readFrameTables or readAnimationTables, so
    // the order must follow their codes, and a code outside 0 to 8 must not get here.
    static constexpr int32_t kResults[] = {
        kSpriteOk,
        kSpriteBadFrameModules,
        kSpriteBadFrameCounts,
        kSpriteBadFrameFirsts,
        kSpriteBadFrameRects,
        kSpriteFramesNest,
        kSpriteBadAnimationFrames,
        kSpriteBadAnimationCounts,
        kSpriteBadAnimationFirsts,
    };
    return kResults[tables];
}

int32_t readPalettes(Sprite& s, EntryReader& in) {
    const uint32_t format = in.u16();
    const int32_t count = static_cast<int32_t>(in.u8());
    const int32_t size = static_cast<int32_t>(in.u8());
    if (!in.ok() || (format != kPalette4444 && format != kPalette8888)) {
        return kSpriteBadPaletteFormat;
    }
    // The count is one byte and cannot hold 256, so 0 stands for a full palette.
    s.paletteSize = size == 0 ? 256 : size;
    s.palettes = base::allocArray<uint16_t*>(count);
    if (count > 0 && s.palettes == nullptr) {
        return kSpriteBadPalettes;
    }
    // Set only after the array of pointers exists, so the count does not describe a missing array.
    s.paletteCount = count;
    for (int32_t p = 0; p < count; ++p) {
        s.palettes[p] = base::allocArray<uint16_t>(s.paletteSize);
        if (s.palettes[p] == nullptr) {
            return kSpriteBadPalettes;
        }
        for (int32_t c = 0; c < s.paletteSize; ++c) {
            // Both formats become 32-bit ARGB first, so spritePaletteColour is the one place that
            // makes the 16-bit colour.
            const uint32_t argb = format == kPalette4444 ? widenArgb4444(static_cast<uint16_t>(in.u16())) : in.u32();
            s.palettes[p][c] = spritePaletteColour(argb);
        }
    }
    // The first palette is the starting one, and readPixels copies this pointer into the images,
    // so it must be set before then. Without palettes it is null.
    s.currentPalette = count > 0 ? s.palettes[0] : nullptr;
    return in.ok() ? kSpriteOk : kSpriteBadPalettes;
}

int32_t readPixels(Sprite& s, EntryReader& in) {
    in.u16();  // the pixel format, not used
    if (!in.ok()) {
        return kSpriteBadPixelSize;
    }
    // The sizes from readModules decide how many bytes each module needs, so without them there is
    // nothing to read.
    if (s.moduleCount == 0 || s.moduleSize == nullptr) {
        return kSpriteNoPixels;
    }
    s.modulePixels = base::allocArray<uint8_t*>(s.moduleCount);
    s.moduleDataSize = base::allocArray<uint16_t>(s.moduleCount);
    if (s.modulePixels == nullptr || s.moduleDataSize == nullptr) {
        return kSpriteNoPixels;
    }
    s.images = base::allocArray<SpriteImage>(s.moduleCount);
    if (s.images == nullptr) {
        return kSpriteNoImages;
    }
    for (int32_t m = 0; m < s.moduleCount; ++m) {
        // Width and height are bytes, so a module needs at most 255 * 255 = 65025 bytes, which
        // fits this u16. A 16 x 12 module needs 192: a size of 100 is refused, while 200 is
        // accepted.
        const int32_t size = static_cast<int32_t>(in.u16());
        const int32_t w = s.moduleSize[2 * m];
        const int32_t h = s.moduleSize[2 * m + 1];
        // bounded: the blitters read width x height bytes, so fewer would
        // be read past the buffer.
        if (!in.ok() || (size != 0 && size < w * h)) {
            return kSpriteBadPixelSize;
        }
        s.moduleDataSize[m] = static_cast<uint16_t>(size);
        // A module may come without pixels. Its image is then left as allocated, and reading goes
        // on with the next size.
        if (size == 0) {
            continue;
        }
        uint8_t* pixels = base::allocArray<uint8_t>(size);
        if (pixels == nullptr) {
            return kSpriteNoPixels;
        }
        // Stored before the read, so that a failure below leaves the buffer with the sprite and
        // not only in a local pointer.
        s.modulePixels[m] = pixels;
        if (!in.read(pixels, size)) {
            return kSpriteBadPixels;
        }
        SpriteImage& image = s.images[m];
        // Only the width x height indices are checked. Bytes beyond them are read, to keep the
        // stream in step, but not examined.
        for (int32_t i = 0; i < w * h; ++i) {
            // bounded: a colour beyond the palette would be read past it.
            if (pixels[i] >= s.paletteSize) {
                return kSpriteBadPixels;
            }
            // Index 0 is the transparent one, and a single such pixel marks the whole image.
            image.hasTransparent |= pixels[i] == 0 ? 1 : 0;
        }
        image.pixels = pixels;
        image.palette = s.currentPalette;
        image.width = static_cast<uint8_t>(w);
        image.height = static_cast<uint8_t>(h);
    }
    return kSpriteOk;
}

// The pointer is taken by reference so that the table slot becomes null, which is how
// loadSpriteBanks sees that the sprite has to be loaded again.
void dropSprite(Sprite*& sprite) {
    freeSprite(*sprite);
    delete sprite;
    sprite = nullptr;
}

}  // namespace

// The parts follow one another in the stream, so none can be skipped or moved. readPixels also
// depends on the earlier ones: it needs the module sizes and the palette size. The first failure
// ends the reading, and loaded is set only when every part was read.
int32_t loadSprite(Sprite& sprite, PackStream& ps, int32_t) {
    EntryReader in(ps);
    in.u16();  // the header words are not used
    in.u32();
    int32_t result = readModules(sprite, in);
    if (result == kSpriteOk) {
        result = spriteResult(readFrameTables(sprite, in, &sprite.frameRects));
    }
    if (result == kSpriteOk) {
        result = spriteResult(readAnimationTables(sprite, in));
    }
    if (result == kSpriteOk) {
        result = readPalettes(sprite, in);
    }
    if (result == kSpriteOk) {
        result = readPixels(sprite, in);
    }
    if (result == kSpriteOk) {
        sprite.loaded = 1;
    }
    return result;
}

int32_t loadSpriteBanks(SpriteSet& set, int32_t) {
    // With a table in place, this pass drops what is no longer needed and looks for gaps. If there
    // are none, the pack is not opened at all.
    if (set.sprites) {
        bool missing = false;
        for (int32_t i = 0; i < kSpriteCount; ++i) {
            Sprite*& sprite = set.sprites->sprites[i];
            if (set.spriteNeeded[i] == 0 && sprite != nullptr) {
                dropSprite(sprite);
            }
            missing = missing || (set.spriteNeeded[i] != 0 && sprite == nullptr);
        }
        if (!missing) {
            return kSpritesOk;
        }
    }
    PackStream* ps = openPack(kSpritesFile);
    // Another number of entries is refused, because the loop below uses kSpriteCount as the bound
    // for the offsets and the need bytes alike.
    if (ps == nullptr || readPackIndex(set.spriteIndex, ps) != kPackOk || set.spriteIndex.count != kSpriteCount) {
        closePack(ps);
        return kSpritesBadPack;
    }
    if (!set.sprites) {
        set.sprites.reset(new SpriteTable());
        if (!set.sprites) {
            closePack(ps);
            return kSpritesNoTable;
        }
    }
    for (int32_t i = 0; i < kSpriteCount; ++i) {
        Sprite*& slot = set.sprites->sprites[i];
        if (set.spriteNeeded[i] == 0) {
            if (slot != nullptr) {
                dropSprite(slot);
            }
            continue;
        }
        // A sprite that is already there is kept as it is, with the palette it last switched to.
        if (slot != nullptr) {
            continue;
        }
        slot = new Sprite();
        if (slot == nullptr) {
            closePack(ps);
            return kSpritesNoSprite;
        }
        initSprite(*slot, &set.canvas, set.spriteBlitState.get());
        const uint32_t begin = set.spriteIndex.offset[i];
        // An entry ends where the next begins, so the last sprite takes its end from the offset
        // after its own.
        const uint32_t end = set.spriteIndex.offset[i + 1];
        // A failed seek has no code of its own and is reported as bad modules.
        const int32_t result = seekPack(*ps, begin) == kPackOk ? loadSprite(*slot, *ps, i) : kSpriteBadModules;
        // bounded: a sprite that reads past its entry has misread it
        if (result != kSpriteOk || ps->position > end) {
            base::debugLog("loadSpriteBanks: sprite %d of %s is damaged (%d)\n", i, kSpritesFile, result);
            // The half-read sprite is dropped, so nothing draws from it and
            // the next load tries it again.
            dropSprite(slot);
            closePack(ps);
            // Sprites loaded earlier in this pass stay in the table, so a later call reads only
            // those still missing.
            return kSpritesBadSprite;
        }
    }
    closePack(ps);
    return kSpritesOk;
}

}  // namespace content

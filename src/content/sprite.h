#pragma once
// Sprite: one of the 55 image banks of "sprites.bar": palette-indexed
// images and flat colour rectangles (modules), composed into frames of
// placed, mirrored, turned and nested modules, with animation tables,
// several palettes and, for the sprites that serve as fonts, glyph metrics.
// Its pixels live in memory and are drawn onto the canvas by the indexed
// blitters; no texture is involved.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "content/frame_tables.h"
#include "content/sprite_blit.h"

namespace content {

struct SpriteSet;

struct Canvas2D;
struct PackStream;

constexpr int32_t kSpriteCount = 55;
constexpr const char* kSpritesFile = "sprites.bar";

struct Sprite : base::HookAllocated, FrameTables {
    // The clipped module draw's rectangle, right and bottom exclusive; the
    // game screen after construction, changed by users.
    int32_t spriteClipX0 = 0;
    int32_t spriteClipY0 = 0;
    int32_t spriteClipX1 = 0;
    int32_t spriteClipY1 = 0;
    int32_t moduleCount = 0;
    uint8_t* moduleSize = nullptr;      // width, height per module
    uint8_t* moduleIsColour = nullptr;  // 1: a flat colour rectangle, 0: an image
    uint32_t* moduleColour = nullptr;   // ARGB per module, for colour rectangles
    uint8_t* frameRects = nullptr;      // 4 bytes per frame; byte 2 width, byte 3 height
    int32_t paletteCount = 0;
    int32_t paletteSize = 0;                   // 1..256 colours per palette
    uint16_t** palettes = nullptr;             // paletteCount RGB565 palettes
    const uint16_t* currentPalette = nullptr;  // the one in use; palette 0 after loading
    uint8_t** modulePixels = nullptr;          // per module: width x height indices below paletteSize, or null
    uint16_t* moduleDataSize = nullptr;
    SpriteImage* images = nullptr;  // one per module
    int32_t lineSpacing = 0;        // font settings
    int32_t letterSpacing = 0;
    uint8_t charset = 0;                   // 0..2: the font's character table
    uint8_t loaded = 0;                    // 1 after a complete load; nothing is drawn before
    Canvas2D* canvas = nullptr;            // the application's canvas
    SpriteBlitState* blitState = nullptr;  // the application's indexed-blitter state
};

// The sprites of a set, made on its first load.
struct SpriteTable : base::HookAllocated {
    SpriteTable() = default;
    SpriteTable(const SpriteTable&) = delete;
    SpriteTable& operator=(const SpriteTable&) = delete;
    ~SpriteTable();  // frees every sprite

    std::array<Sprite*, kSpriteCount> sprites{};
};

// Results of loadSprite.
enum SpriteResult : int32_t {
    kSpriteOk = 0,
    kSpriteBadModules = -1,
    kSpriteBadFrameModules = -2,
    kSpriteBadFrameCounts = -3,
    kSpriteBadFrameFirsts = -4,
    kSpriteBadFrameRects = -5,
    kSpriteBadAnimationFrames = -6,
    kSpriteBadAnimationCounts = -7,
    kSpriteBadAnimationFirsts = -8,
    kSpriteBadPaletteFormat = -9,
    kSpriteBadPalettes = -10,
    kSpriteBadPixelSize = -11,  // a module's pixel count is unreadable or short of width x height
    kSpriteBadPixels = -12,     // the pixels are unreadable, or name a colour beyond the palette
    kSpriteNoPixels = -13,      // no memory for a module's pixels, or no modules
    kSpriteNoImages = -14,
    kSpriteFramesNest = -15,  // a frame nests itself or draws too much, or frames run past their records
};

// Results of loadSpriteBanks.
enum SpriteBanksResult : int32_t {
    kSpritesOk = 0,
    kSpritesBadPack = -1,  // missing, unreadable index, or not 55 entries
    kSpritesNoTable = -2,
    kSpritesNoSprite = -3,
    kSpritesBadSprite = -100,
};

// Loads every sprite whose need byte is set and frees every one whose need
// byte is clear. The second value of the callers is not used.
int32_t loadSpriteBanks(SpriteSet& set, int32_t unused = 1);

// Clears the sprite and binds it to a canvas and blitter state.
void initSprite(Sprite& sprite, Canvas2D* canvas, SpriteBlitState* blitState);
// Reads one "sprites.bar" entry; 0 or the first failing step's result.
int32_t loadSprite(Sprite& sprite, PackStream& ps, int32_t index);
void freeSprite(Sprite& sprite);

// The sprite i of the set when it is loaded, else null.
Sprite* loadedSprite(const SpriteSet& set, int32_t i);

// Draws record `index` of `frame` at (x, y).
void drawSpriteFrame(Sprite& sprite, int32_t frame, int32_t index, int32_t x, int32_t y, uint32_t flags);
// Draws at most maxW by maxH of a module, cut by the blitter.
void drawSpriteModule(Sprite& sprite, int32_t module, int32_t x, int32_t y, int32_t maxW, int32_t maxH, uint32_t flags);
// Draws a module cut to the sprite's clip rectangle.
void drawSpriteModuleClipped(Sprite& sprite, int32_t module, int32_t x, int32_t y, uint32_t flags);

// A palette colour as stored: alpha 0 gives 0; any other colour its RGB565
// form, with black stored as 0x0020 (0 is left for the transparent colour).
uint16_t spritePaletteColour(uint32_t argb);
// An ARGB4444 palette entry widened to ARGB8888, each nibble doubled.
uint32_t widenArgb4444(uint16_t argb4444);

}  // namespace content

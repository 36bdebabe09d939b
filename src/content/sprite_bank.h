#pragma once
// SpriteBank: one of the 44 image banks of "sprites2.bar": rectangles
// (modules) cut from one texture of "textureslib2.bar", composed into frames
// of placed, mirrored and nested modules, with animation tables and the
// metrics that let a bank serve as a font. Drawing goes module by module
// through the 16-bit blitter, tinted by the bank's colour.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "content/frame_tables.h"

namespace content {

struct SpriteSet;

struct PackStream;

constexpr int32_t kSpriteBankCount = 44;
constexpr const char* kSpriteBanksFile = "sprites2.bar";
constexpr uint32_t kNoTint = 0xFFFFFFFF;

struct SpriteBank : base::HookAllocated, FrameTables {
    int32_t moduleCount = 0;
    uint16_t* moduleWidth = nullptr;  // pixels
    uint16_t* moduleHeight = nullptr;
    // The module's left edge as x / texture width and its top edge as
    // (texture height - y) / texture height, and its size in texture units;
    // the texture sizes are powers of two, so drawing gets x and y back.
    float* moduleU = nullptr;
    float* moduleV = nullptr;
    float* moduleUSize = nullptr;
    float* moduleVSize = nullptr;
    uint32_t colour = kNoTint;  // the tint, ARGB
    uint32_t savedColour = 0;   // the colour to return to after a highlight
    int32_t lineSpacing = 0;    // font settings, set by the users
    int32_t letterSpacing = 0;
    // The font's line-break setting; nothing in the data sets it yet, so
    // every font takes the spacings its users give for mode 0.
    uint8_t breakMode = 0;
    int32_t textureIndex = 0;  // the bank's index i; its texture id is i + 1
    int32_t textureWidth = 0;  // from the texture's size byte
    int32_t textureHeight = 0;
    uint8_t loaded = 0;  // 1 after a complete load; nothing is drawn before
};

// The sprite banks of a set, made on its first load.
struct SpriteBankTable : base::HookAllocated {
    SpriteBankTable() = default;
    SpriteBankTable(const SpriteBankTable&) = delete;
    SpriteBankTable& operator=(const SpriteBankTable&) = delete;
    ~SpriteBankTable();  // frees every bank

    std::array<SpriteBank*, kSpriteBankCount> banks{};
};

// Results of the bank section readers.
enum BankResult : int32_t {
    kBankReadOk = 0,
    kBankBadModules = -1,
    kBankBadFrameModules = -2,
    kBankBadFrameCounts = -3,
    kBankBadFrameFirsts = -4,
    kBankFramesNest = -5,  // a frame nests itself or draws too much, or frames run past their records
    kBankBadAnimationFrames = -6,
    kBankBadAnimationCounts = -7,
    kBankBadAnimationFirsts = -8,
};

// Results of loadSprites2Banks.
enum SpriteBanksLoadResult : int32_t {
    kBanksOk = 0,
    kBanksBadPack = -1,  // missing, unreadable index, or not 44 entries
    kBanksNoTable = -2,
    kBanksNoBank = -3,
    kBanksBadBank = -100,
};

// Loads every bank whose need byte is set, frees every one whose need byte
// is clear and brings the sprite textures in line. The second value of the
// callers is not used.
int32_t loadSprites2Banks(SpriteSet& set, int32_t unused = 1);
void freeSpriteBank(SpriteBank& bank);
int32_t loadBankModules(SpriteBank& bank, PackStream& ps);
int32_t loadBankFrames(SpriteBank& bank, PackStream& ps);
int32_t loadBankAnimations(SpriteBank& bank, PackStream& ps);

// The bank i of the set when it is loaded, else null.
SpriteBank* loadedBank(const SpriteSet& set, int32_t i);

// Left, top, right and bottom (exclusive) of all modules of a frame placed
// at (x, y); a frame without modules gives an empty rectangle at
// (x + 1000, y + 1000).
void getBankFrameRect(const SpriteBank& bank, int32_t rect[4], int32_t frame, int32_t x, int32_t y);

// Left, top, right and bottom (exclusive) of the module of record `index`
// of a frame placed at (0, 0); false, and the rectangle untouched, when the
// frame has no such record or it names no module (a nested one).
bool getBankFrameModuleRect(const SpriteBank& bank, int32_t rect[4], int32_t frame, int32_t index);

// Drawing flags: 1 mirrors left-right, 2 top-bottom, 4 swaps the axes of
// the offsets; other bits are carried along.
void drawBankFrame(const SpriteBank& bank, int32_t frame, int32_t x, int32_t y, uint32_t flags);
void drawBankFrameModule(const SpriteBank& bank, int32_t frame, int32_t index, int32_t x, int32_t y, uint32_t flags);
// Record `index` of frame 0 at its own offset with its own transform only.
void drawBankFirstFrameModule(const SpriteBank& bank, int32_t frame, int32_t index, int32_t x, int32_t y);
// One module at its own size with its top-left at (x, y); w and h are not used.
void drawBankModule(const SpriteBank& bank, int32_t module, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags);

}  // namespace content

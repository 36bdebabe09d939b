// Reading "sprites2.bar" and keeping the application's sprite banks, and
// the textures they are cut from, in line with their need bytes.

#include <algorithm>

#include "base/debug_log.h"
#include "content/entry_reader.h"
#include "content/internal/frame_records.h"
#include "content/pack_stream.h"
#include "content/sprite_bank.h"
#include "content/sprite_set.h"
#include "content/texture_library2.h"

namespace content {
namespace {

// Takes the table slot by reference, so the slot ends up null, which loadSprites2Banks reads as a
// bank still to be loaded. The texture's wanted mark is cleared even when the slot is already
// empty.
void dropBank(SpriteBank*& bank, TextureLibrary2* lib, int32_t i) {
    if (lib != nullptr) {
        setTexture2Wanted(*lib, i + 1, false);
    }
    if (bank != nullptr) {
        freeSpriteBank(*bank);
        delete bank;
        bank = nullptr;
    }
}

// The bank's name for each way reading its frame tables can end; a bank
// keeps no frame rectangles to fail on.
int32_t bankResult(int32_t tables) {
    // Indexed directly by the table reader's result, so the order must match those codes and the
    // result must lie in 0..8. Entry 4, the frame rectangle failure, shares the value of entry 2;
    // a result of 5 becomes kBankFramesNest.
    static constexpr int32_t kResults[] = {
        kBankReadOk,     kBankBadFrameModules,    kBankBadFrameCounts,     kBankBadFrameFirsts,     kBankBadFrameCounts,
        kBankFramesNest, kBankBadAnimationFrames, kBankBadAnimationCounts, kBankBadAnimationFirsts,
    };
    return kResults[tables];
}

// One entry: the header words, then modules, frames and animations.
bool readBank(SpriteBank& bank, PackStream& ps, int32_t& result) {
    // Each section reader wraps the same stream in an EntryReader of its own and goes on from the
    // stream's position, so the sections have to be read in this order and reading stops at the
    // first failure.
    EntryReader in(ps);
    in.u16();  // the header words are not used
    in.u32();
    // A header that cannot be read is reported as bad modules, having no code of its own.
    result = in.ok() ? loadBankModules(bank, ps) : kBankBadModules;
    if (result == kBankReadOk) {
        result = loadBankFrames(bank, ps);
    }
    if (result == kBankReadOk) {
        result = loadBankAnimations(bank, ps);
    }
    return result == kBankReadOk;
}

}  // namespace

// Expects a fresh bank with textureWidth and textureHeight already set: the arrays are assigned
// without freeing older ones, and the texture coordinates are divided by those sizes.
int32_t loadBankModules(SpriteBank& bank, PackStream& ps) {
    EntryReader in(ps);
    const int32_t count = in.s16();
    if (!in.ok() || count < 1) {
        return kBankBadModules;
    }
    bank.moduleCount = count;
    bank.moduleWidth = base::allocArray<uint16_t>(count);
    bank.moduleHeight = base::allocArray<uint16_t>(count);
    bank.moduleU = base::allocArray<float>(count);
    bank.moduleV = base::allocArray<float>(count);
    bank.moduleUSize = base::allocArray<float>(count);
    bank.moduleVSize = base::allocArray<float>(count);
    // Arrays that were allocated stay in the bank on failure; the caller's dropBank releases them.
    if (bank.moduleWidth == nullptr || bank.moduleHeight == nullptr || bank.moduleU == nullptr ||
        bank.moduleV == nullptr || bank.moduleUSize == nullptr || bank.moduleVSize == nullptr) {
        return kBankBadModules;
    }
    // A size of at least 1 keeps the divisions below from dividing by zero.
    const auto tw = static_cast<float>(std::max(bank.textureWidth, 1));
    const auto th = static_cast<float>(std::max(bank.textureHeight, 1));
    for (int32_t m = 0; m < count; ++m) {
        const int32_t x = in.s16();
        const int32_t y = in.s16();
        const int32_t w = in.s16();
        const int32_t h = in.s16();
        // bounded: a negative size would read as a huge one
        if (w < 0 || h < 0) {
            return kBankBadModules;
        }
        bank.moduleWidth[m] = static_cast<uint16_t>(w);
        bank.moduleHeight[m] = static_cast<uint16_t>(h);
        bank.moduleU[m] = static_cast<float>(x) / tw;
        // V runs upwards from the bottom edge while y runs down from the top: in a texture 128
        // high, y 32 gives (128 - 32) / 128 = 0.75.
        bank.moduleV[m] = (th - static_cast<float>(y)) / th;
        bank.moduleUSize[m] = static_cast<float>(w) / tw;
        bank.moduleVSize[m] = static_cast<float>(h) / th;
    }
    // Reads inside the loop are not checked one by one; a stream that ended early is caught here,
    // before the bank can count as loaded.
    return in.ok() ? kBankReadOk : kBankBadModules;
}

int32_t loadBankFrames(SpriteBank& bank, PackStream& ps) {
    EntryReader in(ps);
    return bankResult(readFrameTables(bank, in, nullptr));  // the frame rectangles are not used
}

int32_t loadBankAnimations(SpriteBank& bank, PackStream& ps) {
    EntryReader in(ps);
    return bankResult(readAnimationTables(bank, in));
}

// Works in two stages. With a table in place, banks no longer needed are dropped first, and when
// no needed bank is missing the pack is not opened at all. Otherwise the pack index is read and
// just the missing banks are loaded, so a call after a failure keeps the banks that were already
// complete.
int32_t loadSprites2Banks(SpriteSet& set, int32_t) {
    TextureLibrary2* lib = textureLibrary2();
    if (set.spriteBanks) {
        bool missing = false;
        for (int32_t i = 0; i < kSpriteBankCount; ++i) {
            SpriteBank*& bank = set.spriteBanks->banks[i];
            if (set.spriteBankNeeded[i] == 0) {
                dropBank(bank, lib, i);
            }
            missing = missing || (set.spriteBankNeeded[i] != 0 && bank == nullptr);
        }
        if (!missing) {
            // A texture failure is logged but does not fail the call; drawBankModule skips modules
            // whose texture is not available.
            if (lib != nullptr && loadAllTextures2(*lib) < 0) {
                base::debugLog("loadSprites2Banks: a texture of %s did not load\n", kTextureSet2File);
            }
            return kBanksOk;
        }
    }
    PackStream* ps = openPack(kSpriteBanksFile);
    // The count has to match because the loop below uses the bank number directly as the entry
    // number.
    if (ps == nullptr || readPackIndex(set.spriteBankIndex, ps) != kPackOk ||
        set.spriteBankIndex.count != kSpriteBankCount) {
        closePack(ps);
        return kBanksBadPack;
    }
    if (!set.spriteBanks) {
        set.spriteBanks.reset(new SpriteBankTable());
        if (!set.spriteBanks) {
            closePack(ps);
            return kBanksNoTable;
        }
    }
    for (int32_t i = 0; i < kSpriteBankCount; ++i) {
        SpriteBank*& bank = set.spriteBanks->banks[i];
        if (set.spriteBankNeeded[i] == 0) {
            dropBank(bank, lib, i);
            continue;
        }
        if (bank != nullptr) {
            continue;
        }
        if (lib != nullptr) {
            // Marks the texture here, while the loading is left to the single loadAllTextures2
            // call after the last bank.
            setTexture2Wanted(*lib, i + 1, true);
        }
        bank = new SpriteBank();
        if (bank == nullptr) {
            closePack(ps);
            return kBanksNoBank;
        }
        bank->textureIndex = i;
        // The low four bits are the width's power of two and the high four the height's: 0x78
        // gives 256 by 128. Without a library entry the byte is 0 and the size 1 by 1.
        const uint8_t sizeByte = lib != nullptr && lib->sizeBits != nullptr && i < lib->count ? lib->sizeBits[i] : 0;
        bank->textureWidth = 1 << (sizeByte & 15);
        bank->textureHeight = 1 << (sizeByte >> 4);
        int32_t result = kBankReadOk;
        // A failed seek skips readBank and leaves result at kBankReadOk, so the log line below
        // then shows 0, as it does for a bank that read well but ran past its entry. For bank 43
        // that check uses offset[44], the end of the last entry.
        const bool read = seekPack(*ps, set.spriteBankIndex.offset[i]) == kPackOk && readBank(*bank, *ps, result);
        // bounded: a bank that reads past its entry has misread it
        if (!read || ps->position > set.spriteBankIndex.offset[i + 1]) {
            base::debugLog("loadSprites2Banks: bank %d of %s is damaged (%d)\n", i, kSpriteBanksFile, result);
            // The half-read bank is dropped, so nothing draws from it and the
            // next load tries it again.
            dropBank(bank, lib, i);
            closePack(ps);
            return kBanksBadBank;
        }
        // Set last, after all sections and the length check have passed, since this mark is what
        // lets the draw functions use the bank.
        bank->loaded = 1;
    }
    closePack(ps);
    if (lib != nullptr && loadAllTextures2(*lib) < 0) {
        base::debugLog("loadSprites2Banks: a texture of %s did not load\n", kTextureSet2File);
    }
    return kBanksOk;
}

}  // namespace content

/*
 * Marks sprites and sprite banks as wanted, then has them loaded. The need calls only write bytes
 * in the application's sprite set; loadSprites and loadBanks hand that whole set to the content
 * loaders, so the marks must be made first.
 */
#include "core/sprite_needs.h"

#include "base/debug_log.h"
#include "content/sprite.h"
#include "content/sprite_bank.h"
#include "core/game_app.h"

namespace core {

void needSprites(GameApp& app, std::initializer_list<int32_t> sprites, bool needed) {
    for (const int32_t i : sprites) {
        // An index outside the table is skipped, and the rest of the list still takes effect.
        if (i >= 0 && i < content::kSpriteCount) {
            app.spriteSet.spriteNeeded[static_cast<size_t>(i)] = needed ? 1 : 0;
        }
    }
}

void needBanks(GameApp& app, std::initializer_list<int32_t> banks, bool needed) {
    for (const int32_t i : banks) {
        if (i >= 0 && i < content::kSpriteBankCount) {
            app.spriteSet.spriteBankNeeded[static_cast<size_t>(i)] = needed ? 1 : 0;
        }
    }
}

void loadSprites(GameApp& app) {
    if (const int32_t result = content::loadSpriteBanks(app.spriteSet); result < 0) {
        base::debugLog("loadSpriteBanks failed (%d); the game goes on without the sprites that did not load\n", result);
    }
}

void loadBanks(GameApp& app) {
    if (const int32_t result = content::loadSprites2Banks(app.spriteSet); result < 0) {
        base::debugLog("loadSprites2Banks failed (%d); the game goes on without the banks that did not load\n", result);
    }
}

void setSpriteFont(GameApp& app, int32_t sprite, uint8_t charset, int32_t letterSpacing, int32_t lineSpacing) {
    // The settings are written into the loaded sprite itself, so they can only follow the load;
    // without one the call changes nothing.
    content::Sprite* font = content::loadedSprite(app.spriteSet, sprite);
    if (font == nullptr) {
        return;
    }
    font->charset = charset;
    if (letterSpacing != kKeepSpacing) {
        font->letterSpacing = letterSpacing;
    }
    if (lineSpacing != kKeepSpacing) {
        font->lineSpacing = lineSpacing;
    }
}

}  // namespace core

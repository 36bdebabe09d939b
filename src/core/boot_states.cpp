/*
 * Carries start-up from the logo to the tap that opens the main menu, as states that hand over to
 * one another. A state sets the needed flags of sprites and banks, then calls loadSprites or
 * loadBanks to act on them; a flag alone changes nothing. Drawing looks its banks up again on each
 * call and skips one that is not loaded, so a failed load costs a picture or a text, not the
 * sequence.
 */
#include "core/boot_states.h"

#include "audio/sound_effects.h"
#include "base/debug_log.h"
#include "content/bank_text.h"
#include "content/sprite.h"
#include "content/sprite_bank.h"
#include "content/sprite_font.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/loading_states.h"
#include "core/settings.h"
#include "core/sprite_needs.h"
#include "core/ui_helpers.h"
#include "menus/career.h"
#include "menus/main_menu.h"
#include "menus/screen_flow.h"

namespace core {
namespace {

constexpr int32_t kLogoBank = 28;  // frame 0 upright logo, 1 wide logo, 2 intro picture
constexpr int32_t kIntroFont = 22;
constexpr int32_t kTitleBank = 1;
constexpr int32_t kPromptFont = 24;
constexpr TextId kIntroAbove = 539;
constexpr TextId kIntroBelow = 540;
constexpr TextId kTapPrompt = 35;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr int32_t kCentred = content::kAnchorCentreX | content::kAnchorCentreY;

}  // namespace

// The career load reads the save before the orientation and volumes are taken from the settings,
// so it stays first.
int32_t SplashState::enter() {
    app.career.reset(new menus::Career(app));
    if (app.career) {
        app.career->loadCareer();  // a missing or foreign save simply leaves the defaults
    } else {
        base::debugLog("SplashState: no memory for the career; the game goes on without one\n");
    }
    if (app.applySavedOrientation) {
        setScreenOrientation(app, getSettings().orientationMode);
    }
    splashTicks = 0;
    app.spriteSet.spriteNeeded[0] = 0;
    app.spriteSet.spriteNeeded[7] = 1;
    for (const int32_t i : {29, 30, 37, 47}) {
        app.spriteSet.spriteNeeded[i] = 0;
    }
    loadSprites(app);
    setSpriteFont(app, 7, 2, 1, 3);
    int32_t result = 0;
    // Stands as the result when there is no text manager, so that case is reported like a failed
    // pack.
    int32_t language = kTextNoMemory;
    if (app.textManager) {
        app.textManager->needFlags.fill(1);
        language = loadLanguagePack(*app.textManager);
    }
    if (language < 0) {
        // The splash goes on: every text shows "!!NOT LOADED!!", but the
        // logo still shows and the sound is still turned on.
        base::debugLog("SplashState: the language pack did not load (%d); the game goes on without texts\n", language);
        result = -1;
    }
    splashTicks = 0;
    splashPhase = 0;
    app.spriteSet.spriteBankNeeded[kLogoBank] = 1;
    loadBanks(app);
    GameSettings& settings = getSettings();
    audio::setSoundEnabled(app.audio, {settings.masterVolume, settings.effectsVolume, settings.musicVolume}, true);
    return result;
}

// The intro font's flag stays set; the boot loading state asks for bank 22 in its first step as
// well.
void SplashState::leave() {
    app.spriteSet.spriteNeeded[0] = 0;
    loadSprites(app);
    app.spriteSet.spriteBankNeeded[kLogoBank] = 0;
    loadBanks(app);
}

// The switching update also counts: update 301 sees 300 and leaves the counter at 1, update 500
// brings it to 200, and update 501 hands over. The tests are for equality, so the counter must
// rise by exactly one per update.
void SplashState::update() {
    if (splashPhase == 0 && splashTicks == kLogoUpdates) {
        splashTicks = 0;
        app.spriteSet.spriteBankNeeded[kIntroFont] = 1;
        loadBanks(app);
        splashPhase = 1;
    } else if (splashPhase == 1 && splashTicks == kIntroUpdates) {
        app.states.changeState(new BootHandoffState(app));
        return;
    }
    ++splashTicks;
}

void SplashState::draw() {
    if (!app.spriteSet.spriteBanks) {
        return;
    }
    const int32_t w = display().gameWidth;
    const int32_t h = display().gameHeight;
    const content::SpriteBank* logo = content::loadedBank(app.spriteSet, kLogoBank);
    if (splashPhase == 0) {
        if (logo != nullptr) {
            content::drawBankFrame(*logo, isPortrait(app) ? 0 : 1, w / 2, h / 2, 0);
        }
        return;
    }
    content::SpriteBank* font = content::loadedBank(app.spriteSet, kIntroFont);
    // The page borrows the font's line spacing and puts it back after the lower text; the colour
    // is not saved but left at kNoTint.
    const int32_t spacing = font != nullptr ? font->lineSpacing : 0;
    if (font != nullptr) {
        font->colour = kOpaqueBlack;
        font->lineSpacing = 5;
        // On a 400 by 240 frame the text wraps at 340 pixels around (200, 35), with the picture at
        // y 90 and the lower text at y 180.
        drawWrapped(*font, getText(kIntroAbove), w - 60, w / 2, h / 4 - 25, kCentred);
    }
    if (logo != nullptr) {
        content::drawBankFrame(*logo, 2, w / 2, h / 2 - 30, 0);
    }
    if (font != nullptr) {
        drawWrapped(*font, getText(kIntroBelow), w - 60, w / 2, 3 * h / 4, kCentred);
        font->lineSpacing = spacing;
        font->colour = content::kNoTint;
        font->savedColour = kOpaqueBlack;
    }
}

void BootHandoffState::update() {
    app.states.changeState(new BootLoadingState(app, true, false));
}

TitleScreen::TitleScreen(GameApp& owner) : GameState(owner) {
    app.spriteSet.spriteBankNeeded[kTitleBank] = 1;
    loadBanks(app);
    // A countdown still running from an earlier tap would make the first update leave the title at
    // once.
    app.tap.tapCountdown = 0;
    stylus().touchCount = 0;
}

TitleScreen::~TitleScreen() {
    app.spriteSet.spriteBankNeeded[kTitleBank] = 0;
    loadBanks(app);
}

void TitleScreen::update() {
    if (app.tap.tapCountdown != 0) {
        // Without memory for the main menu the title stays, for another tap.
        menus::replaceScreen(app, menus::createMainMenu(app), "the main menu");
    }
}

void TitleScreen::draw() {
    if (const content::SpriteBank* title = content::loadedBank(app.spriteSet, kTitleBank)) {
        content::drawBankFrame(*title, 0, 0, 0, 0);
    }
    content::SpriteBank* font = content::loadedBank(app.spriteSet, kPromptFont);
    // The prompt shows for 7 of every 16 updates: 38 & 15 is 6 and draws, 39 & 15 is 7 and does
    // not.
    if (font != nullptr && (app.updateCount & 15) < 7) {
        drawTextId(*font, kTapPrompt, display().gameWidth / 2, display().gameHeight - 30, kCentred);
    }
}

}  // namespace core

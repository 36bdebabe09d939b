// The boot loading state: fifteen steps, one per update, that load what the
// menus need, then the first screen.

#include "audio/sound_effects.h"
#include "base/debug_log.h"
#include "base/random.h"
#include "content/sprite_bank.h"
#include "core/boot_states.h"
#include "core/car_models.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "core/settings.h"
#include "core/sprite_needs.h"
#include "menus/career.h"
#include "menus/language_screen.h"
#include "menus/main_menu.h"
#include "menus/screen_flow.h"
#include "scene/texture_library.h"

namespace core {
namespace {

constexpr int32_t kSoundStep = 13;
constexpr int32_t kMenuMusic = 1;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// The font settings of a loaded bank whose line-break setting is mode 0.
content::SpriteBank* modeZeroFont(GameApp& app, int32_t bank) {
    content::SpriteBank* font = content::loadedBank(app.spriteSet, bank);
    return font != nullptr && font->breakMode == 0 ? font : nullptr;
}

void setBootFonts(GameApp& app) {
    if (content::SpriteBank* font = modeZeroFont(app, 2)) {
        font->letterSpacing = -1;
        font->savedColour = font->colour;
        font->colour = kOpaqueBlack;
    }
    if (content::SpriteBank* font = modeZeroFont(app, 25)) {
        font->letterSpacing = -2;
    }
    if (content::SpriteBank* font = modeZeroFont(app, 22)) {
        font->lineSpacing = 4;
    }
    if (content::SpriteBank* font = modeZeroFont(app, 24)) {
        font->letterSpacing = -2;
        font->lineSpacing = 2;
    }
    if (content::SpriteBank* font = modeZeroFont(app, 14)) {
        font->letterSpacing = -2;
    }
}

// One pass over the whole texture library: what is wanted loads, what is
// not is released.
void loadWantedTextures() {
    scene::TextureLibrary* lib = scene::textureLibrary();
    if (lib == nullptr) {
        return;
    }
    if (const int32_t opened = lib->openTextureStream(); opened < 0) {
        base::debugLog("BootLoadingState: the texture library did not open (%d); the menus go on without it\n", opened);
        return;
    }
    for (int32_t i = 0; i < lib->count; ++i) {
        if (const int32_t result = lib->loadTextureEntry(i); result < 0) {
            base::debugLog("BootLoadingState: texture %d did not load (%d); the rest are skipped\n", i, result);
            break;
        }
    }
    lib->closeTextureStream();
}

}  // namespace

bool soundEffectStepDone(int32_t loaderResult, int32_t& calls) {
    ++calls;
    if (loaderResult == 1) {
        return true;
    }
    // bounded: a loader that cannot finish (a missing or damaged archive)
    // would hold the boot here for good
    if (calls > audio::kEffectCount) {
        base::debugLog("BootLoadingState: the sound effects did not load; the game goes on without them\n");
        return true;
    }
    return false;
}

BootLoadingState::BootLoadingState(GameApp& owner, bool first, bool back)
    : LoadingState(owner, 0), firstStart(first), returnBack(back) {
    showTipBox = first;
    tipIndex = first ? kFirstStartTip : kNoTip;
}

int32_t BootLoadingState::enter() {
    step = 0;
    stepCount = kLastStep;
    return 0;
}

void BootLoadingState::update() {
    if (step == kLastStep) {
        finish();  // replaces or pops this state
        return;
    }
    if (step == kSoundStep) {
        if (soundEffectStepDone(app.audio.soundEffects.loadNextSoundEffect(), soundCalls)) {
            ++step;
        }
        return;
    }
    runStep(step);
    ++step;
}

void BootLoadingState::runStep(int32_t bootStep) {
    switch (bootStep) {
        case 0:
            app.menuOverRace = false;
            app.raceSetup.fixedGridSlots = 1;
            app.raceSetup.raceTrack = 1;
            needSprites(app,
                        {1, 2, 4, 7, 8, 9, 11, 12, 15, 16, 18, 24, 26, 27, 40, 41, 42, 44, 45, 48, 50, 51, 52, 53, 54},
                        true);
            needSprites(app, {3, 6, 13, 14, 17, 25, 43}, false);
            loadSprites(app);
            setSpriteFont(app, 1, 0, 0, kKeepSpacing);
            setSpriteFont(app, 2, 1, -1, 3);
            setSpriteFont(app, 7, 2, 1, 3);
            needBanks(app, {2, 13, 14, 16, 17, 22, 24}, true);
            app.loadingPicture = static_cast<uint8_t>(base::uiRandomRange(0, 10) & 1);
            loadBanks(app);
            if (content::SpriteBank* font = modeZeroFont(app, 24)) {
                font->letterSpacing = -2;
            }
            break;
        case 1:
            loadSprites(app);
            needBanks(app, {0, 2}, true);  // loaded by the next bank load
            app.menuOverRace = false;
            app.raceSetup.fixedGridSlots = 1;
            break;
        case 2:
            needSprites(app, {28}, true);
            loadSprites(app);
            needBanks(app, {21, 22, 25, 43}, true);
            loadBanks(app);
            break;
        case 3:
            needSprites(app, {5}, true);
            loadSprites(app);
            needBanks(app, {4, 15}, true);
            loadBanks(app);
            break;
        case 4:
            needSprites(app, {29, 30}, true);
            loadSprites(app);
            break;
        case 5:
            loadSprites(app);
            needBanks(app, {10}, true);
            loadBanks(app);
            break;
        case 6:
            loadSprites(app);
            break;
        case 7:
            needSprites(app, {31, 32, 33, 34}, true);
            loadSprites(app);
            needBanks(app, {20, 27}, true);
            loadBanks(app);
            break;
        case 8:
            needSprites(app, {35, 36, 37, 38}, true);
            loadSprites(app);
            needBanks(app, {8, 11, 12, 18, 25, 30}, true);
            loadBanks(app);
            break;
        case 9:
            needSprites(app, {39, 46, 49}, true);
            loadSprites(app);
            setBootFonts(app);
            if (app.career) {
                app.career->loadCareer();  // nothing when the career is loaded
            }
            app.raceSetup.testDrive = false;
            break;
        case 11:
            buildCarModels(app);
            break;
        case 12:
            loadWantedTextures();
            break;
        default:
            break;
    }
}

// A menu screen that cannot be made leaves this state on top, and the next
// update tries again.
void BootLoadingState::finish() {
    GameSettings& settings = getSettings();
    if (firstStart && settings.language == kNoLanguage) {
        settings.promptFlags[0] = 1;
        menus::replaceScreen(app, menus::createLanguageScreen(app), "the language list");
        return;
    }
    audio::playMusic(app.audio, kMenuMusic);
    if (firstStart) {
        app.states.changeState(new TitleScreen(app));
    } else if (returnBack && app.states.size() > 1) {
        app.states.popState();
    } else {
        // bounded: a load meant to return with nothing to return to ends
        // in the main menu rather than on an empty stack
        menus::replaceScreen(app, menus::createMainMenu(app), "the main menu");
    }
}

}  // namespace core

/*
 * Runs a race load as a state, one step per update, so that the screen can be drawn between steps.
 * Entering fixes the number of steps and loads the screen's own banks; each update then advances
 * the step until it equals the count, after which a tap hands over to the race. Drawing reads the
 * same step to choose between the progress word and the tap prompt. A failed step puts a message
 * box on top, and the next update of this state leaves for the menus.
 */
#include "core/loading_states.h"

#include <algorithm>
#include <cstring>

#include "audio/sound_effects.h"
#include "base/debug_log.h"
#include "base/random.h"
#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "content/sprite_font.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/message_box.h"
#include "core/race_load.h"
#include "core/sprite_needs.h"
#include "core/ui_helpers.h"
#include "menus/career_tables.h"
#include "race/race_state.h"
#include "scene/texture_library.h"

namespace core {
namespace {

constexpr int32_t kBackgroundBank = 16;  // frames 0, 1 wide, 2, 3 upright
constexpr int32_t kTipFont = 22;
constexpr int32_t kMessageFont = 24;
constexpr TextId kLoadingWord = 34;
constexpr TextId kTapPrompt = 35;
constexpr TextId kFirstTipLabel = 592;
constexpr TextId kFirstTipText = 593;
constexpr int32_t kCentred = content::kAnchorCentreX | content::kAnchorCentreY;
// No language pack holds this one: the race load is not meant to fail.
constexpr const char* kRaceLoadFailed = "The race could not be loaded.";

}  // namespace

LoadingState::LoadingState(GameApp& owner, int32_t kind) : GameState(owner), keepTextures(kind) {}

int32_t LoadingState::enter() {
    step = 0;
    const scene::TextureLibrary* lib = scene::textureLibrary();
    // A full load adds one step per library texture to the fixed ones, so 40 textures add 40; a
    // load that keeps the textures, or finds no library, has the fixed steps alone.
    stepCount = kRaceLoadFixedSteps + (keepTextures == 0 && lib != nullptr ? lib->count : 0);
    audio::stopMusic(app.audio);
    // The low bit gives picture 0 or 1; draw adds 2 in portrait, so picture 1 is frame 1 or frame
    // 3.
    app.loadingPicture = static_cast<uint8_t>(base::uiRandomRange(0, 10) & 1);
    needBanks(app, {kBackgroundBank, kTipFont}, true);
    loadBanks(app);
    return 0;
}

void LoadingState::update() {
    if (loadFailed) {
        // The message box has been answered: back to the menus.
        leaveRace(app, false, false);  // deletes this state
        // No member may be touched after leaveRace, because this object is gone.
        return;
    }
    // This also runs when step equals stepCount: unless the call moves step itself, a count of 3
    // gives steps 0, 1, 2, 3 and then 3 again on each update until the tap.
    const int32_t result = loadRaceStep(app, &step, stepCount, keepTextures != 0);
    if (result < 0) {
        failRaceLoad(result);
        return;
    }
    if (step != stepCount) {
        ++step;
        return;
    }
    // The prompt blinks in a cycle of 15 updates: shown for remainders 0 to 6, hidden for 7 to 14.
    promptVisible = app.updateCount % 15 < 7;
    if (app.tap.tapCountdown == 0) {
        return;
    }
    needBanks(app, {kBackgroundBank}, false);
    loadBanks(app);
    audio::playMusic(app.audio, menus::trackMusic(app.raceSetup.raceTrack));
    app.states.changeState(race::createRaceState(app, 1));
}

// The player learns that the race did not load and, once the box is
// answered, goes back to the menus; the loading screen stays below the box.
void LoadingState::failRaceLoad(int32_t result) {
    base::debugLog("LoadingState: race load step %d failed (%d); back to the menus\n", step, result);
    // Set before the box goes up, so that the next update leaves the race instead of repeating the
    // failed step.
    loadFailed = true;
    auto* box = new MessageBoxState(app);
    if (box == nullptr) {
        leaveRace(app, false, false);  // deletes this state
        return;
    }
    // Opened before it is pushed, so the box takes the current top state as the one below it. It
    // needs no result pointer, since there is just one answer.
    box->openMessageBox(kMessageOneButton, kRaceLoadFailed, nullptr);
    app.states.pushState(box);
}

void LoadingState::draw() {
    const int32_t w = display().gameWidth;
    const int32_t h = display().gameHeight;
    // Without the backgrounds the progress line stays near the bottom.
    int32_t y0 = h - 20;
    if (const content::SpriteBank* background = content::loadedBank(app.spriteSet, kBackgroundBank)) {
        const int32_t frame = app.loadingPicture + (isPortrait(app) ? 2 : 0);
        content::drawBankFrame(*background, frame, 0, 0, 0);
        int32_t band[4];
        if (content::getBankFrameModuleRect(*background, band, frame, 1)) {
            // The progress line goes to the middle of the module's rectangle: a band from 200 to
            // 240 gives 220.
            y0 = band[1] + (band[3] - band[1]) / 2;
        }
    }
    if (showTipBox) {
        drawTipBox(y0);
    }
    if (content::SpriteBank* font = content::loadedBank(app.spriteSet, kMessageFont)) {
        if (step != stepCount) {
            const char* word = getText(kLoadingWord);
            int32_t wordWidth = 0;
            // The width is that of the bare word, so the line keeps its left edge while the number
            // of dots changes.
            content::measureText(*font, word, &wordWidth, nullptr, 0, static_cast<int32_t>(std::strlen(word)) - 1);
            char progress[160];
            // bounded: the word is cut to leave room for the dots
            const size_t length = strnlen(word, sizeof progress - 4);
            std::memcpy(progress, word, length);
            // Gives 0 to 3 dots. With the word cut to 156 bytes, three dots and the zero fill the
            // 160 bytes exactly.
            const int32_t dots = step % 4;
            std::memset(progress + length, '.', static_cast<size_t>(dots));
            progress[length + static_cast<size_t>(dots)] = '\0';
            content::drawText(*font, progress, (w - wordWidth) / 2, y0 - 1, content::kAnchorCentreY, 0);
        } else if (promptVisible) {
            drawTextId(*font, kTapPrompt, w / 2, y0 - 1, kCentred);
        }
    }
    app.spriteSet.canvas.colour = 0;
    app.spriteSet.canvas.colour565 = 0;
    content::fillRect2D(app.spriteSet.canvas, 0, h - 1, w, 1);
}

void LoadingState::drawTipBox(int32_t y0) {
    // The tip is drawn by lot at the first draw and then kept, or it would change with every
    // frame.
    if (tipIndex == kNoTip) {
        tipIndex = base::uiRandomRange(0, kTipCount - 1);
    }
    const bool firstStartTip = tipIndex == kFirstStartTip;
    // bounded: an index that names no tip shows none
    if (!firstStartTip && (tipIndex < 0 || tipIndex >= kTipCount)) {
        return;
    }
    content::SpriteBank* body = content::loadedBank(app.spriteSet, kTipFont);
    content::SpriteBank* label = content::loadedBank(app.spriteSet, kMessageFont);
    if (body == nullptr || label == nullptr) {
        return;
    }
    const int32_t w = display().gameWidth;
    const bool portrait = isPortrait(app);
    body->lineSpacing = body->breakMode != 0 ? 2 : 4;
    label->letterSpacing = label->breakMode != 0 ? 1 : -2;
    label->lineSpacing = label->breakMode != 0 ? 1 : 2;
    const int32_t k = tipIndex;
    // Labels and texts alternate in the text table, so tip 3 has label 598 and text 599. The
    // first-start tip is itself a text id and has no label.
    const char* text = getText(firstStartTip ? kFirstStartTip : kFirstTipText + 2 * k);
    WrappedLines lines{};
    content::wrapText(*body, text, lines, w - 30);
    // Relies on the spacings set above. With body height 12 and spacing 4, lines[0] of 3, label
    // height 14 and spacing 2, this is 20 * 4 + 24 + 14 = 118.
    const int32_t h = (body->moduleHeight[0] + 2 * body->lineSpacing) * (lines[0] + 1) + 2 * (label->lineSpacing + 10) +
                      label->moduleHeight[0];
    // The box sits above the progress line: with h 118 and y0 220 in landscape, yc is 146 and the
    // dark rectangle runs from 97 to 195.
    const int32_t yc = y0 - h / 2 - (portrait ? 30 : 15);
    app.spriteSet.canvas.colour = 0xAA000000;
    content::blendRect2D(app.spriteSet.canvas, 10, yc - h / 2 + 10, w - 20, h - 20);
    if (firstStartTip) {
        content::drawWrappedText(*body, text, lines, w / 2, yc + 5, kCentred, 0);
        return;
    }
    const int32_t x = portrait ? 10 : 15;
    // Tips 0 to 2 put the label at the lower right under the text; later ones put it at the upper
    // left and move the text down.
    if (k < 3) {
        content::drawWrappedText(*body, text, lines, x, yc - 5, content::kAnchorCentreY, 0);
        drawTextId(*label, kFirstTipLabel + 2 * k, w - 12, yc + 5 + h / 2 - 15,
                   content::kAnchorRight | content::kAnchorBottom);
        return;
    }
    const int32_t spacing = label->letterSpacing;
    if (label->breakMode != 0) {
        label->letterSpacing = 1;
    }
    drawTextId(*label, kFirstTipLabel + 2 * k, x, yc + 5 - h / 2 + 10, 0);
    label->letterSpacing = spacing;
    content::drawWrappedText(*body, text, lines, x, yc + 15, content::kAnchorCentreY, 0);
}

}  // namespace core

/*
 * Plays a sequence of hint notes as a small state machine kept in app.hints. startTutorialHints
 * sets the range, and each updateTutorialHint call draws the current note and moves it one tick:
 * phase 0 opens it, phase 1 shows its contents, phase 2 closes it. closeNote then goes to the next
 * step or saves the game and ends the sequence. Time is counted in calls, so a second call in one
 * frame would run the notes at double speed.
 */
#include "core/tutorial_hints.h"

#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "content/sprite_font.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/save_file.h"
#include "core/ui_helpers.h"

namespace core {
namespace {

constexpr int32_t kNoteBank = 15;
constexpr int32_t kArrowBank = 18;
constexpr int32_t kIconBank = 21;
constexpr int32_t kTextFont = 22;
constexpr int32_t kTapIconFrame = 61;
constexpr int32_t kFadeSteps = 10;
constexpr int32_t kShownTicks = 61;  // a note closes by itself on its 61st update
constexpr int32_t kNoArrow = -1;
constexpr int32_t kLandscapeTabBar = 80;

struct HintPlace {
    int32_t boxTop;
    int32_t arrowFrame;  // kNoArrow for none
    int32_t arrowX;
    int32_t arrowY;
    int32_t boxLeft;
};

// Where the note of a step stands; wh is the width left of a landscape tab bar.
HintPlace hintPlace(int32_t step, int32_t wh, int32_t h, int32_t fw, int32_t fh) {
    // The note stands left of its arrow and overlaps it by 6 pixels. For step 0 with wh = 400 and
    // fw = 200, the arrow is at 370 and the note runs from 176 to 376.
    auto rightArrow = [&](int32_t top, int32_t ax, int32_t ay) { return HintPlace{top, 53, ax, ay, ax - fw + 6}; };
    switch (step) {
        case 0:
        case 10:
            return rightArrow(10, wh - 30, 30);
        case 1:
        case 7:
            return rightArrow(70, wh - 30, 90);
        case 2:
        case 8:
            return rightArrow(100, wh - 30, 160);
        case 3:
        case 9:
            return rightArrow(140, wh - 30, 210);
        case 4:
            // kept: placed against a screen 240 high whatever the layout
            return rightArrow(240 - fh, wh - 80, 210);
        case 5:
            // The note stands above its arrow, again overlapping by 6. With h = 320 and fh = 90
            // the arrow is at 220 and the note runs from 136 to 226.
            return {h - 100 - fh + 6, 52, 33, h - 100, 5};
        case 6:
            // The right edge of this note comes out at wh - 30, whatever the frame's width.
            return {h - 105 - fh + 7, 52, wh - 60, h - 105, wh - 60 - fw + 30};
        default:
            // bounded: steps 11 and 12, and any step outside the table,
            // have a note at the top left and no arrow
            return {1, kNoArrow, 0, 0, 1};
    }
}

void drawNote(GameApp& app, const HintPlace& place, int32_t fw, int32_t fh) {
    const int32_t w = display().gameWidth;
    const int32_t h = display().gameHeight;
    // The top byte rises from 0 to 100 as the fade goes from 0 to 10, so the screen behind darkens
    // along with the opening note. This happens even when the note's bank is not loaded.
    app.spriteSet.canvas.colour = static_cast<uint32_t>(10 * app.hints.hintFade) << 24;
    content::blendRect2D(app.spriteSet.canvas, 0, 0, w, h);
    const content::SpriteBank* notes = content::loadedBank(app.spriteSet, kNoteBank);
    if (notes == nullptr) {
        return;
    }
    // The frame keeps its size; its corner travels from the note's centre
    // to its place as the note opens, and back as it closes.
    const int32_t sw = fw * app.hints.hintFade / kFadeSteps;
    const int32_t sh = fh * app.hints.hintFade / kFadeSteps;
    int32_t rect[4];
    // The frame's own corner is subtracted below, so that its visible corner and not its origin
    // lands on the place. With fw = 200 and a fade of 5, sw is 100 and the note stands 50 pixels
    // right of its place; at 10 the shift is 0.
    content::getBankFrameRect(*notes, rect, 0, 0, 0);
    content::drawBankFrame(*notes, 0, place.boxLeft + (fw - sw) / 2 - rect[0], place.boxTop + (fh - sh) / 2 - rect[1],
                           0);
}

void drawNoteContents(GameApp& app, const HintPlace& place, int32_t fw, int32_t fh) {
    if (place.arrowFrame != kNoArrow) {
        if (const content::SpriteBank* arrows = content::loadedBank(app.spriteSet, kArrowBank)) {
            content::drawBankFrame(*arrows, place.arrowFrame, place.arrowX, place.arrowY, 0);
        }
    }
    if (const content::SpriteBank* icons = content::loadedBank(app.spriteSet, kIconBank)) {
        content::drawBankFrame(*icons, kTapIconFrame, place.boxLeft + 2, place.boxTop + 2, 0);
    }
    if (content::SpriteBank* font = content::loadedBank(app.spriteSet, kTextFont)) {
        // The font bank is shared through the sprite set, so its colour is put back after drawing;
        // otherwise later texts in this font would stay black.
        const uint32_t colour = font->colour;
        font->colour = 0xFF000000;
        // The step number selects the text as well as the place: step 12 shows text 435 + 12 =
        // 447. The wrap width leaves 10 pixels free on each side.
        drawWrapped(*font, getText(kHintFirstText + app.hints.hintStep), fw - 20, place.boxLeft + fw / 2,
                    place.boxTop + fh / 2, content::kAnchorCentreX | content::kAnchorCentreY);
        font->colour = colour;
    }
}

// The note has closed: the next one opens, or the sequence ends.
int32_t closeNote(GameApp& app) {
    // With >=, a sequence started with first beyond last still ends after one note.
    if (app.hints.hintStep >= app.hints.hintLastStep) {
        saveGame(app, true);
        if (app.hints.hintStep == kHintFinalStep) {
            app.hints.hintFinalDone = true;
        }
        app.hints.hintSequenceDone = 1;
        // From here on updates return 0 at once, so the 1 returned below is reported only once,
        // although hintSequenceDone stays set until the next start.
        app.hints.hintPhase = kHintNone;
        return app.hints.hintSequenceDone;
    }
    ++app.hints.hintStep;
    app.hints.hintShownTicks = 0;
    app.hints.hintPhase = 0;
    // This flag is set only when the final step is reached from an earlier one; a sequence started
    // directly at step 12 does not set it.
    if (app.hints.hintStep == kHintFinalStep) {
        app.hints.hintFinalStarted = true;
    }
    return app.hints.hintSequenceDone;
}

}  // namespace

void startTutorialHints(GameApp& app, int32_t first, int32_t last) {
    app.hints.hintPhase = 0;
    app.hints.hintStep = first;
    app.hints.hintLastStep = last;
    app.hints.hintFade = 0;
    app.hints.hintShownTicks = 0;
    app.hints.hintSequenceDone = 0;
    stylus().touchCount = 0;
}

int32_t updateTutorialHint(GameApp& app) {
    if (app.hints.hintPhase == kHintNone) {
        return 0;
    }
    const int32_t w = display().gameWidth;
    const int32_t h = display().gameHeight;
    const GameState* top = app.states.top();
    // Only a menu screen in landscape has the tab bar that narrows the space for the notes.
    const bool besideTabBar = top != nullptr && top->isKind(kKindMenuScreen) && !isPortrait(app);
    int32_t fw = 0;
    int32_t fh = 0;
    // Without the bank the size is 0 by 0. The phases still advance, so the sequence ends even if
    // no picture can be drawn.
    bankFrameSize(content::loadedBank(app.spriteSet, kNoteBank), 0, fw, fh);
    const HintPlace place = hintPlace(app.hints.hintStep, besideTabBar ? w - kLandscapeTabBar : w, h, fw, fh);
    drawNote(app, place, fw, fh);
    switch (app.hints.hintPhase) {
        case 0:
            // The fade counts from 0 to 10 in ten updates. An untouched note therefore lasts 10 +
            // 61 + 10 = 81 updates.
            if (++app.hints.hintFade >= kFadeSteps) {
                app.hints.hintPhase = 1;
            }
            return 0;
        case 1:
            ++app.hints.hintShownTicks;
            drawNoteContents(app, place, fw, fh);
            if (app.hints.hintShownTicks >= kShownTicks || app.tap.tapCountdown > 0) {
                // The tap is used up here, so that it does not also close the next note.
                app.tap.tapCountdown = 0;
                app.hints.hintPhase = 2;
            }
            return 0;
        case 2:
            // The test sees the fade before it is lowered: from 10 down, the tenth update sees 1,
            // leaves 0 and closes the note. The next note relies on that 0, as closeNote does not
            // reset the fade.
            if (app.hints.hintFade-- <= 1) {
                return closeNote(app);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace core
